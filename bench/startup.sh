#!/usr/bin/env bash
# Start-up benchmark: time from process start until the overlay panel is mapped, and resident
# memory once Brimwell has settled, over several fresh launches under a private Xvfb + openbox.
# The overlay opens 350 ms after launch by design; the start-up work itself is the rest.
#
#   bench/startup.sh [build/brimwell] [runs]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
runs="${2:-10}"
source "$here/../tests/e2e/lib.sh"

e2e_setup
now_ms() { date +%s%3N; }

total=0
best=999999
worst=0
for run in $(seq 1 "$runs"); do
  rm -rf "$XDG_CONFIG_HOME/Brimwell" "$XDG_DATA_HOME/Brimwell"
  e2e_set_setting hasSeenWelcome true
  start=$(now_ms)
  e2e_start_brimwell
  until xdotool search --onlyvisible --name '^Brimwell$' >/dev/null 2>&1; do
    [ $(($(now_ms) - start)) -gt 10000 ] && e2e_fail "the overlay did not map"
    sleep 0.002
  done
  elapsed=$(($(now_ms) - start))
  total=$((total + elapsed))
  [ "$elapsed" -lt "$best" ] && best=$elapsed
  [ "$elapsed" -gt "$worst" ] && worst=$elapsed
  if [ "$run" -eq "$runs" ]; then
    sleep 2
    rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$BRIMWELL_PID/status")
  fi
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10
done

mean=$((total / runs))
echo "overlay mapped after launch: mean ${mean} ms, best ${best} ms, worst ${worst} ms over ${runs} runs"
echo "  of which the designed delay before opening: 350 ms; start-up work: mean $((mean - 350)) ms"
echo "resident memory 2 s after start-up: $((rss_kb / 1024)) MB (${rss_kb} kB)"
E2E_FAILED=0
