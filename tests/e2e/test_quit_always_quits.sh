#!/usr/bin/env bash
# Quitting cannot be refused by a window: with the welcome window open, and after a second launch
# reopened the overlay over it, SIGTERM ends Brimwell every time and the lock goes with it. Ctrl+Q
# quits the same way.
source "$(dirname "$0")/lib.sh"

e2e_setup
lock=$(e2e_lock_file)
for round in 1 2 3 4; do
  e2e_start_brimwell -resetOnboarding
  e2e_wait_for_window '^Welcome to Brimwell$' 10 >/dev/null || e2e_fail "round $round: no welcome window"
  e2e_run_brimwell || e2e_fail "round $round: the second launch exited with $?"
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "round $round: SIGTERM did not end Brimwell"
  [ -e "$lock" ] && e2e_fail "round $round: instance.lock is left after quitting"
done

e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
xdotool type --delay 20 "typed before quitting"
xdotool key ctrl+q
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Ctrl+Q did not end Brimwell"
[ -e "$lock" ] && e2e_fail "instance.lock is left after Ctrl+Q"
notes="$XDG_DATA_HOME/Brimwell/Notes/notes.json"
grep -q "typed before quitting" "$notes" || e2e_fail "the words typed before Ctrl+Q were not saved"
e2e_pass
