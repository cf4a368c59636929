#!/usr/bin/env bash
# The global shortcut with an empty list and with 100,000 notes, measured in one run so that both see
# the same machine: two Brimwells, each on a private Xvfb with openbox and a HOME of its own, and
# presses of Ctrl+Alt+N that alternate between them (show, hide on one; then on the other). Prints
# p50/p95/max from the key press, as the X server saw it, to the panel mapped, the ratio of the two
# p95s, and the memory of the one with 100,000 notes: its peak resident set during start-up (VmHWM,
# read before the first press) and its resident set once settled. Print the machine's load with it.
#
#   bench/shortcut_many_notes.sh [build/brimwell] [presses] [notes]   (defaults: 30 presses, 100000)
#   BENCH_TRACE=1 logs each press's steps (the "com.brimwell.app.Shortcut" category) and keeps the
#   logs in /tmp/shortcut-trace-{empty,many}.log.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
presses="${2:-30}"
count="${3:-100000}"
probe="$(dirname "$BRIMWELL_BIN")/bench/brimwell-hotkey-latency"
[ -x "$probe" ] || { echo "build the brimwell-hotkey-latency target first ($probe)" >&2; exit 1; }
source "$here/../tests/e2e/lib.sh"
[ "${BENCH_TRACE:-0}" = 1 ] && export QT_LOGGING_RULES="com.brimwell.app.Shortcut.debug=true"

# One desktop per Brimwell: the first made by e2e_setup, the second beside it in the same
# temporary folder (cleaned up with it).
e2e_setup
declare -A display home pid
display[empty]="$DISPLAY"
home[empty]="$HOME"
home[many]="$E2E_TMP/home-many"
mkdir -p "${home[many]}/Documents" "${home[many]}/Desktop"
HOME="${home[many]}" XDG_CONFIG_HOME="${home[many]}/.config" e2e_start_display
display[many]="$DISPLAY"
e2e_start_window_manager

# Points the XDG folders at one desktop's HOME and display.
use() {
  export DISPLAY="${display[$1]}" HOME="${home[$1]}"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  export XDG_STATE_HOME="$HOME/.local/state"
}
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

for which in empty many; do
  use "$which"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
  printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\nXDG_DESKTOP_DIR="$HOME/Desktop"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
  e2e_set_setting hasSeenWelcome true
  if [ "$which" = many ]; then
    mkdir -p "$(e2e_support_dir)/Notes"
    "$here/make_notes.py" "$count" "$(e2e_support_dir)/Notes/notes.json"
  fi
  e2e_spawn "brimwell-$which" "$BRIMWELL_BIN"
  pid[$which]="$E2E_LAST_PID"
  e2e_wait_for_window '^Brimwell$' 20 >/dev/null || e2e_fail "the overlay of the $which list did not open"
done
# Settled: the notes read, the recent list filled, the tray icon made.
sleep 3
peak_kb=$(status_kb "${pid[many]}" VmHWM)
settled_kb=$(status_kb "${pid[many]}" VmRSS)
for which in empty many; do
  use "$which"
  xdotool key Escape
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the $which overlay"
done
sleep 0.5

declare -A samples
for round in $(seq 1 "$presses"); do
  for which in empty many; do
    use "$which"
    # One show and one hide; the probe waits for the panel to settle after each.
    mapped=$("$probe" 1 ctrl+alt+n n | awk '/^key press -> mapped/ { print $6 }')
    [ -n "$mapped" ] || e2e_fail "press $round on the $which list showed nothing"
    samples[$which]+="$mapped "
  done
done

# p50, p95 and max of a list of numbers (the nearest rank).
summary() {
  tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END {
    p50 = v[int((NR + 1) / 2)]; r = int(NR * 0.95 + 0.999999); p95 = v[r]
    printf "p50 %.1f ms, p95 %.1f ms, max %.1f ms (%d presses)", p50, p95, v[NR], NR }'
}
p95() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR * 0.95 + 0.999999)] }'; }
echo "load average: $(cat /proc/loadavg)"
echo "shortcut -> panel mapped, empty list: $(summary <<<"${samples[empty]}")"
echo "shortcut -> panel mapped, $count notes: $(summary <<<"${samples[many]}")"
awk -v a="$(p95 <<<"${samples[many]}")" -v b="$(p95 <<<"${samples[empty]}")" \
  'BEGIN { printf "p95 with %s notes / p95 empty: %.2f (goal: at most 1.2)\n", "'"$count"'", a / b }'
echo "start-up with $count notes: peak resident $((peak_kb / 1024)) MB (VmHWM ${peak_kb} kB), settled $((settled_kb / 1024)) MB"
if [ "${BENCH_TRACE:-0}" = 1 ]; then
  cp "$E2E_TMP/logs/brimwell-empty.log" /tmp/shortcut-trace-empty.log
  cp "$E2E_TMP/logs/brimwell-many.log" /tmp/shortcut-trace-many.log
fi
E2E_FAILED=0
