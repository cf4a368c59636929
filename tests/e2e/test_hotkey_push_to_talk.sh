#!/usr/bin/env bash
# Holding Ctrl+Alt+V (real key grab, server auto-repeat) gives exactly one push-to-talk press and
# one release: with the overlay hidden the press opens it, with the overlay shown it posts
# voiceRecordingStart; the release posts voiceRecordingStop, also when Alt is let go first, and
# brings back the notes page with the keyboard in its editor.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true"
e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_brimwell
log="$E2E_TMP/logs/brimwell.log"
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay never opened at launch"
xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the overlay"

count() { grep -c "$1" "$log"; }
expect_count() {
  e2e_wait_until 3 sh -c "[ \$(grep -c '$1' '$log') -eq $2 ]" ||
    e2e_fail "expected $2 x '$1', found $(count "$1")"
}

# Hidden overlay: the press opens it; held for a second so the key repeats (the time held is what
# makes the repeats).
xdotool keydown ctrl+alt+v
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "holding Ctrl+Alt+V did not open the overlay"
sleep 1
# Letting go of the letter releases, before the modifiers go up.
xdotool keyup v
expect_count 'push-to-talk release' 1
xdotool keyup alt ctrl
expect_count 'push-to-talk press' 1
[ "$(count 'repeats')" -gt 0 ] || e2e_fail "the held key never repeated, so the test proves nothing"
expect_count 'posting voiceRecordingStop' 1
[ "$(count 'posting voiceRecordingStart')" -eq 0 ] || e2e_fail "a hidden overlay must be opened, not told"

# Shown overlay: the press posts voiceRecordingStart; letting go of Alt first releases.
xdotool keydown ctrl+alt+v
expect_count 'push-to-talk press' 2
xdotool keyup alt
expect_count 'push-to-talk release' 2
xdotool keyup v ctrl
expect_count 'posting voiceRecordingStart' 1
expect_count 'posting voiceRecordingStop' 2

# Typing goes on in the note: the draft is stored 0.5 s after the last key.
panel=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the overlay went away"
e2e_wait_until 5 e2e_window_has_keyboard "$panel" || e2e_fail "the panel lost the keyboard"
xdotool type --delay 30 "after dictation"
e2e_wait_until 5 grep -qF 'after dictation' "$(e2e_draft_file)" ||
  e2e_fail "typing after the release did not reach the draft: $(cat "$(e2e_draft_file)")"
# The keys let go after each release, handled before the typing, released nothing more.
[ "$(count 'push-to-talk release')" -eq 2 ] || e2e_fail "keys let go after a release released again: $(count 'push-to-talk release')"
[ "$(count 'posting voiceRecordingStop')" -eq 2 ] || e2e_fail "expected two voiceRecordingStop, found $(count 'posting voiceRecordingStop')"

# After the releases the other shortcuts still answer.
xdotool key ctrl+alt+n
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+N did not hide the overlay after push-to-talk"
e2e_pass
