#!/usr/bin/env bash
# A screen reader hears each list of the overlay follow its keys: with the desktop's accessibility
# bus on and Qt's AT-SPI bridge, the focus events a reader speaks name the recent note and the
# explorer's card that Ctrl+Down selects, the clipboard entry and the task (a check box) that Down
# moves to, and the shortcut recorder and clear button that Tab reaches, by their role and their
# text; the shortcut is then recorded and cleared with the keyboard alone.
source "$(dirname "$0")/lib.sh"

# The shortcuts page says in the log when a recorder records.
export QT_LOGGING_RULES="brimwell.shortcuts.page.debug=true"

e2e_setup
e2e_start_accessibility
e2e_set_setting hasSeenWelcome true
e2e_start_reader
reader="$E2E_READER_LOG"

# Waits until the reader has heard ROLE "NAME..." (the start of the name) since it heard COUNT
# lines. Usage: heard_after COUNT ROLE NAME
heard_after() {
  e2e_wait_until 5 sh -c "tail -n +$(($1 + 1)) '$reader' | grep -qF -- 'focus: $2 \"$3'"
}
heard_count() { wc -l <"$reader"; }

# Presses KEY and fails unless the reader then hears ROLE "NAME...". Usage: press_and_hear KEY ROLE NAME
press_and_hear() {
  local count
  count=$(heard_count)
  xdotool key "$1"
  heard_after "$count" "$2" "$3" || e2e_fail "$1 was not heard as $2 \"$3\": $(tail -n 5 "$reader")"
}

e2e_start_on_new_note
for text in "first thought" "second thought"; do
  xdotool type --delay 20 "$text"
  xdotool key ctrl+Return ctrl+n
done
e2e_wait_until 5 grep -q '"text":"second thought"' "$(e2e_support_dir)/Notes/notes.json" ||
  e2e_fail "the notes were not saved"

# The recent notes: the keyboard stays in the note; the reader hears the selected row.
press_and_hear ctrl+Down "list item" "second thought"
press_and_hear ctrl+Down "list item" "first thought"

# The explorer: the keyboard stays in its search field; the reader hears the selected card.
press_and_hear ctrl+f "text" "Search notes"
press_and_hear ctrl+Down "list item" "second thought"

# The clipboard history: Down selects the newest entry.
printf 'copied words' >"$E2E_TMP/copy"
e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy"
e2e_wait_until 5 grep -q '"text":"copied words"' "$(e2e_support_dir)/clipboard.json" ||
  e2e_fail "the copy was not captured"
e2e_open_page clipboardHistory ctrl+alt+c
press_and_hear Down "list item" "copied words"

# The to-do page: a task typed, then Down from the input field to it.
e2e_open_todo_input
xdotool type --delay 20 "water the plants"
xdotool key Return
e2e_wait_until 5 grep -q '"text":"water the plants"' "$HOME/Documents/Brimwell/todos.json" ||
  e2e_fail "the task was not stored"
press_and_hear Down "check box" "water the plants"

# The shortcuts page: Tab reaches the first recorder, then its clear button.
e2e_open_page shortcuts ctrl+slash
press_and_hear Tab "push button" "Toggle Brimwell overlay"
press_and_hear Tab "push button" "Clear shortcut: Toggle Brimwell overlay"

# The shortcut recorded and cleared with the keyboard alone: Space on the recorder records the
# next chord; Space on its clear button clears it, and the page puts back the last keys it had.
press_and_hear shift+Tab "push button" "Toggle Brimwell overlay"
xdotool key space
e2e_wait_until 5 grep -q "recording newNote" "$E2E_TMP/logs/brimwell.log" || e2e_fail "Space did not start recording"
xdotool key ctrl+alt+j
e2e_wait_until 5 grep -q '^newNote=Ctrl+Alt+J$' "$(e2e_settings_file)" ||
  e2e_fail "Ctrl+Alt+J was not recorded from the keyboard"
press_and_hear Tab "push button" "Clear shortcut: Toggle Brimwell overlay"
shown_before=$(grep -c "newNote recorder shows" "$E2E_TMP/logs/brimwell.log")
press_and_hear space "push button" "Clear shortcut: Toggle Brimwell overlay"
e2e_wait_until 5 sh -c "test \$(grep -c 'newNote recorder shows' '$E2E_TMP/logs/brimwell.log') -gt $shown_before" ||
  e2e_fail "Space on the clear button cleared nothing"
grep -q '^newNote=Ctrl+Alt+J$' "$(e2e_settings_file)" || e2e_fail "the cleared shortcut did not get its keys back"
e2e_pass
