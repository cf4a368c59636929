#!/usr/bin/env bash
# With a long note list, words saved with Ctrl+Return, or committed 2 s after the last key, and the
# process killed (SIGKILL) as soon as the draft is stored, while the note may not be in
# "notes.json" yet: the next launch shows the words as a note, once.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
# The draft on disk, wherever this version keeps it.
draft_stored() { grep -qF "$1" "$(e2e_settings_file)" "$(e2e_draft_file)" 2>/dev/null; }
notes_with_text() { grep -oF "\"text\":\"$1\"" "$(notes_file)" 2>/dev/null | wc -l; }

e2e_setup
e2e_set_setting hasSeenWelcome true
mkdir -p "$(dirname "$(notes_file)")"
awk 'BEGIN {
  printf "["
  for (i = 1; i <= 50000; i++)
    printf "%s{\"id\":\"%08X-0000-4000-8000-%012X\",\"text\":\"Old note %d with a line of words to write\",\"createdAt\":%d,\"pinned\":false}",
      (i > 1 ? "," : ""), i, i, i, 700000000 + i
  printf "]"
}' >"$(notes_file)"

# Usage: kill_after WORDS HOW (save: Ctrl+Return; pause: the commit 2 s after the last key)
kill_after() {
  local words="$1" how="$2"
  e2e_start_on_new_note
  xdotool type --delay 15 "$words"
  [ "$how" = save ] && xdotool key ctrl+Return
  # Killed as soon as the settings name the note the words went into: the commit is made, and
  # with 50,000 notes the writer most likely still has it.
  e2e_wait_until 10 draft_stored "$words" || e2e_fail "the draft was never stored"
  e2e_wait_until 10 sh -c "grep -q '^editingNoteId=.' '$(e2e_settings_file)'" ||
    e2e_fail "the words were never committed into a note"
  kill -KILL "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "SIGKILL did not end Brimwell"
  e2e_debug "$words: in notes.json when killed: $(notes_with_text "$words")"

  # The next launch starts on a new note: the stored draft is committed first.
  e2e_start_on_new_note
  e2e_wait_until 20 sh -c "[ \"\$(grep -oF '\"text\":\"$words\"' '$(notes_file)' | wc -l)\" = 1 ]" ||
    e2e_fail "\"$words\" was not kept as one note (found $(notes_with_text "$words"))"
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "SIGTERM did not end Brimwell"
}

kill_after "saved and killed at once" save
kill_after "committed after a pause and killed" pause
[ "$(grep -o '"text":"Old note [0-9]*' "$(notes_file)" | wc -l)" = 50000 ] || e2e_fail "earlier notes were lost"
e2e_pass
