#!/usr/bin/env bash
# Idle cost of the screenshot history: the CPU time Brimwell uses over 30 s with the overlay hidden
# and nothing happening, with the history off and on, for folders that hold nothing, 20,000 photos
# in ~/Pictures, 3,000 old screenshots in ~/Pictures/Screenshots beside 17,000 photos, and 20,000
# old screenshots there; and how often the interface thread and all threads woke meanwhile
# (voluntary context switches). Each case is a fresh launch under a private Xvfb with openbox.
# Goal: with the history on, at most 3 times the cost with it off, plus 30 ms per 30 s, whatever
# the folders hold.
#
#   bench/idle_screenshots.sh [build/brimwell] [seconds]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
seconds="${2:-30}"
source "$here/../tests/e2e/lib.sh"

# user + system time of the process, in ms (the clock ticks of /proc/<pid>/stat)
cpu_ms() {
  local ticks
  ticks=$(awk '{ print $14 + $15 }' "/proc/$BRIMWELL_PID/stat")
  echo $((ticks * 1000 / $(getconf CLK_TCK)))
}
main_wakeups() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$BRIMWELL_PID/task/$BRIMWELL_PID/status"; }
# Each thread's voluntary context switches, "tid count" a line.
thread_wakeups() {
  local task
  for task in /proc/"$BRIMWELL_PID"/task/*; do
    awk -v tid="${task##*/}" '/^voluntary_ctxt_switches:/ { print tid, $2 }' "$task/status" 2>/dev/null
  done
}
# How often all threads woke since the snapshot in FILE (threads that ended meanwhile left out).
all_wakeups_since() {
  thread_wakeups | awk 'NR == FNR { before[$1] = $2; next } { n += $2 - before[$1] } END { print n + 0 }' "$1" -
}

# COUNT empty files named by PATTERN (printf, one number) in FOLDER, made two days ago.
old_files() {
  mkdir -p "$2"
  (cd "$2" && seq 1 "$1" | awk -v pattern="$3" '{ printf pattern "\n", $1 }' | xargs -d '\n' touch -d '2 days ago')
}

fill() {
  case "$1" in
  empty) ;;
  photos) old_files 20000 "$HOME/Pictures" "IMG_%05d.jpg" ;;
  screenshots) old_files 17000 "$HOME/Pictures" "IMG_%05d.jpg"
    old_files 3000 "$HOME/Pictures/Screenshots" "Screenshot from 2025-01-01 10-%05d.png" ;;
  many) old_files 20000 "$HOME/Pictures/Screenshots" "Screenshot from 2025-01-01 10-%05d.png" ;;
  esac
}

measure() { # CONTENTS HISTORY(true|false)
  e2e_setup
  e2e_set_setting hasSeenWelcome true
  e2e_set_setting screenshotHistoryEnabled "$2"
  fill "$1"
  e2e_start_on_new_note
  e2e_hide_overlay
  # The launch's own work (the first listing of the folders, the tray's first looks) is over.
  sleep 5
  local before woken
  before=$(cpu_ms)
  woken=$(main_wakeups)
  thread_wakeups >"$E2E_TMP/threads"
  sleep "$seconds"
  printf '%-12s history %-3s %5d ms of CPU over %s s, interface thread woke %4d times, all threads %5d; load %s\n' \
    "$1" "$([ "$2" = true ] && echo on || echo off)" $(($(cpu_ms) - before)) "$seconds" \
    $(($(main_wakeups) - woken)) "$(all_wakeups_since "$E2E_TMP/threads")" "$(cut -d' ' -f1-3 /proc/loadavg)"
  e2e_cleanup_now
}

# Stops what measure() started before the next case starts its own.
e2e_cleanup_now() {
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    kill -TERM "${E2E_PIDS[$i]}" 2>/dev/null
    wait "${E2E_PIDS[$i]}" 2>/dev/null
  done
  E2E_PIDS=()
  rm -rf "$E2E_TMP"
  E2E_TMP=""
}

for contents in empty photos screenshots many; do
  for history in false true; do
    measure "$contents" "$history"
  done
done
E2E_FAILED=0
