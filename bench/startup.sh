#!/usr/bin/env bash
# Start-up benchmark: time from exec until the overlay panel is mapped, and resident memory once
# Brimwell has settled, over several fresh launches under a private Xvfb + openbox.
#
# The overlay opens 350 ms after launch by design. Brimwell does the rest of its start-up (global
# shortcuts, fonts, notes, the panel, the tray icon) inside that wait, so the figure without it is
# the time to mapped less the part of the wait that was left idle, which Brimwell's launch timeline
# reports (the "com.brimwell.app.Launch" logging category, in ms since exec).
# The map is seen by brimwell-launch-latency, which starts Brimwell and watches the X server.
#
#   bench/startup.sh [build/brimwell] [runs]
#   BENCH_NOTES=N starts with N notes of about 330 characters in the list (default none);
#   BENCH_BIG_NOTE=BYTES makes the newest of them one of that size.
#   BENCH_DRAFT=1 starts with a draft left by a process that ended before committing it.
#   BENCH_KEEP_LOG=FILE keeps the last run's launch timeline in FILE.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
runs="${2:-10}"
latency="$(dirname "$BRIMWELL_BIN")/bench/brimwell-launch-latency"
[ -x "$latency" ] || { echo "build the brimwell-launch-latency target first ($latency)" >&2; exit 1; }
source "$here/../tests/e2e/lib.sh"

e2e_setup
export QT_LOGGING_RULES="com.brimwell.app.Launch.debug=true"
log="$E2E_TMP/logs/brimwell.log"
notes_file=""
if [ "${BENCH_NOTES:-0}" -gt 0 ]; then
  notes_file="$E2E_TMP/notes.json"
  "$here/make_notes.py" "$BENCH_NOTES" "$notes_file" --big-note "${BENCH_BIG_NOTE:-0}"
fi

# The first time the launch timeline logged a step, in ms since exec.
step_ms() { sed -n "s/.*launch: $1 \([0-9.]*\)$/\1/p" "$log" | head -n 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

mapped_all=()
work_all=()
main_all=()
for run in $(seq 1 "$runs"); do
  rm -rf "$XDG_CONFIG_HOME/Brimwell" "$XDG_DATA_HOME/Brimwell"
  e2e_set_setting hasSeenWelcome true
  if [ "${BENCH_DRAFT:-0}" = 1 ]; then
    mkdir -p "$(e2e_support_dir)"
    printf 'Words typed just before the last quit\nand never committed' >"$(e2e_draft_file)"
    e2e_set_setting brimwell.currentDraftUncommitted true
  fi
  if [ -n "$notes_file" ]; then
    mkdir -p "$(e2e_support_dir)/Notes"
    cp "$notes_file" "$(e2e_support_dir)/Notes/notes.json"
  fi
  : >"$log"
  read -r BRIMWELL_PID mapped < <("$latency" Brimwell "$log" "$BRIMWELL_BIN")
  [ -n "${BRIMWELL_PID:-}" ] || e2e_fail "Brimwell did not start"
  E2E_PIDS+=("$BRIMWELL_PID")
  [ "${mapped%.*}" -ge 0 ] 2>/dev/null || e2e_fail "the overlay did not map"
  mapped=$(printf '%.0f' "$mapped")
  e2e_wait_until 10 grep -q "launch: overlay shown" "$log" || e2e_fail "no launch timeline in $log"
  e2e_wait_until 10 grep -q "launch: tray icon set up" "$log" || e2e_fail "the tray icon was not set up"
  # The tray icon is set up after the overlay is shown, so the wait ends idle after the overlay's
  # own preparations.
  idle=$(awk -v started="$(step_ms 'launch delay started')" -v prepared="$(step_ms 'overlay prepared')" \
    -v showing="$(step_ms 'showing the overlay')" 'BEGIN {
      busy = started; if (prepared > busy) busy = prepared
      idle = showing - busy; print (idle > 0 ? int(idle + 0.5) : 0) }')
  main_began=$(printf '%.0f' "$(step_ms 'main began')")
  mapped_all+=("$mapped")
  work_all+=($((mapped - idle)))
  main_all+=("$main_began")
  echo "run $run: mapped after ${mapped} ms, main() began at ${main_began} ms, ${idle} ms idle in the launch delay" >&2
  if [ "$run" -eq "$runs" ]; then
    sleep 2
    rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$BRIMWELL_PID/status")
  fi
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10
done

sorted() { printf '%s\n' "$@" | sort -n | tr '\n' ' ' | sed 's/ $//'; }
echo "notes in the list: ${BENCH_NOTES:-0}${BENCH_BIG_NOTE:+ (the newest of ${BENCH_BIG_NOTE} characters)}$([ "${BENCH_DRAFT:-0}" = 1 ] && echo ", a draft left uncommitted")"
echo "overlay mapped after exec, with the designed 350 ms delay: median $(printf '%s\n' "${mapped_all[@]}" | median) ms over ${runs} runs ($(sorted "${mapped_all[@]}") ms)"
echo "main() began after exec: median $(printf '%s\n' "${main_all[@]}" | median) ms ($(sorted "${main_all[@]}") ms)"
echo "start-up work alone, without the idle part of the delay: median $(printf '%s\n' "${work_all[@]}" | median) ms ($(sorted "${work_all[@]}") ms)"
echo "resident memory 2 s after start-up: $((rss_kb / 1024)) MB (${rss_kb} kB)"
[ -n "${BENCH_KEEP_LOG:-}" ] && cp "$log" "$BENCH_KEEP_LOG"
E2E_FAILED=0
