#!/usr/bin/env bash
# Start-up benchmark: time from process start until the overlay panel is mapped, and resident
# memory once Brimwell has settled, over several fresh launches under a private Xvfb + openbox.
#
# The overlay opens 350 ms after launch by design. Brimwell does the rest of its start-up (global
# shortcuts, fonts, notes, the panel, the tray icon) inside that wait, so the figure without it is
# the time to mapped less the part of the wait that was left idle, which Brimwell's launch timeline
# reports (the "com.brimwell.app.Launch" logging category).
#
#   bench/startup.sh [build/brimwell] [runs]
#   BENCH_KEEP_LOG=FILE keeps the last run's launch timeline in FILE.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
runs="${2:-10}"
source "$here/../tests/e2e/lib.sh"

e2e_setup
export QT_LOGGING_RULES="com.brimwell.app.Launch.debug=true"
now_ms() { date +%s%3N; }
log="$E2E_TMP/logs/brimwell.log"

# The first time the launch timeline logged a step, in ms since main() began.
step_ms() { sed -n "s/.*launch: $1 \([0-9.]*\)$/\1/p" "$log" | head -n 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

mapped_all=()
work_all=()
for run in $(seq 1 "$runs"); do
  rm -rf "$XDG_CONFIG_HOME/Brimwell" "$XDG_DATA_HOME/Brimwell"
  e2e_set_setting hasSeenWelcome true
  : >"$log"
  start=$(now_ms)
  e2e_start_brimwell
  until xdotool search --onlyvisible --name '^Brimwell$' >/dev/null 2>&1; do
    [ $(($(now_ms) - start)) -gt 10000 ] && e2e_fail "the overlay did not map"
    sleep 0.002
  done
  mapped=$(($(now_ms) - start))
  e2e_wait_until 10 grep -q "launch: overlay shown" "$log" || e2e_fail "no launch timeline in $log"
  e2e_wait_until 10 grep -q "launch: tray icon set up" "$log" || e2e_fail "the tray icon was not set up"
  idle=$(awk -v started="$(step_ms 'launch delay started')" -v prepared="$(step_ms 'overlay prepared')" \
    -v tray="$(step_ms 'tray icon set up')" -v showing="$(step_ms 'showing the overlay')" 'BEGIN {
      busy = started; if (prepared > busy) busy = prepared; if (tray > busy) busy = tray
      idle = showing - busy; print (idle > 0 ? int(idle + 0.5) : 0) }')
  mapped_all+=("$mapped")
  work_all+=($((mapped - idle)))
  echo "run $run: mapped after ${mapped} ms, of which ${idle} ms idle in the launch delay" >&2
  if [ "$run" -eq "$runs" ]; then
    sleep 2
    rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$BRIMWELL_PID/status")
  fi
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10
done

mapped_sorted=$(printf '%s\n' "${mapped_all[@]}" | sort -n | tr '\n' ' ')
work_sorted=$(printf '%s\n' "${work_all[@]}" | sort -n | tr '\n' ' ')
echo "overlay mapped after launch, with the designed 350 ms delay: median $(printf '%s\n' "${mapped_all[@]}" | median) ms over ${runs} runs (${mapped_sorted% } ms)"
echo "start-up work alone, without the idle part of the delay: median $(printf '%s\n' "${work_all[@]}" | median) ms (${work_sorted% } ms)"
echo "resident memory 2 s after start-up: $((rss_kb / 1024)) MB (${rss_kb} kB)"
[ -n "${BENCH_KEEP_LOG:-}" ] && cp "$log" "$BENCH_KEEP_LOG"
E2E_FAILED=0
