#!/usr/bin/env bash
# Another program holds the clipboard and never answers (it is stopped): Ctrl+V in the note, and in
# the to-do page's new task field, does not hold up the interface while Brimwell waits for it. A
# second launch reaches the running instance at once, the words typed after Ctrl+V go in, and once
# the owner answers again its text pastes as usual.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xclip xdotool

owner_answers() { timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q UTF8_STRING; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

printf ' and pasted' >"$E2E_TMP/copied.txt"
e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copied.txt"
owner=$E2E_LAST_PID
e2e_wait_until 10 owner_answers || e2e_fail "xclip did not take the clipboard"
kill -STOP "$owner"
# The stopped owner goes on again whatever happens, so that the clean-up can end it.
trap 'status=$?; kill -CONT '"$owner"' 2>/dev/null; (exit $status); e2e_cleanup' EXIT

xdotool type --delay 15 "typed"
xdotool key ctrl+v
xdotool type --delay 15 " while it waits"
# The instance answers a second launch within its 2 s while the paste is still waiting.
e2e_run_brimwell || e2e_fail "the running instance did not answer a second launch during the paste"
e2e_wait_until 5 grep -qF 'typed while it waits' "$(e2e_draft_file)" ||
  e2e_fail "the words typed after Ctrl+V did not reach the draft: $(cat "$(e2e_draft_file)" 2>&1)"

# The owner answers again: the next Ctrl+V pastes its text.
kill -CONT "$owner"
e2e_wait_until 10 owner_answers || e2e_fail "xclip does not answer again"
xdotool key ctrl+End ctrl+v
e2e_wait_until 10 grep -qF 'typed while it waits and pasted' "$(e2e_draft_file)" ||
  e2e_fail "the text did not paste once its owner answered: $(cat "$(e2e_draft_file)" 2>&1)"

# The same in a field of another page. The owner goes on only once Brimwell has given up on it.
todos="$HOME/Documents/Brimwell/todos.json"
given_up() { grep -cF "paste: the clipboard's owner did not answer" "$E2E_TMP/logs/brimwell.log"; }
given_up_since() { [ "$(given_up)" -gt "$1" ]; }
e2e_open_todo_input
kill -STOP "$owner"
before=$(given_up)
xdotool type --delay 15 "buy"
xdotool key ctrl+v
xdotool type --delay 15 " milk"
e2e_run_brimwell || e2e_fail "the running instance did not answer a second launch during the paste in the task field"
e2e_wait_until 5 given_up_since "$before" ||
  e2e_fail "the paste in the task field did not give up on the stopped owner"
kill -CONT "$owner"
e2e_wait_until 10 owner_answers || e2e_fail "xclip does not answer again"
xdotool key ctrl+v Return
e2e_wait_until 10 grep -qF '"text":"buy milk and pasted"' "$todos" ||
  e2e_fail "the task did not take the words typed and the text pasted: $(cat "$todos" 2>&1)"
e2e_pass
