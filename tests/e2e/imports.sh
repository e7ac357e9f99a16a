#!/bin/sh
# Checks that Windows can load every program and DLL in FOLDER: each DLL that any
# of them imports (read from its import table with MinGW's objdump) is either in
# FOLDER itself or part of Windows 10 and 11, the ones below. A MinGW runtime DLL
# (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll), a Visual C++ runtime
# or anything else a Windows without developer tools lacks fails, named.
#   imports.sh FOLDER
# FOLDER must hold driftwell.exe.
set -eu

[ $# -eq 1 ] || { echo "usage: imports.sh FOLDER" >&2; exit 2; }
folder=$1
objdump=x86_64-w64-mingw32-objdump
command -v $objdump >/dev/null 2>&1 ||
    { echo "imports.sh: $objdump is not installed (tools/deps test installs it)" >&2; exit 1; }
[ -f "$folder/driftwell.exe" ] || { echo "imports.sh: no driftwell.exe in $folder" >&2; exit 1; }

# The system DLLs every Windows 10 and 11 has in System32, lower case, among them
# the API sets' forwarders (api-ms-win-*, ext-ms-win-*) and the C runtime
# ucrtbase.dll. Add one only after checking that a plain Windows has it.
windows="advapi32.dll bcrypt.dll cfgmgr32.dll comctl32.dll comdlg32.dll crypt32.dll d3d9.dll
d3d11.dll dwmapi.dll dxgi.dll gdi32.dll hid.dll imm32.dll kernel32.dll msvcrt.dll ntdll.dll
ole32.dll oleaut32.dll opengl32.dll setupapi.dll shell32.dll shlwapi.dll ucrtbase.dll
user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll"
windows=" $(echo $windows) "  # one line, a space either side of each name

lower() { printf '%s' "$1" | tr '[:upper:]' '[:lower:]'; }

shipped=" "
for f in "$folder"/*; do shipped="$shipped$(lower "$(basename "$f")") "; done

bad=0
checked=0
for f in "$folder"/*; do
    case $(lower "$f") in *.exe | *.dll) ;; *) continue ;; esac
    names=$($objdump -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p') ||
        { echo "imports.sh: $objdump cannot read $f" >&2; exit 1; }
    for dll in $names; do
        d=$(lower "$dll")
        case $shipped$windows in *" $d "*) continue ;; esac
        case $d in api-ms-win-* | ext-ms-win-*) continue ;; esac
        echo "imports.sh: $(basename "$f") imports $dll, which is neither beside it nor part of Windows" >&2
        bad=1
    done
    echo "$(basename "$f"):" $names
    checked=$((checked + 1))
done
[ $bad -eq 0 ] || exit 1
echo "imports.sh: every DLL the $checked programs and DLLs in $folder import is there or Windows'"
