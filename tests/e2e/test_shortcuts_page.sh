#!/usr/bin/env bash
# Recording new keys for the new-note shortcut on the shortcuts page: a click on its recorder and
# Ctrl+Alt+J make Ctrl+Alt+J toggle the overlay at once, Ctrl+Alt+N no longer does, and after a
# restart the new keys still hold. Keys another program holds are named on their row, also when
# they are recorded there; the clear button clears instead of recording.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.shortcuts.page.debug=true"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
log="$E2E_TMP/logs/brimwell.log"

# Where the page says a recorder stands on the screen: "X Y" of its centre. Usage: recorder_at NAME
recorder_at() { grep -o "$1 recorder at [0-9-]* [0-9-]*" "$log" | tail -n 1 | awk '{print $4, $5}'; }

# Clicks a recorder as a user would and waits until it records. Usage: record_with_click NAME
record_with_click() {
  local point
  e2e_wait_until 5 grep -q "$1 recorder at" "$log" || e2e_fail "the page did not lay out the $1 recorder"
  point=$(recorder_at "$1")
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1
  e2e_wait_until 5 grep -q "recording $1" "$log" || e2e_fail "the click did not start recording $1 ($point)"
}

xdotool key ctrl+slash
e2e_wait_until 5 grep -q "shortcuts page shown" "$log" || e2e_fail "Ctrl+/ did not open the shortcuts page"

# The page says where the new-note recorder is on the screen; a user clicks it.
record_with_click newNote
xdotool key ctrl+alt+j
e2e_wait_until 5 grep -q '^newNote=Ctrl+Alt+J$' "$(e2e_settings_file)" ||
  e2e_fail "Ctrl+Alt+J was not stored: $(grep -A5 '^\[shortcuts\]' "$(e2e_settings_file)")"
e2e_wait_until 5 grep -q "newNote recorder shows Ctrl+Alt+J" "$log" ||
  e2e_fail "the recorder does not show Ctrl+Alt+J"

# The new keys toggle the overlay; the old ones do nothing.
check_new_keys() {
  xdotool key ctrl+alt+j
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+J did not hide the overlay ($1)"
  xdotool key ctrl+alt+n
  ! e2e_wait_for_window '^Brimwell$' 2 >/dev/null || e2e_fail "Ctrl+Alt+N still opens the overlay ($1)"
  xdotool key ctrl+alt+j
  e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "Ctrl+Alt+J did not show the overlay ($1)"
}
check_new_keys "after recording"

e2e_signal_brimwell TERM
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit"
e2e_start_on_new_note
check_new_keys "after a restart"
grep -q '^newNote=Ctrl+Alt+J$' "$(e2e_settings_file)" || e2e_fail "the stored keys changed"

# Keys another program holds are named on their row of the page.
e2e_signal_brimwell TERM
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit"
grabber="$(dirname "$BRIMWELL_BIN")/brimwell-grab-key"
e2e_spawn grabber "$grabber" t control alt
e2e_wait_until 5 grep -q grabbed "$E2E_TMP/logs/grabber.log" || e2e_fail "the other program could not grab Ctrl+Alt+T"
: >"$log"
e2e_start_on_new_note
xdotool key ctrl+slash
e2e_wait_until 5 grep -q "todo notice: Ctrl+Alt+T is held by another program" "$log" ||
  e2e_fail "the page does not say that Ctrl+Alt+T is taken"
grep -q "newNote notice" "$log" && e2e_fail "the new-note row says its keys are taken"
# Recording keys another program has grabbed: while the recorder records it holds the keyboard, so
# the chord reaches it, is stored, and the row says that the other program holds it.
e2e_spawn grabber-y "$grabber" y control alt
e2e_wait_until 5 grep -q grabbed "$E2E_TMP/logs/grabber-y.log" || e2e_fail "the other program could not grab Ctrl+Alt+Y"
record_with_click todo
xdotool key ctrl+alt+y
e2e_wait_until 5 grep -q '^todo=Ctrl+Alt+Y$' "$(e2e_settings_file)" ||
  e2e_fail "Ctrl+Alt+Y, held by another program, did not reach the recorder"
e2e_wait_until 5 grep -q "todo notice: Ctrl+Alt+Y is held by another program" "$log" ||
  e2e_fail "the row does not say that Ctrl+Alt+Y is taken"

# The clear button clears rather than starting a recording; a name is never left without keys, so
# the keys it had come back, and the rows are made again (they say where they stand once more).
recordings=$(grep -c "recording todo" "$log")
rows=$(grep -c "todo recorder shows" "$log")
read -r px py <<<"$(recorder_at todo)"
xdotool mousemove $((px + 60)) "$py" click 1
e2e_wait_until 5 sh -c "[ \$(grep -c 'todo recorder shows' '$log') -gt $rows ]" ||
  e2e_fail "the clear button changed nothing"
[ "$(grep -c "recording todo" "$log")" -eq "$recordings" ] || e2e_fail "the clear button started a recording"
grep -q '^todo=Ctrl+Alt+Y$' "$(e2e_settings_file)" || e2e_fail "clearing left the to-do keys changed"
e2e_pass
