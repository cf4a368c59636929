#!/usr/bin/env bash
# Resident memory of Brimwell holding 20 full-screen screenshots in its history: a private Xvfb of
# the given size, the screenshots page shown, then 20 different screen-sized pictures copied with
# xclip one after the other. Prints the resident set before and after, and the growth per picture.
#
#   bench/screenshot_memory.sh [build/brimwell] [WIDTHxHEIGHT]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
size="${2:-1920x1080}"
export E2E_SCREEN="${size}x24"
source "$here/../tests/e2e/lib.sh"
tools="$here/../tests/e2e/tools"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$BRIMWELL_PID/status"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
e2e_start_on_new_note
xdotool key ctrl+alt+s
sleep 2
before=$(rss_kb)
for i in $(seq 1 20); do
  python3 "$tools/make_screen_png.py" "${size%x*}" "${size#*x}" "$i" "$E2E_TMP/screen-$i.png"
  e2e_spawn "xclip-$i" xclip -quiet -selection clipboard -t image/png -i "$E2E_TMP/screen-$i.png"
  sleep 1.2
done
sleep 2
after=$(rss_kb)
echo "screen $size, one picture $(stat -c %s "$E2E_TMP/screen-1.png") bytes as PNG"
echo "resident before: $((before / 1024)) MB, with 20 screenshots: $((after / 1024)) MB," \
  "about $(((after - before) / 20)) KB per screenshot"
e2e_pass
