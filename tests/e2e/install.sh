#!/bin/sh
# Installs Driftwell as a user would, into a scratch root, and checks the tree it
# leaves: exactly the expected files, the link in bin/, the desktop entry and the
# AppStream metadata valid, and for the package its name, version and dependencies.
#
#   install.sh cmake BUILD DEST   cmake --install BUILD --prefix DEST/root/usr
#   install.sh deb BUILD DEST     cpack -G DEB in DEST/package, dpkg-deb -x into DEST/root
#
# Either way the program is left at DEST/root/usr/bin/driftwell for the end-to-end
# run that follows. Exit status 77 (a skip for ctest) when a tool is missing.
set -eu

if [ $# -ne 3 ] || { [ "$1" != cmake ] && [ "$1" != deb ]; }; then
    echo "usage: install.sh cmake|deb BUILD DEST" >&2
    exit 2
fi
way=$1
build=$(cd "$2" && pwd)
dest=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
id=org.driftwell.Driftwell

fail() {
    echo "install.sh: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "install.sh: $1 is not installed (Debian: $2; tools/deps test installs it)" >&2
    exit 77
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
if [ "$way" = deb ]; then
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
fi

rm -rf "$dest"
mkdir -p "$dest"
root=$dest/root
prefix=$root/usr

if [ "$way" = cmake ]; then
    cmake --install "$build" --prefix "$prefix" >"$dest/install.log" 2>&1 ||
        { cat "$dest/install.log" >&2; fail "cmake --install failed"; }
else
    # cpack writes its staging folder where it runs as well as into -B.
    (cd "$dest" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$dest/package") \
        >"$dest/cpack.log" 2>&1 || { cat "$dest/cpack.log" >&2; fail "cpack -G DEB failed"; }
    set -- "$dest"/package/driftwell_*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || fail "not one driftwell_*.deb in $dest/package: $*"
    deb=$1
    dpkg-deb -I "$deb" >"$dest/info"
    cat "$dest/info"
    field() { sed -n "s/^ $1: //p" "$dest/info"; }
    [ "$(field Package)" = driftwell ] || fail "package name: $(field Package)"
    [ "$(field Section)" = games ] || fail "section: $(field Section)"
    # The version the metadata announces is the package's.
    release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$source/desktop/$id.metainfo.xml")
    [ "$(field Version)" = "$release" ] || fail "version $(field Version), metadata says $release"
    depends=$(field Depends)
    for lib in libc6 libsdl2-2.0-0 libstdc++6; do
        case ", $depends," in
            *", $lib "* | *", $lib,"*) ;;
            *) fail "Depends lacks $lib: $depends" ;;
        esac
    done
    # Everything belongs to root, whoever built it.
    if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep .; then
        fail "files not owned by root/root"
    fi
    dpkg-deb -x "$deb" "$root"
fi

# Exactly these files and links, nothing else (find lists folders apart).
expected="./bin/driftwell
./lib/driftwell/blob.bmp
./lib/driftwell/driftwell
./share/applications/$id.desktop
./share/doc/driftwell/copyright
./share/doc/driftwell/font.LICENSE
./share/icons/hicolor/scalable/apps/$id.svg
./share/metainfo/$id.metainfo.xml"
found=$(cd "$prefix" && find . ! -type d | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
    echo "expected:" >&2
    echo "$expected" >&2
    echo "found:" >&2
    echo "$found" >&2
    fail "the installed tree differs"
fi
others=$(cd "$root" && find . ! -type d ! -path './usr/*')
[ -z "$others" ] || fail "files outside usr/: $others"

[ -L "$prefix/bin/driftwell" ] || fail "bin/driftwell is not a link"
[ "$(readlink "$prefix/bin/driftwell")" = ../lib/driftwell/driftwell ] ||
    fail "bin/driftwell points to $(readlink "$prefix/bin/driftwell")"
[ ! -L "$prefix/lib/driftwell/driftwell" ] && [ -x "$prefix/lib/driftwell/driftwell" ] ||
    fail "lib/driftwell/driftwell is not an executable file"
cmp "$source/assets/blob.bmp" "$prefix/lib/driftwell/blob.bmp"
cmp "$source/app/images/font.LICENSE" "$prefix/share/doc/driftwell/font.LICENSE"
for f in applications/$id.desktop icons/hicolor/scalable/apps/$id.svg metainfo/$id.metainfo.xml; do
    cmp "$source/desktop/$(basename "$f")" "$prefix/share/$f"
done

# The entry names the icon and the window class by the id, and is valid; the
# metadata is valid and finds its entry and icon in the tree.
entry=$prefix/share/applications/$id.desktop
grep -qx "Icon=$id" "$entry" || fail "the entry's Icon is not $id"
grep -qx "StartupWMClass=$id" "$entry" || fail "the entry's StartupWMClass is not $id"
grep -qx "Exec=driftwell" "$entry" || fail "the entry does not run driftwell"
desktop-file-validate "$entry"
appstreamcli validate-tree --no-net --strict "$root"

echo "install.sh: $way: the tree under $root is complete and valid"
(cd "$root" && find . | LC_ALL=C sort)
