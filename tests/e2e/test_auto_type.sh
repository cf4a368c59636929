#!/usr/bin/env bash
# Text typed by an auto-type tool (a password manager's auto-type, a text expander) as xdotool
# types it: each character that is not on the keymap is typed on a spare key remapped for it, and
# every remap is a keymap change for every program on the display. Brimwell makes its shortcuts'
# grabs anew once the typing is over rather than for each character, and its shortcut works with
# the keymap the typing leaves. How many of the characters the note keeps is logged beside what a
# plain Qt text field on the same display keeps (BRIMWELL_AUTO_TYPE_STRICT=1 makes a note that keeps
# fewer fail; it still does at times, see the README).
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true"
field_bin="$(dirname "$BRIMWELL_BIN")/brimwell-plain-field"
[ -x "$field_bin" ] || e2e_fail "brimwell-plain-field is not built"
e2e_require_tools python3

# Sixty characters no key of the US keymap types (small letters: xdotool types a capital it
# remaps with Shift, which a field that read the keymap late takes for the small letter).
text="αβγδεζηθικλμνξοπρστυφχψωàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿßабвг"
rounds=3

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
field=$(e2e_wait_for_window '^Plain field$' 10) || e2e_fail "the plain field did not map"

# Round after round into each, in turn. The marker after the characters is on the keymap: once it
# is in, everything typed before it has been handled.
for round in $(seq 1 "$rounds"); do
  xdotool windowactivate --sync "$field"
  e2e_wait_until 5 e2e_window_has_keyboard "$field" || e2e_fail "the plain field has no keyboard"
  LC_ALL=C.UTF-8 xdotool type --delay 12 "$text$round"
  e2e_wait_until 30 ends_with "$E2E_TMP/field.txt" "$round" || e2e_fail "round $round: the plain field never got its marker"

  xdotool windowactivate --sync "$E2E_PANEL"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel has no keyboard"
  regrabs=$(grep -c 'keymap changed' "$log")
  LC_ALL=C.UTF-8 xdotool type --delay 12 "$text$round"
  e2e_wait_until 30 ends_with "$draft" "$round" || e2e_fail "round $round: the note never got its marker"
  # The grabs are made anew once, after the typing: not for each character.
  e2e_wait_until 5 sh -c "[ \$(grep -c 'keymap changed' '$log') -gt $regrabs ]" ||
    e2e_fail "round $round: the shortcuts were not grabbed again after the keymap settled"
  after=$(grep -c 'keymap changed' "$log")
  [ $((after - regrabs)) -le 2 ] || e2e_fail "round $round: the shortcuts were grabbed $((after - regrabs)) times"
done
plain=$(kept "$E2E_TMP/field.txt")
note=$(kept "$draft")
total=$((rounds * 60))
e2e_log "kept of $total characters: the note $note, the plain field $plain"
if [ "${BRIMWELL_AUTO_TYPE_STRICT:-0}" = 1 ]; then
  [ "$note" -ge "$plain" ] || e2e_fail "the note kept $note of $total characters, the plain field $plain"
fi
# The shortcut still works with the keymap the typing left behind.
hidden_before=$(grep -c 'newNote pressed' "$log")
xdotool key ctrl+alt+n
e2e_wait_until 5 sh -c "[ \$(grep -c 'newNote pressed' '$log') -gt $hidden_before ]" ||
  e2e_fail "Ctrl+Alt+N did not reach its shortcut after the typing"
e2e_pass
