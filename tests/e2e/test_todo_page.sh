#!/usr/bin/env bash
# The to-do shortcut turns the shown overlay to the to-do page with the keyboard in its input
# field: a typed task and Return land in "todos.json" trimmed; the arrows and Ctrl+Backspace
# delete a task; Escape hides the panel.
source "$(dirname "$0")/lib.sh"

e2e_setup
todos="$HOME/Documents/Brimwell/todos.json"
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
e2e_open_todo_input

xdotool type --delay 20 "  buy milk  "
xdotool key Return
e2e_wait_until 5 grep -q '"text":"buy milk"' "$todos" || e2e_fail "the task was not stored: $(cat "$todos" 2>&1)"
e2e_wait_for_focus "$E2E_TODO_INPUT" || e2e_fail "the input field lost the keyboard after Return"
xdotool type --delay 20 "call a/b"
xdotool key Return
e2e_wait_until 5 grep -q '"text":"call a\\/b"' "$todos" || e2e_fail "the second task was not stored: $(cat "$todos")"
[ "$(grep -o '"id"' "$todos" | wc -l)" -eq 2 ] || e2e_fail "expected two tasks: $(cat "$todos")"

# Down from the input focuses the first task (the page takes the keyboard from the input);
# Ctrl+Backspace deletes it.
focused=$(e2e_focus_count)
xdotool key Down
e2e_wait_for_focus_after "$focused" '^TodoOverlayView ' || e2e_fail "Down did not leave the input field"
xdotool key ctrl+BackSpace
e2e_wait_until 5 sh -c "! grep -q 'buy milk' '$todos'" || e2e_fail "Ctrl+Backspace did not delete: $(cat "$todos")"
grep -q 'call a\\/b' "$todos" || e2e_fail "the other task went too: $(cat "$todos")"

xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the panel"
e2e_pass
