#!/bin/sh
# driftwell.exe under Wine at a DPI other than 96, as a Windows laptop at 150 %
# runs it: Wine's LogPixels set to DPI, in a virtual desktop of 1920 x 1080 (a
# window of Wine's on a private Xvfb larger than that). winprobe reads back what
# Windows says of the window: its DPI, DPI awareness, client area, frame and the
# work area. Its area must be in shape (4:3) and at the DPI's scale or as large
# as the work area takes, larger than at 96 dpi where the DPI is higher, and
# wholly inside the work area, frame and all; and a pour must be seen reaching
# the floor at the area's bottom. The screen is kept as wine-dpiDPI.png in ARTIFACTS. Then each TEST (a
# Windows test program) runs in the same session, at that DPI.
#   winedpi.sh PROGRAM PROBE DPI PREFIX ARTIFACTS [TEST...]
# PREFIX is a Wine prefix of the test's own (made if need be); the DPI is set
# in it.
set -eu
[ $# -ge 5 ] || { echo "usage: winedpi.sh PROGRAM PROBE DPI PREFIX ARTIFACTS [TEST...]" >&2; exit 2; }
program=$1 probe=$2 dpi=$3 art=$5
export WINEPREFIX=$4
shift 5
tests=$*  # build paths, with no spaces in them
winesh="$(cd "$(dirname "$0")" && pwd)/wine.sh"
mkdir -p "$art"
fail() { echo "winedpi: $*" >&2; exit 1; }

# The settings, written in a session of no display's, which is then ended: the
# test's session must start on the test's X server.
unset DISPLAY
sh "$winesh" init
sh "$winesh" serve
reg() { sh "$winesh" run reg add "$@" /f >/dev/null; }
reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
reg 'HKCU\Software\Wine\Explorer' /v Desktop /d Default
reg 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1920x1080
sh "$winesh" close

# A private X server, larger than the desktop, so that the desktop's edges show.
num="$art/xvfb-dpi$dpi.display"
rm -f "$num"
Xvfb -displayfd 9 -screen 0 2048x1280x24 -nolisten tcp 9>"$num" 2>/dev/null &
xvfb=$!
trap 'sh "$winesh" close || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$num" ] && break; sleep 0.1; done
[ -s "$num" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$num")"

sh "$winesh" open
sh "$winesh" run "$program" </dev/null >"$art/driftwell-dpi$dpi.log" 2>&1 &
line=$(sh "$winesh" run "$probe" Driftwell | tr -d '\r')
echo "winprobe: $line"

# dpi D awareness A client W H at X Y window L T R B work L T R B
set -- $line
[ "$1 $3 $5 $8 ${11} ${16}" = "dpi awareness client at window work" ] ||
  fail "winprobe said: $line"
got=$2 aware=$4 w=$6 h=$7 cx=$9 cy=${10} l=${12} t=${13} r=${14} b=${15}
wl=${17} wt=${18} wr=${19} wb=${20}

# A pour near the top of the area, under Wine's desktop (at the X screen's
# corner); the liquid collects on the floor, at the area's bottom.
xdotool mousemove $((cx + w / 2)) $((cy + h / 8)) mousedown 1 sleep 3 mouseup 1 sleep 3
shot="$art/wine-dpi$dpi.png"
import -window root "$shot"

# The test programs, once the program has ended.
sh "$winesh" close
sh "$winesh" open
for each in $tests; do
  sh "$winesh" run "$each" || fail "$each failed at $dpi dpi"
done

# Wine 8 gives every window the DPI LogPixels sets and calls it per-monitor
# aware whatever the program's manifest says (tried with a manifest that says
# unaware: the same figures, and no stretching). So the manifest is checked by
# winexe_test, the awareness only shown here, and the DPI is the test's own
# set-up taking hold.
[ "$got" -eq "$dpi" ] || fail "Wine did not take LogPixels: the window has $got dpi, not $dpi"
[ "$wl" -ge 0 ] && [ "$wt" -ge 0 ] && [ "$wr" -le 1920 ] && [ "$wb" -le 1080 ] ||
  fail "the work area $wl,$wt-$wr,$wb is not within the 1920 x 1080 desktop"
[ "$l" -ge "$wl" ] && [ "$t" -ge "$wt" ] && [ "$r" -le "$wr" ] && [ "$b" -le "$wb" ] ||
  fail "the window $l,$t-$r,$b is not inside the work area $wl,$wt-$wr,$wb"
# 4:3 to within the px rounding leaves.
d=$((3 * w - 4 * h))
[ "${d#-}" -le 4 ] || fail "the area is $w x $h, not 4:3"
# At the DPI's scale, or as large as the work area takes (in one of its
# directions, to within a px).
full_w=$(((1024 * dpi + 48) / 96)) full_h=$(((768 * dpi + 48) / 96))
if [ "$w" -ne "$full_w" ] || [ "$h" -ne "$full_h" ]; then
  [ $((wr - wl - (r - l))) -le 1 ] || [ $((wb - wt - (b - t))) -le 1 ] ||
    fail "the area is $w x $h: neither ${full_w} x ${full_h} nor as large as the work area takes"
fi
if [ "$dpi" -gt 96 ]; then
  [ "$w" -gt 1024 ] && [ "$h" -gt 768 ] || fail "the area is $w x $h, no larger than at 96 dpi"
fi
# The liquid is seen on the floor: blue in the area's lowest twentieth, which a
# window taller than the screen would hide.
strip=$((h / 20))
blue=$(convert "$shot" -crop "${w}x${strip}+${cx}+$((cy + h - strip))" +repage \
  -fx 'b > 0.5 && b > r + 0.2 ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:)
[ "$blue" -gt 0 ] || fail "no liquid is seen at the bottom of the area ($shot)"
echo "winedpi: at $dpi dpi (awareness $aware) the area is $w x $h at $cx,$cy, the window $l,$t-$r,$b in the" \
  "work area $wl,$wt-$wr,$wb; $blue blue px in its lowest $strip rows"
