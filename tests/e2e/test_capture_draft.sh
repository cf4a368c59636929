#!/usr/bin/env bash
# The capture road: in the overlay opened at launch, a typed line with a hashtag becomes a note in
# notes.json and its mirror 2 s after the last keystroke; Ctrl+Return saves at once; Escape hides the
# panel and stores the draft; words stored but not yet committed when the process dies are kept as
# a note by the next launch.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
mirror_file() { echo "$HOME/Documents/Brimwell/notes.json"; }
holds() { [ -f "$1" ] && grep -qF -- "$2" "$1"; }
# Like e2e_wait_until, in milliseconds: wait_within MILLISECONDS COMMAND [ARGS...]
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_within() {
  local deadline=$(($(now_ms) + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -gt "$deadline" ] && return 1
    sleep 0.05
  done
}

e2e_setup
e2e_set_setting hasSeenWelcome true
# The launch opens the overlay on a new note with the keyboard in its editor. (Toggling it with
# Ctrl+Alt+N is covered by the global-shortcut scenarios.)
e2e_start_on_new_note

xdotool type --delay 30 "buy oat milk #errand"
# The time is what is checked here: a second after the last key, the note is not committed yet.
sleep 1.0
holds "$(notes_file)" "buy oat milk" && e2e_fail "the note was committed before 2 s had passed"
e2e_wait_until 5 grep -qF '"text":"buy oat milk #errand"' "$(notes_file)" || e2e_fail "notes.json lacks the note: $(cat "$(notes_file)" 2>&1)"
holds "$(notes_file)" '"tags":["errand"]' || e2e_fail "the note lacks its tag: $(cat "$(notes_file)")"
holds "$(mirror_file)" '"text":"buy oat milk #errand"' || e2e_fail "the mirror lacks the note"

# A new note saved with Ctrl+Return is in the file at once.
xdotool key ctrl+n
xdotool type --delay 30 "saved at once"
xdotool key ctrl+Return
# Well before the 2 s commit could have made it.
wait_within 1200 grep -qF '"text":"saved at once"' "$(notes_file)" || e2e_fail "Ctrl+Return did not save at once"

# Escape hides the panel and stores the draft, words added after the save included.
xdotool type --delay 30 " and kept"
xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the panel"
e2e_wait_until 2 grep -qF 'saved at once and kept' "$(e2e_draft_file)" ||
  e2e_fail "the draft was not stored: $(cat "$(e2e_draft_file)")"

# The process dies, normally before its commit; the next launch keeps the stored words in their note.
e2e_signal_brimwell KILL
e2e_wait_for_exit "$BRIMWELL_PID" 5 || e2e_fail "Brimwell did not stop"
e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay did not open after the restart"
e2e_wait_until 3 grep -qF '"text":"saved at once and kept"' "$(notes_file)" ||
  e2e_fail "the stored draft was lost: $(cat "$(notes_file)")"
[ "$(grep -o '"id"' "$(notes_file)" | wc -l)" -eq 2 ] || e2e_fail "expected two notes: $(cat "$(notes_file)")"

e2e_pass
