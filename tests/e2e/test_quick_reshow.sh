#!/usr/bin/env bash
# The panel hidden and shown again at once with Ctrl+Alt+N is as usable as a panel opened once: the
# note has the keyboard again, F6 moves it to the toolbar, and Ctrl+V pastes into the note. (Qt had
# kept the panel's window focused through the short hide and never made its widgets active again.)
source "$(dirname "$0")/lib.sh"

e2e_require_tools xclip

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

printf 'pasted' | xclip -selection clipboard
for round in 1 2; do
  focused=$(e2e_focus_count)
  xdotool key ctrl+alt+n
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "round $round: Ctrl+Alt+N did not hide the overlay"
  xdotool key ctrl+alt+n
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "round $round: Ctrl+Alt+N did not show the overlay"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "round $round: the panel has no keyboard"
  e2e_wait_for_focus_after "$focused" 'EditorTextView "Note"' ||
    e2e_fail "round $round: the note did not take the keyboard again: $(e2e_focus_log | tail -n 3)"

  focused=$(e2e_focus_count)
  xdotool key F6
  e2e_wait_for_focus_after "$focused" 'ToolIconButton' ||
    e2e_fail "round $round: F6 did not reach the toolbar: $(e2e_focus_log | tail -n 3)"
  focused=$(e2e_focus_count)
  xdotool key shift+F6
  e2e_wait_for_focus_after "$focused" 'EditorTextView "Note"' || e2e_fail "round $round: Shift+F6 did not come back"
done

xdotool key ctrl+v
e2e_wait_until 5 grep -qx "pasted" "$(e2e_draft_file)" ||
  e2e_fail "Ctrl+V did not paste after the panel was shown again: $(cat "$(e2e_draft_file)" 2>&1)"
e2e_pass
