#!/usr/bin/env bash
# With 100,000 notes in "notes.json", the panel opens at launch while the notes are still read:
# typing goes into a note at once, and the recent list fills in once the read is done (Ctrl+Down
# twice selects the newest note from the file, under the one just typed, and Ctrl+Backspace bins
# it). Nothing of the file is lost.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
count=100000
# Whether the note with text "Old note N" (and a line after it) is in the recycle bin.
old_note_binned() { grep -o "{[^{}]*\"text\":\"Old note $1\\\\n[^{}]*}" "$(notes_file)" | grep -q deletedAt; }

e2e_setup
e2e_set_setting hasSeenWelcome true
mkdir -p "$(dirname "$(notes_file)")"
awk -v count="$count" 'BEGIN {
  printf "["
  for (i = 1; i <= count; i++) {
    printf "%s{\"id\":\"%08X-0000-4000-8000-%012X\",\"text\":\"Old note %d\\nwith a second line of words to read\",\"createdAt\":%d,\"pinned\":false,\"tags\":[]}",
      (i > 1 ? "," : ""), i, i, i, 700000000 + i * 60
  }
  printf "]"
}' >"$(notes_file)"

e2e_start_on_new_note
xdotool type --delay 30 "typed at once"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF '"text":"typed at once"' "$(notes_file)" || e2e_fail "the typed note was not saved"
ids=$(grep -o '"id":' "$(notes_file)" | wc -l)
[ "$ids" -eq $((count + 1)) ] || e2e_fail "notes.json holds $ids notes, not $((count + 1))"

xdotool key ctrl+n ctrl+Down ctrl+Down ctrl+BackSpace
e2e_wait_until 10 old_note_binned "$count" ||
  e2e_fail "the newest note from the file was not in the recent list to be binned"
grep -o '{[^{}]*"text":"typed at once"[^{}]*}' "$(notes_file)" | grep -q deletedAt &&
  e2e_fail "the typed note was binned instead"
old_note_binned $((count - 1)) && e2e_fail "an older note was binned too"
e2e_pass
