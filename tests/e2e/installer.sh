#!/bin/sh
# Driftwell's Windows installer under Wine, used as a user or an administrator
# would, silently (/S), in a Wine prefix made afresh in DEST/wine:
#
#   installer.sh install BUILD INSTALLER VERSION DEST
#       Installs an earlier version (made here by cpack from BUILD's settings),
#       then INSTALLER, VERSION's, twice. Each time Settings > Apps has one entry
#       of Driftwell's, with the version just installed. Then checks what is
#       installed: exactly the packaged files and the uninstaller in the user's
#       programs folder, the Start-menu shortcut to the program there, the entry's
#       values, and that Windows can load every program and DLL installed
#       (imports.sh). DEST/program names the installed driftwell.exe, found by the
#       path the shortcut names, for the end-to-end run that follows.
#   installer.sh uninstall DEST
#       Runs the entry's quiet uninstall command: Driftwell's entry, shortcut,
#       files and folders are gone, and the prefix's files and the user's registry
#       are as they were before the first install.
set -eu

usage() {
    echo "usage: installer.sh install BUILD INSTALLER VERSION DEST | uninstall DEST" >&2
    exit 2
}
case ${1:-} in
install) [ $# -eq 5 ] || usage; dest=$5 ;;
uninstall) [ $# -eq 2 ] || usage; dest=$2 ;;
*) usage ;;
esac
way=$1
here=$(cd "$(dirname "$0")" && pwd)
winesh=$here/wine.sh
WINEPREFIX=$dest/wine
export WINEPREFIX

fail() {
    echo "installer.sh: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null 2>&1 ||
        fail "$1 is not installed (Debian: $2; tools/deps test installs it)"
}
need lnkinfo liblnk-utils
need iconv libc-bin

wine() { sh "$winesh" run "$@"; }
# A program's work is done when every process it started has ended: an NSIS
# uninstaller goes on in a copy of itself.
settle() { sh "$winesh" wait; }
# What a command printed, without the carriage returns Windows ends lines with.
say() { wine "$@" | tr -d '\r'; }

list='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$list\\Driftwell"
# Reads Driftwell's entry ("" when there is none) for value().
readentry() { entry=$(say reg query "$key" 2>/dev/null || true); }
# A value of the entry read last, as `reg query` prints it: "    NAME    REG_SZ    VALUE".
value() { printf '%s\n' "$entry" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
# How many entries of the user's are named Driftwell.
entries() {
    say reg query "$list" /s 2>/dev/null | grep -c '^ *DisplayName *REG_SZ *Driftwell$' || true
}
unixpath() { say winepath -u "$1"; }
# What the prefix holds: its files, and the user's registry hive as text.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$dest/$1.files"
    wine reg export HKCU "Z:$dest/$1.reg" /y >/dev/null
    iconv -f UTF-16 -t UTF-8 "$dest/$1.reg" | tr -d '\r' >"$dest/$1.hkcu"
    settle
}

