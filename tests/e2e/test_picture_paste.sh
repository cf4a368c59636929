#!/usr/bin/env bash
# A picture of words copied by another program and pasted with Ctrl+V on the notes page becomes
# text in the draft, and so a note in notes.json, at the first paste even with every core busy;
# ordinary text still pastes as text; a scanned page (2400x3000, 60 printed lines) gives its 60
# lines, in order, on a quiet machine and with every core busy; a screenshot of a mail reader
# (1920x1080, a sidebar and two columns) gives at least the words the tesseract command reads.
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

# A busy loop on every core, until stop_busy_loops; only those are stopped.
busy=()
start_busy_loops() {
  for _ in $(seq 1 "$(nproc)"); do
    e2e_spawn busy sh -c 'while :; do :; done'
    busy+=("$E2E_LAST_PID")
  done
}
stop_busy_loops() {
  kill "${busy[@]}" 2>/dev/null
  busy=()
}

# The machine is busy while the first picture is pasted: loading and setting up the engine does
# not count against the picture's 5 s, and the engine's threads do not wait on each other behind
# the busy loops, so the first paste gives the note.
start_busy_loops
words='"text":"Pick up dry cleaning"'
xdotool key ctrl+v
e2e_wait_until 90 note_or_timeouts_past "$words" 0
stop_busy_loops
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

# The page again with every core busy: it has the time it needs, and reads the same.
words="${words%\"}$lines\""
start_busy_loops
xdotool key ctrl+v
e2e_wait_until 150 note_or_timeouts_past "$words" 0
stop_busy_loops
[ "$(timeouts)" -eq 0 ] ||
  e2e_fail "the page timed out on the busy machine: $(grep -F OCR "$E2E_TMP/logs/brimwell.log")"
grep -qF "$words" "$(notes_file)" ||
  e2e_fail "on the busy machine the note did not gain the page's 60 lines: $(tail -c 800 "$(notes_file)" 2>&1)"

# A full-screen screenshot of a mail reader: at least the words the command reads from the same
# file, in order (each column to its end).
shot="$E2E_TMP/screenshot.png"
QT_QPA_PLATFORM=offscreen "$renderer" --screenshot "$shot" >"$E2E_TMP/screenshot.txt" ||
  e2e_fail "could not draw the screenshot"
OMP_THREAD_LIMIT=1 tesseract "$shot" stdout -l eng >"$E2E_TMP/command.txt" 2>/dev/null ||
  e2e_fail "the tesseract command could not read the screenshot"
# How many of the screenshot's words a text gives, in order (the longest common subsequence).
words_in_order() {
  python3 - "$E2E_TMP/screenshot.txt" "$1" <<'PYTHON'
import sys
expected = open(sys.argv[1]).read().split()
found = open(sys.argv[2]).read().split()
previous = [0] * (len(found) + 1)
for word in expected:
    current = [0] * (len(found) + 1)
    for j, other in enumerate(found):
        current[j + 1] = previous[j] + 1 if word == other else max(previous[j + 1], current[j])
    previous = current
print(previous[-1])
PYTHON
}
# What the note gained after the page's last line.
last_line=$(tail -n 1 "$E2E_TMP/page.txt")
note_after_page() {
  python3 - "$(notes_file)" "$last_line" >"$E2E_TMP/gained.txt" <<'PYTHON'
import json, sys
for note in json.load(open(sys.argv[1])):
    if sys.argv[2] in note["text"]:
        print(note["text"].rsplit(sys.argv[2], 1)[1])
PYTHON
  [ -s "$E2E_TMP/gained.txt" ] && [ "$(tr -d '[:space:]' <"$E2E_TMP/gained.txt")" != "" ]
}
e2e_spawn xclip-screenshot xclip -quiet -selection clipboard -t image/png -i "$shot"
e2e_wait_until 5 clipboard_offers image/png || e2e_fail "xclip does not offer the screenshot"
xdotool key ctrl+v
e2e_wait_until 60 note_after_page || e2e_fail "the screenshot gave the note nothing: $(grep -F OCR "$E2E_TMP/logs/brimwell.log")"
command_words=$(words_in_order "$E2E_TMP/command.txt")
own_words=$(words_in_order "$E2E_TMP/gained.txt")
e2e_debug "screenshot: $own_words words in order, the command $command_words, of $(wc -w <"$E2E_TMP/screenshot.txt")"
[ "$own_words" -ge "$command_words" ] ||
  e2e_fail "the screenshot gave $own_words words in order, the command $command_words: $(cat "$E2E_TMP/gained.txt")"

e2e_pass
