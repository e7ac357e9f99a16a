#!/bin/sh
# Runs Windows programs under Wine with Driftwell's settings: the end-to-end tests'
# DRIFTWELL_WRAPPER (tests/e2e/e2e_test.cpp), CTest's emulator for the Windows unit
# tests, and tools/windows's sessions.
#   wine.sh init          makes the prefix, if it is not made yet
#   wine.sh serve         starts a Wine session
#   wine.sh open          starts a session on the X server named by DISPLAY
#   wine.sh run PROGRAM [ARGUMENT...]
#                         runs PROGRAM in it, as the very process that called this
#   wine.sh wait          waits until every Wine process in the prefix has ended
#                         of itself (with no session kept up)
#   wine.sh close         ends the session and every Wine process in it
# WINEPREFIX names the prefix. One not made yet is made by whatever runs in it
# first, which takes several seconds: better made beforehand, with init. A prefix
# holds one session at a time, so tests that share one must not run at once.
# Wine is called through its 64-bit loader (Debian's `wine` script only adds a hint
# about the missing 32-bit half). Mono and Gecko are not wanted: without them the
# first start asks no questions. Nor is the menu builder, which would write
# start-menu folders, menu entries and icons into the home folder for every
# shortcut a program makes. (Overrides of different modes are separated by ';'.)
#
# A session is kept up between programs (wineserver -p), and its services, which
# live as long as it does, are started by wineboot with nothing of the caller's to
# hold on to: started by a program of a test, they would keep the test's standard
# error, or CTest's pipes, open. An end-to-end test's session must start on the
# test's display: Wine's desktop takes its size from the display it starts on, and
# a window is centred on that desktop.
set -eu
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

serve() {
  # What an earlier run that was killed may have left.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" wineboot </dev/null >/dev/null 2>&1
}

case ${1:-} in
init)
  [ -e "$WINEPREFIX/system.reg" ] && exit 0
  echo "wine.sh: making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init
  "$wineserver" -w
  ;;
serve)
  serve
  ;;
open)
  : "${DISPLAY:?DISPLAY must name the test's X server}"
  serve
  ;;
run)
  [ $# -ge 2 ] || { echo "usage: wine.sh run PROGRAM [ARGUMENT...]" >&2; exit 2; }
  shift
  exec "$wine" "$@"
  ;;
wait)
  "$wineserver" -w
  ;;
close)
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  ;;
*)
  echo "usage: wine.sh init|serve|open|run PROGRAM [ARGUMENT...]|wait|close" >&2
  exit 2
  ;;
esac
