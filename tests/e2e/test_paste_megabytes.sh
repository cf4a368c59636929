#!/usr/bin/env bash
# A log of about 1.5 MB pasted from another program goes into the note whole: the draft holds all of
# it as soon as it goes in, hiding the panel while the editor still takes it in loses nothing, the
# note committed in the background is the typed words and the whole text, character for character,
# words typed after it at the next show follow it, and the note survives SIGTERM.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xclip xdotool python3

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

log="$E2E_TMP/log.txt"
# Numbered lines, some long, some with letters outside Latin-1 and outside the basic plane, so
# that a piece lost, doubled or cut inside a character shows.
python3 - "$log" <<'PY'
import sys
lines = []
size = 0
n = 0
while size < 1_500_000:
    n += 1
    if n % 97 == 0:
        line = f"{n:06d} " + "long-" * 400
    elif n % 13 == 0:
        line = f"{n:06d} Größe naïve 東京 😀 #tag{n % 5} end"
    else:
        line = f"{n:06d} worker[{n % 8}] request served in {n % 1000} ms, status 200"
    lines.append(line)
    size += len(line.encode()) + 1
open(sys.argv[1], "w", encoding="utf-8").write("\n".join(lines) + "\nLAST LINE OF THE LOG")
PY
e2e_spawn xclip xclip -quiet -selection clipboard -i "$log"
e2e_wait_until 10 sh -c "timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q UTF8_STRING" ||
  e2e_fail "xclip did not take the clipboard"

xdotool type --delay 15 "typed before the paste "
xdotool key ctrl+v
# The draft holds the whole text once it goes in, while the editor may still be taking it in; the
# panel is hidden right then.
e2e_wait_until 20 grep -qF 'LAST LINE OF THE LOG' "$(e2e_draft_file)" ||
  e2e_fail "the draft never held the pasted text's end: $(stat -c %s "$(e2e_draft_file)" 2>&1)"
e2e_hide_overlay

# note_is EXPECTED_FILE: the one note of notes.json is the text of the file, exactly.
note_is() {
  python3 - "$(notes_file)" "$1" <<'PY'
import json, sys
notes = json.load(open(sys.argv[1], encoding="utf-8"))
notes = notes["notes"] if isinstance(notes, dict) else notes
expected = open(sys.argv[2], encoding="utf-8").read()
texts = [n["text"] for n in notes]
sys.exit(0 if texts == [expected] else 1)
PY
}
expected="$E2E_TMP/expected.txt"
{ printf 'typed before the paste '; cat "$log"; } >"$expected"
e2e_wait_until 15 note_is "$expected" ||
  e2e_fail "the committed note is not the typed words and the whole paste ($(wc -c <"$(notes_file)" 2>&1) bytes in notes.json)"

# At the next show the note is in the editor, and typing follows it.
focused=$(e2e_focus_count)
xdotool key ctrl+alt+n
E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "Ctrl+Alt+N did not show the overlay"
e2e_wait_for_focus_after "$focused" 'EditorTextView "Note"' || e2e_fail "the editor did not take the keyboard"
xdotool key ctrl+End
xdotool type --delay 15 " and after"
printf ' and after' >>"$expected"
e2e_wait_until 15 note_is "$expected" || e2e_fail "the words typed after the paste did not reach the note"

kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 5 || e2e_fail "SIGTERM did not end Brimwell within 5 s"
note_is "$expected" || e2e_fail "the note changed on the way out"
e2e_pass
