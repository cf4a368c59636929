#!/usr/bin/env bash
# Idle cost: the CPU time Brimwell uses over 30 s with the overlay shown on a new note and nothing
# typed (the caret blinks, then rests), and over 30 s with the overlay hidden, under a private Xvfb
# with openbox and a compositor, and how often the interface thread woke meanwhile (each time it
# went to sleep and was woken counts once: its voluntary context switches). Goals: shown and idle at
# most 50 ms and 20 wake-ups, hidden at most 15 ms.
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

# The interface thread is the process's first thread.
wakeups() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$BRIMWELL_PID/task/$BRIMWELL_PID/status"; }

e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
sleep 2
before=$(cpu_ms)
woken=$(wakeups)
sleep "$seconds"
shown=$(($(cpu_ms) - before))
shown_wakeups=$(($(wakeups) - woken))

xdotool key --clearmodifiers ctrl+alt+n
e2e_wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Brimwell\$' >/dev/null 2>&1" || e2e_fail "the overlay did not hide"
sleep 2
before=$(cpu_ms)
woken=$(wakeups)
sleep "$seconds"
hidden=$(($(cpu_ms) - before))
hidden_wakeups=$(($(wakeups) - woken))

echo "shown and idle: ${shown} ms of CPU over ${seconds} s (goal: at most 50 ms per 30 s)," \
  "the interface thread woke ${shown_wakeups} times (goal: at most 20 per 30 s)"
echo "hidden: ${hidden} ms of CPU over ${seconds} s (goal: at most 15 ms per 30 s)," \
  "the interface thread woke ${hidden_wakeups} times"
E2E_FAILED=0
