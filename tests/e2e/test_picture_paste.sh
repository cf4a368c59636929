#!/usr/bin/env bash
# A picture of words copied by another program and pasted with Ctrl+V on the notes page becomes
# text in the draft, and so a note in notes.json, at the first paste even with every core busy;
# ordinary text still pastes as text; a scanned page (2400x3000, 60 printed lines) gives its 60
# lines, in order.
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

# Another program owns the clipboard and offers only the picture.
e2e_spawn xclip-picture xclip -quiet -selection clipboard -t image/png -i "$picture"
e2e_wait_until 5 clipboard_offers image/png || e2e_fail "xclip does not offer the picture"

# The machine is busy (a busy loop on every core) while the first picture is pasted: loading and
# setting up the engine does not count against the picture's 5 s, and the engine's threads do not
# wait on each other behind the busy loops, so the first paste gives the note.
busy=()
for _ in $(seq 1 "$(nproc)"); do
  e2e_spawn busy sh -c 'while :; do :; done'
  busy+=("$E2E_LAST_PID")
done
words='"text":"Pick up dry cleaning"'
xdotool key ctrl+v
e2e_wait_until 90 note_or_timeouts_past "$words" 0
kill "${busy[@]}" 2>/dev/null
[ "$(timeouts)" -eq 0 ] || e2e_fail "the first paste timed out on the busy machine: $(grep -F OCR "$E2E_TMP/logs/brimwell.log")"
grep -qF "$words" "$(notes_file)" 2>/dev/null ||
  e2e_fail "the recognised words did not become a note: $(cat "$(notes_file)" 2>&1)"

# Text on the clipboard is pasted as text, after the recognised line.
printf ' and starch' >"$E2E_TMP/words.txt"
e2e_spawn xclip-text xclip -quiet -selection clipboard -i "$E2E_TMP/words.txt"
e2e_wait_until 5 clipboard_offers UTF8_STRING || e2e_fail "xclip does not offer the text"
xdotool key ctrl+End ctrl+v
e2e_wait_until 10 grep -qF '"text":"Pick up dry cleaning and starch"' "$(notes_file)" ||
  e2e_fail "the pasted text did not join the note: $(cat "$(notes_file)" 2>&1)"

# A scanned page: the engine measures its print for itself, and the page has the time it needs.
page="$E2E_TMP/page.png"
QT_QPA_PLATFORM=offscreen "$renderer" --page "$page" >"$E2E_TMP/page.txt" || e2e_fail "could not draw the page"
[ "$(wc -l <"$E2E_TMP/page.txt")" -eq 60 ] || e2e_fail "the page does not hold 60 lines"
# The note's text as notes.json writes it: its lines joined by an escaped line feed.
lines=$(awk 'BEGIN { ORS = "" } { print "\\n" $0 }' "$E2E_TMP/page.txt")
words="\"text\":\"Pick up dry cleaning and starch$lines\""
e2e_spawn xclip-page xclip -quiet -selection clipboard -t image/png -i "$page"
e2e_wait_until 5 clipboard_offers image/png || e2e_fail "xclip does not offer the page"
xdotool key ctrl+v
e2e_wait_until 150 note_or_timeouts_past "$words" 0 || e2e_fail "the page was not read in 150 s"
[ "$(timeouts)" -eq 0 ] || e2e_fail "the page timed out: $(grep -F OCR "$E2E_TMP/logs/brimwell.log")"
grep -qF "$words" "$(notes_file)" ||
  e2e_fail "the note is not the page's 60 lines: $(head -c 800 "$(notes_file)" 2>&1)"

e2e_pass
