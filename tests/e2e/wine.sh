#!/bin/sh
# Runs Driftwell's Windows program under Wine for the end-to-end tests
# (tests/e2e_test.cpp's DRIFTWELL_WRAPPER), in the X server named by DISPLAY:
#   wine.sh open          starts a Wine session on that display
#   wine.sh run PROGRAM   runs PROGRAM in it, as the very process the test started
#   wine.sh close         ends the session and every Wine process in it
# WINEPREFIX names the prefix, which is made here if it does not exist yet (better
# made beforehand: that takes several seconds). A prefix holds one session at a
# time, so tests that share one must not run at once.
#
# A session must start on the test's display: Wine's desktop takes its size from
# the display it starts on, and a window is centred on that desktop. It is kept up
# between programs (wineserver -p), and its services, which live as long as it
# does, are started by wineboot with nothing of the test's to hold on to: started
# by the program, they would keep its standard error open.
set -eu
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=,winemenubuilder.exe=d}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

case ${1:-} in
open)
  : "${DISPLAY:?DISPLAY must name the test's X server}"
  # What an earlier test that was killed may have left.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" wineboot </dev/null >/dev/null 2>&1
  ;;
run)
  [ $# -eq 2 ] || { echo "usage: wine.sh run PROGRAM" >&2; exit 2; }
  exec "$wine" "$2"
  ;;
close)
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  ;;
*)
  echo "usage: wine.sh open|run PROGRAM|close" >&2
  exit 2
  ;;
esac
