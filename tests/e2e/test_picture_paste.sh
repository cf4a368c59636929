#!/usr/bin/env bash
# A picture of words copied by another program and pasted with Ctrl+V on the notes page becomes
# text in the draft, and so a note in notes.json; ordinary text still pastes as text.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
renderer="$(dirname "$BRIMWELL_BIN")/brimwell-render-words"
[ -x "$renderer" ] || e2e_fail "brimwell-render-words is not built"
clipboard_offers() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx "$1"; }
timeouts() { grep -c 'OCR timed out' "$E2E_TMP/logs/brimwell.log" 2>/dev/null; }
note_or_timeouts_past() { grep -qF "$1" "$(notes_file)" 2>/dev/null || [ "$(timeouts)" -gt "$2" ]; }

e2e_setup
e2e_set_setting hasSeenWelcome true
picture="$E2E_TMP/words.png"
QT_QPA_PLATFORM=offscreen "$renderer" "$picture" "Pick up dry cleaning" || e2e_fail "could not draw the picture"

e2e_start_on_new_note
sleep 0.3

# Another program owns the clipboard and offers only the picture.
e2e_spawn xclip-picture xclip -quiet -selection clipboard -t image/png -i "$picture"
e2e_wait_until 5 clipboard_offers image/png || e2e_fail "xclip does not offer the picture"

# The first picture also sets the recognition engine up, which on a heavily loaded machine can
# outlast the 5 s a picture is given; its text then goes nowhere, and a paste once the engine is
# up is what is judged.
words='"text":"Pick up dry cleaning"'
for attempt in 1 2 3; do
  before=$(timeouts)
  xdotool key ctrl+v
  e2e_wait_until 60 note_or_timeouts_past "$words" "$before" || break
  grep -qF "$words" "$(notes_file)" 2>/dev/null && break
  e2e_log "recognition timed out (attempt $attempt); pasting again"
done
grep -qF "$words" "$(notes_file)" 2>/dev/null ||
  e2e_fail "the recognised words did not become a note: $(cat "$(notes_file)" 2>&1)"

# Text on the clipboard is pasted as text, after the recognised line.
printf ' and starch' >"$E2E_TMP/words.txt"
e2e_spawn xclip-text xclip -quiet -selection clipboard -i "$E2E_TMP/words.txt"
e2e_wait_until 5 clipboard_offers UTF8_STRING || e2e_fail "xclip does not offer the text"
xdotool key ctrl+End ctrl+v
e2e_wait_until 10 grep -qF '"text":"Pick up dry cleaning and starch"' "$(notes_file)" ||
  e2e_fail "the pasted text did not join the note: $(cat "$(notes_file)" 2>&1)"

e2e_pass
