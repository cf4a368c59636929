#!/usr/bin/env bash
# "notes.json" and "todos.json" linked into a synced folder stay links: each save replaces the file
# the link leads to, in that folder, and the link itself is left as it is; a new file the sync tool
# puts there is merged. A relative link inside a folder that is itself a link is followed as the
# system follows it. A link into a drive that is not mounted stays a link: the notes wait in the
# mirror, and the next start after the drive is back writes them into the synced file.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
todos_file() { echo "$HOME/Documents/Brimwell/todos.json"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
sync="$HOME/Sync/brimwell"
mkdir -p "$sync" "$(dirname "$(notes_file)")" "$(dirname "$(todos_file)")"
printf '[{"id":"00000000-0000-4000-8000-000000000001","text":"synced note","createdAt":700000000,"pinned":false}]' >"$sync/notes.json"
printf '[]' >"$sync/todos.json"
ln -s "$sync/notes.json" "$(notes_file)"
ln -s ../../Sync/brimwell/todos.json "$(todos_file)"

e2e_start_on_new_note
xdotool type --delay 15 "typed over a link"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF '"text":"typed over a link"' "$sync/notes.json" || e2e_fail "the linked notes file was not written"
e2e_open_todo_input
xdotool type --delay 20 "task over a link"
xdotool key Return
e2e_wait_until 5 grep -qF '"text":"task over a link"' "$sync/todos.json" || e2e_fail "the linked to-do file was not written"

# The sync tool puts another computer's older file in place, in the synced folder: the link's
# target is watched too, and what it lacks is written back there moments later.
printf '[{"id":"00000000-0000-4000-8000-000000000001","text":"synced note","createdAt":700000000,"pinned":false},{"id":"00000000-0000-4000-8000-000000000002","text":"from the other computer","createdAt":700000100,"pinned":false}]' >"$sync/.notes.json.sync"
mv "$sync/.notes.json.sync" "$sync/notes.json"
e2e_wait_until 10 grep -qF '"text":"typed over a link"' "$sync/notes.json" ||
  e2e_fail "the note typed here was not written back into the synced file: $(cat "$sync/notes.json")"
grep -qF '"text":"from the other computer"' "$sync/notes.json" || e2e_fail "the other computer's note was lost"

[ -L "$(notes_file)" ] && [ "$(readlink "$(notes_file)")" = "$sync/notes.json" ] || e2e_fail "notes.json is no longer the link"
[ -L "$(todos_file)" ] && [ "$(readlink "$(todos_file)")" = ../../Sync/brimwell/todos.json ] || e2e_fail "todos.json is no longer the link"
grep -qF '"text":"synced note"' "$sync/notes.json" || e2e_fail "the synced note was lost"
[ -z "$(find "$HOME" -name '.*.tmp-*')" ] || e2e_fail "a temporary file was left behind"
e2e_quit_brimwell

# The notes folder is a link to a folder of the synced tree, and notes.json in it a relative link
# to "../shared.json": the system reads "$sync/shared.json", and that is the file written.
rm -rf "$(dirname "$(notes_file)")"
mkdir -p "$sync/notes-folder"
cp "$sync/notes.json" "$sync/shared.json"
ln -s "$sync/notes-folder" "$(dirname "$(notes_file)")"
ln -s ../shared.json "$sync/notes-folder/notes.json"
e2e_start_on_new_note
xdotool type --delay 15 "typed through a linked folder"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF '"text":"typed through a linked folder"' "$sync/shared.json" ||
  e2e_fail "the file the system reads through the linked folder was not written"
[ -e "$(e2e_support_dir)/shared.json" ] && e2e_fail "the note was written where the link's spelling leads"
[ -L "$sync/notes-folder/notes.json" ] || e2e_fail "the relative link is no longer a link"
e2e_quit_brimwell

# The synced folder's drive goes away: the link stays, the notes wait in the mirror.
mv "$sync" "$sync-unplugged"
e2e_start_on_new_note
xdotool type --delay 15 "typed while the drive is away"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF '"text":"typed while the drive is away"' "$HOME/Documents/Brimwell/notes.json" ||
  e2e_fail "the note typed while the drive was away is not in the mirror"
e2e_quit_brimwell
[ -L "$sync-unplugged/notes-folder/notes.json" ] && [ -L "$(dirname "$(notes_file)")" ] ||
  e2e_fail "a link was replaced while the drive was away"
[ -e "$sync" ] && e2e_fail "the drive's folder was made in its place"
ls "$(dirname "$(dirname "$(notes_file)")")" | grep -q 'unreadable' && e2e_fail "a link was kept aside as unreadable"
mv "$sync-unplugged" "$sync"
e2e_start_on_new_note
e2e_wait_until 10 grep -qF '"text":"typed while the drive is away"' "$sync/shared.json" ||
  e2e_fail "the note kept in the mirror was not written into the synced file once the drive was back"
grep -qF '"text":"typed through a linked folder"' "$sync/shared.json" || e2e_fail "a note of the synced file was lost"
e2e_pass
