#!/usr/bin/env bash
# Text typed by an auto-type tool (a password manager's auto-type, a text expander) as xdotool
# types it: each character that is not on the keymap is typed on a spare key remapped for it, and
# every remap is a keymap change for every program on the display. Brimwell makes its shortcuts'
# grabs anew once the typing is over rather than for each character, its note field keeps as many
# of the characters as a plain Qt text field on the same display (each remap must be read before
# the next: a program that is slow to handle an event loses characters), and its shortcut works
# with the keymap the typing leaves.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true"
field_bin="$(dirname "$BRIMWELL_BIN")/brimwell-plain-field"
[ -x "$field_bin" ] || e2e_fail "brimwell-plain-field is not built"
e2e_require_tools python3 taskset

# Sixty characters no key of the US keymap types (small letters: xdotool types a capital it
# remaps with Shift, which a field that read the keymap late takes for the small letter).
text="αβγδεζηθικλμνξοπρστυφχψωàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿßабвг"
rounds=6

# How many of the sixty characters FILE holds, all rounds together.
kept() {
  python3 -c 'import sys; sent=set(sys.argv[2]); print(sum(c in sent for c in open(sys.argv[1], encoding="utf-8").read()))' \
    "$1" "$text"
}
# True when FILE ends with MARKER.
ends_with() { [ "$(tail -c 1 "$1" 2>/dev/null)" = "$2" ]; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
log="$E2E_TMP/logs/brimwell.log"
draft="$(e2e_draft_file)"
e2e_spawn field "$field_bin" "$E2E_TMP/field.txt"
field_pid=$E2E_LAST_PID
field=$(e2e_wait_for_window '^Plain field$' 10) || e2e_fail "the plain field did not map"
# Both share one core with a busy loop, as on a loaded machine: what each does for a key then
# decides whether it has read a remap before the next one comes.
core=$(($(nproc) - 1))
for pid in "$BRIMWELL_PID" "$field_pid"; do
  taskset -a -p -c "$core" "$pid" >/dev/null || e2e_fail "cannot hold process $pid to one core"
done
e2e_spawn busy-loop taskset -c "$core" sh -c 'while :; do :; done'

# Type TEXT then MARKER into WINDOW and wait until FILE ends with the marker: once it is in,
# everything typed before it has been handled.
type_into() {
  local window="$1" file="$2" marker="$3"
  # The keyboard goes straight to the window: the window manager reads every remap too and is
  # seconds behind after a round, so an activation through it would come late.
  xdotool windowfocus --sync "$window" 2>/dev/null
  [ "$(xdotool getwindowfocus)" = "$window" ] || e2e_fail "window $window has no keyboard"
  LC_ALL=C.UTF-8 xdotool type --delay 12 "$text$marker"
  e2e_wait_until 30 ends_with "$file" "$marker" || e2e_fail "$file never got its marker $marker"
}

# Round after round into each, taking turns at going first.
for round in $(seq 1 "$rounds"); do
  regrabs=$(grep -c 'keymap changed' "$log")
  if [ $((round % 2)) = 1 ]; then
    type_into "$field" "$E2E_TMP/field.txt" "$round"
    type_into "$E2E_PANEL" "$draft" "$round"
  else
    type_into "$E2E_PANEL" "$draft" "$round"
    type_into "$field" "$E2E_TMP/field.txt" "$round"
  fi
  # The grabs are made anew after the typing: not for each character.
  e2e_wait_until 5 sh -c "[ \$(grep -c 'keymap changed' '$log') -gt $regrabs ]" ||
    e2e_fail "round $round: the shortcuts were not grabbed again after the keymap settled"
  after=$(grep -c 'keymap changed' "$log")
  [ $((after - regrabs)) -le 4 ] || e2e_fail "round $round: the shortcuts were grabbed $((after - regrabs)) times"
done
plain=$(kept "$E2E_TMP/field.txt")
note=$(kept "$draft")
total=$((rounds * 60))
e2e_log "kept of $total characters: the note $note, the plain field $plain"
# How many either keeps swings widely from run to run (the scheduler decides which remaps a
# program reads in time); the two counts of one run stay within a few characters of each other
# unless one does more for a key. A note that paints its whole view on every key keeps tens fewer.
[ "$note" -ge $((plain - total / 10)) ] ||
  e2e_fail "the note kept $note of $total characters, the plain field $plain"
# The shortcut still works with the keymap the typing left behind.
hidden_before=$(grep -c 'newNote pressed' "$log")
xdotool key ctrl+alt+n
e2e_wait_until 5 sh -c "[ \$(grep -c 'newNote pressed' '$log') -gt $hidden_before ]" ||
  e2e_fail "Ctrl+Alt+N did not reach its shortcut after the typing"
e2e_pass