if [ "$way" = install ]; then
    build=$2
    installer=$3
    version=$4
    [ -f "$installer" ] || fail "$installer does not exist: make it with cpack (tools/windows does)"
    [ "$installer" -nt "$build/app/driftwell.exe" ] ||
        fail "$installer is older than $build/app/driftwell.exe: make it again with cpack"
    rm -rf "$dest"
    mkdir -p "$dest"
    # Any earlier version will do: this one differs in its number (and, made
    # faster, in its compression).
    earlier=0.0.0
    (cd "$dest" && cpack --config "$build/CPackConfig.cmake" -G NSIS \
        -D CPACK_PACKAGE_VERSION=$earlier -D CPACK_NSIS_COMPRESSOR=zlib -B "$dest/earlier") \
        >"$dest/cpack.log" 2>&1 ||
        { cat "$dest/cpack.log" >&2; fail "cpack could not make the earlier installer"; }

    sh "$winesh" init
    snapshot before
    for step in "$dest/earlier/$(basename "$installer")=$earlier" "$installer=$version" \
        "$installer=$version"; do
        setup=${step%=*}
        v=${step##*=}
        wine "$setup" /S || fail "$setup /S failed"
        settle
        n=$(entries)
        readentry
        [ "$n" = 1 ] || fail "after installing $v, $n entries named Driftwell in Settings > Apps"
        [ "$(value DisplayVersion)" = "$v" ] ||
            fail "after installing $v, the entry's version is $(value DisplayVersion)"
        echo "installer.sh: installed $v: one entry, version $v"
    done

    # Where: the user's own programs folder.
    local=$(say cmd /c echo %LOCALAPPDATA%)
    folder=$(value InstallLocation)
    [ "$folder" = "$local\\Programs\\Driftwell" ] ||
        fail "installed into $folder, not $local\\Programs\\Driftwell"
    installed=$(unixpath "$folder")
    # Exactly what was packaged, byte for byte, and the uninstaller.
    staged=$build/_CPack_Packages/win64/NSIS/$(basename "$installer" .exe)
    want=$( (cd "$staged" && find . ! -type d; echo ./Uninstall.exe) | LC_ALL=C sort)
    found=$(cd "$installed" && find . | LC_ALL=C sort | grep -vx '\.')
    [ "$found" = "$want" ] || fail "installed files differ; want:
$want
found:
$found"
    for f in $(cd "$staged" && find . ! -type d); do cmp "$staged/$f" "$installed/$f"; done
    sh "$here/imports.sh" "$installed"

    # The Start-menu shortcut: to the installed program, in its own folder, with
    # its icon.
    appdata=$(say cmd /c echo %APPDATA%)
    lnk=$(unixpath "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Driftwell.lnk")
    [ -f "$lnk" ] || fail "no shortcut $lnk"
    lnkinfo "$lnk" >"$dest/lnkinfo" || fail "lnkinfo cannot read $lnk"
    field() { sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" "$dest/lnkinfo" | tr -d '\r'; }
    [ "$(field 'Local path')" = "$folder\\driftwell.exe" ] ||
        fail "the shortcut names $(field 'Local path')"
    [ "$(field 'Working directory')" = "$folder" ] ||
        fail "the shortcut starts in $(field 'Working directory')"
    [ "$(field 'Icon location')" = "$folder\\driftwell.exe" ] ||
        fail "the shortcut's icon is $(field 'Icon location')"
    unixpath "$(field 'Local path')" >"$dest/program"

    # The entry in Settings > Apps.
    check() {
        [ "$(value "$1")" = "$2" ] || fail "the entry's $1 is \"$(value "$1")\", not \"$2\""
    }
    check DisplayName Driftwell
    check DisplayIcon "$folder\\driftwell.exe,0"
    check UninstallString "\"$folder\\Uninstall.exe\""
    check QuietUninstallString "\"$folder\\Uninstall.exe\" /S"
    check NoModify 0x1
    check NoRepair 0x1
    [ -n "$(value Publisher)" ] || fail "the entry names no publisher"
    # The folder's size in KiB.
    size=0
    for f in "$installed"/*; do size=$((size + $(wc -c <"$f"))); done
    size=$((size / 1024))
    [ "$(($(value EstimatedSize)))" = "$size" ] ||
        fail "the entry's size is $(($(value EstimatedSize))) KiB, the folder's $size KiB"
    printf '%s\n' "$entry"
    printf 'installer.sh: installed into %s, with its shortcut and its entry\n' "$folder"
else
    [ -f "$dest/before.files" ] || fail "nothing installed in $dest (installer.sh install first)"
    readentry
    quiet=$(value QuietUninstallString)
    uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\(.*\)" \/S$/\1/p')
    [ -n "$uninstaller" ] || fail "the entry's quiet uninstall command is \"$quiet\""
    wine "$uninstaller" /S || fail "$quiet failed"
    settle
    [ "$(entries)" = 0 ] || fail "an entry named Driftwell is left"
    snapshot after
    # The one thing left: the uninstaller runs from a copy of itself in the user's
    # TEMP folder, so that it can remove itself; NSIS leaves that copy's folder
    # (and the copy until Windows next starts).
    left=$(diff "$dest/before.files" "$dest/after.files" |
        grep -v '^[<>] \./users/[^/]*/Temp/~nsu[0-9]*\.tmp\(/Un\.exe\)\{0,1\}$' |
        grep '^[<>]' || true)
    [ -z "$left" ] || fail "the prefix's files differ from before the first install
(< before, > after):
$left"
    diff "$dest/before.hkcu" "$dest/after.hkcu" >&2 ||
        fail "the user's registry differs from before the first install (< before, > after)"
    echo "installer.sh: uninstalled: no entry, shortcut, file or folder of Driftwell's is left"
fi
