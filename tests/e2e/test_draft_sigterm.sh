#!/usr/bin/env bash
# Words typed just before SIGTERM, with neither the 0.5 s draft store nor the 2 s commit due yet,
# are on disk when the process has gone: the settings and the notes are written on threads of their
# own, and quitting waits for both. The next launch shows them as a note.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

xdotool type --delay 15 "typed right before the end"
# The keys have reached the editor, well within the 0.5 s store.
e2e_sync_note_keys
kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "SIGTERM did not end Brimwell"
grep -qF 'typed right before the end' "$(e2e_draft_file)" "$(notes_file)" 2>/dev/null ||
  e2e_fail "the words were lost: $(cat "$(e2e_draft_file)" "$(notes_file)" 2>&1)"

e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay did not open after the restart"
e2e_wait_until 5 grep -qF '"text":"typed right before the end"' "$(notes_file)" ||
  e2e_fail "the next launch did not keep the words as a note: $(cat "$(notes_file)" 2>&1)"
e2e_pass
