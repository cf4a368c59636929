#!/usr/bin/env bash
# A screen reader hears what the keys change and what comes of them, with the desktop's
# accessibility bus on and Qt's AT-SPI bridge: a task is a check box that Space ticks and unticks
# aloud; the Done tab says it is selected; the toolbar's lock is a check box; the clipboard
# retention says its value and a new value chosen with the arrows; after "Export…" is accepted in
# its folder dialog the keyboard is back on the button and "Backup exported" is said, as the bin's
# count after "Empty Bin"; the screenshot page and the dictation page take the keyboard, named, and
# the dictation page says when dictation is unavailable.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_start_accessibility
e2e_set_setting hasSeenWelcome true
e2e_start_reader
reader="$E2E_READER_LOG"

heard_count() { wc -l <"$reader"; }
# Waits until the reader has heard LINE (its start) since it had heard COUNT lines.
# Usage: heard_after COUNT LINE
heard_after() {
  e2e_wait_until 5 sh -c "tail -n +$(($1 + 1)) '$reader' | grep -qF -- '$2'"
}
# Presses KEYS and fails unless the reader then hears each LINE. Usage: press_and_hear KEYS LINE...
press_and_hear() {
  local keys="$1" count line
  shift
  count=$(heard_count)
  xdotool key --delay 60 $keys
  for line in "$@"; do
    heard_after "$count" "$line" || e2e_fail "$keys was not heard as $line: $(tail -n 6 "$reader")"
  done
}

e2e_start_on_new_note

# The toolbar's lock: a check box, checked while the overlay is locked; Space unticks it aloud.
press_and_hear "F6 Tab Tab" 'focus: check box "Lock"'
press_and_hear space 'checked: check box "Lock" 0'
press_and_hear space 'checked: check box "Lock" 1'
xdotool key shift+F6

# A task: a check box named by its text, not checked; Space ticks and unticks it aloud.
e2e_open_todo_input
xdotool type --delay 20 "water the plants"
xdotool key Return
e2e_wait_until 5 grep -q '"text":"water the plants"' "$HOME/Documents/Brimwell/todos.json" ||
  e2e_fail "the task was not stored"
press_and_hear Down 'focus: check box "water the plants"'
press_and_hear space 'checked: check box "water the plants" 1'
press_and_hear space 'checked: check box "water the plants" 0'
# The Done tab, reached with Shift+Tab from the tasks, says it is selected when Space chooses it.
press_and_hear "shift+Tab shift+Tab" 'focus: page tab "Done"'
press_and_hear space 'selected: page tab "Done" 1'

# Presses KEY until the widget that takes the keyboard matches PATTERN (as e2e_focused names it).
# Usage: press_until KEY PATTERN
focus_moved_since() { [ "$(e2e_focus_count)" -gt "$1" ]; }
press_until() {
  local focused _
  for _ in $(seq 1 30); do
    focused=$(e2e_focus_count)
    xdotool key "$1"
    e2e_wait_until 3 focus_moved_since "$focused" || e2e_fail "$1 moved the keyboard nowhere: $(e2e_focused)"
    e2e_focused_after 0 "$2" && return 0
  done
  e2e_fail "$1 did not reach $2: $(e2e_focused)"
}

# The settings page: the retention says its value, and the value the arrows choose.
e2e_open_page settings ctrl+comma
count=$(heard_count)
press_until Tab '^QComboBox "History Retention"$'
heard_after "$count" 'focus: combo box "History Retention" = "30 days"' ||
  e2e_fail "the retention was not heard with its value: $(tail -n 4 "$reader")"
press_and_hear Down 'notification: "90 days"'
e2e_wait_until 5 grep -q '^clipboard.retentionDays=90$' "$(e2e_settings_file)" || e2e_fail "90 days was not stored"

# "Empty Bin" says the count it leaves.
count=$(heard_count)
press_until shift+Tab '^QPushButton "Empty Bin"$'
heard_after "$count" 'focus: push button "Empty Bin"' || e2e_fail "Empty Bin was not heard"
press_and_hear space 'notification: "Items in bin: 0"'

# "Export…" accepted in its dialog: the keyboard is back on the button and the result is said.
backups="$HOME/Backups"
mkdir -p "$backups"
xdotool key Escape
e2e_export_notes "$backups"
e2e_wait_for_no_window 'Pick a folder to store the notes backup' 5 || e2e_fail "the folder dialog stayed open"
e2e_wait_until 10 sh -c "ls '$backups' | grep -q '^Brimwell-Backup-'" || e2e_fail "no backup was written"
count=$(heard_count)
heard_after 0 'notification: "Backup exported"' || e2e_fail "the backup was not said: $(tail -n 6 "$reader")"
e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel did not get the keyboard back"
e2e_wait_for_focus '^QPushButton "Export…"$' || e2e_fail "the keyboard is not back on Export…: $(e2e_focused)"
grep -qF 'focus: push button "Export…"' "$reader" || e2e_fail "the reader did not hear Export… again"
# And Tab goes on from there.
press_and_hear shift+Tab 'focus: push button "Change…"'

# The screenshot page, switched off, takes the keyboard itself, named.
e2e_open_page screenshots ctrl+alt+s
heard_after 0 'focus: panel "Screenshots"' || e2e_fail "the screenshot page was not heard: $(tail -n 4 "$reader")"

# The dictation page, held open without a microphone: it takes the keyboard, named, and says what
# is wrong.
count=$(heard_count)
xdotool keydown ctrl+alt+v
heard_after "$count" 'focus: panel "Dictation"' || e2e_fail "the dictation page was not heard: $(tail -n 4 "$reader")"
e2e_wait_until 15 sh -c "tail -n +$((count + 1)) '$reader' | grep -qE 'notification: \"(No microphone\.|The microphone does not work\.|Dictation is unavailable)'" ||
  e2e_fail "the failure was not said: $(tail -n 4 "$reader")"
xdotool keyup ctrl+alt+v

e2e_pass
