#!/usr/bin/env bash
# Idle cost: the CPU time Brimwell uses over 30 s with the overlay shown on a new note and nothing
# typed (the caret blinks, then rests), and over 30 s with the overlay hidden, under a private Xvfb
# with openbox and a compositor. Goals: shown and idle at most 50 ms, hidden at most 15 ms.
#
#   bench/idle_cpu.sh [build/brimwell] [seconds]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
seconds="${2:-30}"
export E2E_COMPOSITOR=1
source "$here/../tests/e2e/lib.sh"

e2e_setup
# user + system time of the process, in ms (the clock ticks of /proc/<pid>/stat)
cpu_ms() {
  local ticks
  ticks=$(awk '{ print $14 + $15 }' "/proc/$BRIMWELL_PID/stat")
  echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
sleep 2
before=$(cpu_ms)
sleep "$seconds"
shown=$(($(cpu_ms) - before))

xdotool key --clearmodifiers ctrl+alt+n
e2e_wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Brimwell\$' >/dev/null 2>&1" || e2e_fail "the overlay did not hide"
sleep 2
before=$(cpu_ms)
sleep "$seconds"
hidden=$(($(cpu_ms) - before))

echo "shown and idle: ${shown} ms of CPU over ${seconds} s (goal: at most 50 ms per 30 s)"
echo "hidden: ${hidden} ms of CPU over ${seconds} s (goal: at most 15 ms per 30 s)"
E2E_FAILED=0
