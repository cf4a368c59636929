#!/usr/bin/env bash
# "todos.json" is written on a thread of its own; a task added just before SIGTERM is on disk all
# the same, because quitting waits for the writes asked for so far.
source "$(dirname "$0")/lib.sh"

e2e_setup
todos="$HOME/Documents/Brimwell/todos.json"
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
e2e_open_todo_input

for task in "pack the bags" "water the plants" "call a/b before leaving"; do
  xdotool type --delay 20 "$task"
  xdotool key Return
done
kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "SIGTERM did not end Brimwell"
grep -q '"text":"call a\\/b before leaving"' "$todos" || e2e_fail "the last task was lost: $(cat "$todos" 2>&1)"
[ "$(grep -o '"id"' "$todos" | wc -l)" -eq 3 ] || e2e_fail "expected three tasks: $(cat "$todos")"
e2e_pass
