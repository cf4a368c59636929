#!/usr/bin/env bash
# Notes typed in the overlay land in the recent list under the editor: Ctrl+Down selects the
# newest one and Ctrl+Backspace moves it to the recycle bin ("deletedAt" in notes.json), leaving
# the older note live. Return opens the selected note, and the next Return is a line break in it.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
# The JSON object of the note with this exact text.
note_object() { grep -o "{[^{}]*\"text\":\"$1\"[^{}]*}" "$(notes_file)"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

xdotool type --delay 30 "older note"
xdotool key ctrl+Return
e2e_wait_until 5 grep -qF '"text":"older note"' "$(notes_file)" || e2e_fail "the first note was not saved"
xdotool key ctrl+n
xdotool type --delay 30 "newer note"
xdotool key ctrl+Return
e2e_wait_until 5 grep -qF '"text":"newer note"' "$(notes_file)" || e2e_fail "the second note was not saved"
xdotool key ctrl+n ctrl+Down ctrl+BackSpace
e2e_wait_until 5 sh -c "grep -o '{[^{}]*\"text\":\"newer note\"[^{}]*}' '$(notes_file)' | grep -q deletedAt" ||
  e2e_fail "Ctrl+Down, Ctrl+Backspace did not bin the newest note: $(cat "$(notes_file)")"
note_object "older note" | grep -q deletedAt && e2e_fail "the older note was binned too: $(cat "$(notes_file)")"

# The older note is selected now; Return opens it, then Return and a word go into its text.
xdotool key Return ctrl+End Return
xdotool type --delay 30 "more"
xdotool key ctrl+Return
e2e_wait_until 5 grep -qF '"text":"older note\nmore"' "$(notes_file)" ||
  e2e_fail "Return after opening the note did not type a line break: $(cat "$(notes_file)")"
e2e_pass
