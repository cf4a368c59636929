#!/usr/bin/env bash
# Resident memory of Brimwell with 100,000 notes of about 330 characters each: a private Xvfb, the
# panel shown on a new note, then the notes explorer opened with Ctrl+O. Prints the resident set
# after start-up, after the explorer has opened and made every note searchable, and after a note
# was typed and saved into the list (the first write after start: the writer takes its own copy of
# the list and encodes every note into the files), and once the panel is hidden (the memory that
# first write freed goes back to the system then, not while the panel is typed in).
#
#   bench/explorer_memory.sh [build/brimwell] [notes]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
count="${2:-100000}"
source "$here/../tests/e2e/lib.sh"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$BRIMWELL_PID/status"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
mkdir -p "$(e2e_support_dir)/Notes"
"$here/make_notes.py" "$count" "$(e2e_support_dir)/Notes/notes.json"
e2e_start_on_new_note
sleep 3
started=$(rss_kb)
xdotool key ctrl+o
sleep 5
opened=$(rss_kb)
xdotool key ctrl+n
sleep 1
xdotool type --delay 60 "a new note typed here"
sleep 4
saved=$(rss_kb)
e2e_hide_overlay
sleep 2
hidden=$(rss_kb)
notes_now=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$(e2e_support_dir)/Notes/notes.json")
echo "$count notes in $(stat -c %s "$(e2e_support_dir)/Notes/notes.json") bytes"
echo "resident after start: $((started / 1024)) MB, after opening the explorer: $((opened / 1024)) MB," \
  "after a note was saved: $((saved / 1024)) MB ($notes_now notes in the file)," \
  "after the panel was hidden: $((hidden / 1024)) MB"
e2e_pass
