#!/usr/bin/env bash
# Another process edits "notes.json" and "todos.json" while Brimwell runs (a sync tool renames a new
# file into place, a script writes in place): Brimwell's next save, or its watch of the folder when
# nothing is typed, merges their notes and tasks by id instead of writing its own list over them.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
todos_file() { echo "$HOME/Documents/Brimwell/todos.json"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
mkdir -p "$(dirname "$(notes_file)")" "$(dirname "$(todos_file)")"
first_version='[{"id":"00000000-0000-4000-8000-000000000001","text":"first note","createdAt":700000000,"pinned":false},{"id":"00000000-0000-4000-8000-000000000002","text":"second note","createdAt":700000001,"pinned":false}]'
printf '%s' "$first_version" >"$(notes_file)"
printf '[{"id":"00000000-0000-4000-8000-000000000011","text":"first task","isDone":false,"isChecked":false,"createdAt":700000000}]' >"$(todos_file)"

e2e_start_on_new_note
# The other process: a note added through a file renamed into place, then the first note edited in
# place, as a script would.
(
  sed 's/]$/,{"id":"00000000-0000-4000-8000-000000000003","text":"added by a sync tool","createdAt":700000100,"pinned":false}]/' \
    "$(notes_file)" >"$(notes_file).sync-tmp" && mv "$(notes_file).sync-tmp" "$(notes_file)"
  sleep 0.2
  sed -i 's/"text":"first note"/"text":"first note, edited by a script"/' "$(notes_file)"
) &
wait $!
xdotool type --delay 15 "typed in Brimwell"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF '"text":"typed in Brimwell"' "$(notes_file)" || e2e_fail "the note was not saved"
for text in "added by a sync tool" "first note, edited by a script" "second note"; do
  grep -qF "\"text\":\"$text\"" "$(notes_file)" || e2e_fail "\"$text\" was written over: $(cat "$(notes_file)")"
done
grep -qF '"text":"first note"' "$(notes_file)" && e2e_fail "the edit made outside was undone: $(cat "$(notes_file)")"

# With nothing typed, an older copy renamed into place (without the notes made since) gets them
# back moments later: the folder is watched.
printf '%s' "$first_version" >"$(notes_file).sync-tmp" && mv "$(notes_file).sync-tmp" "$(notes_file)"
e2e_wait_until 10 grep -qF '"text":"typed in Brimwell"' "$(notes_file)" ||
  e2e_fail "an older copy put in place was not merged: $(cat "$(notes_file)")"
for text in "added by a sync tool" "first note, edited by a script"; do
  grep -qF "\"text\":\"$text\"" "$(notes_file)" || e2e_fail "\"$text\" was lost to an older copy: $(cat "$(notes_file)")"
done

e2e_open_todo_input
xdotool type --delay 20 "task typed in Brimwell"
xdotool key Return
e2e_wait_until 5 grep -qF '"text":"task typed in Brimwell"' "$(todos_file)" || e2e_fail "the task was not stored"
(sed 's/]$/,{"id":"00000000-0000-4000-8000-000000000012","text":"task added outside","isDone":false,"isChecked":false,"createdAt":700000100}]/' \
  "$(todos_file)" >"$(todos_file).sync-tmp" && mv "$(todos_file).sync-tmp" "$(todos_file)") &
wait $!
xdotool type --delay 20 "second task typed"
xdotool key Return
e2e_wait_until 5 grep -qF '"text":"second task typed"' "$(todos_file)" || e2e_fail "the second task was not stored"
for text in "first task" "task typed in Brimwell" "task added outside"; do
  grep -qF "\"text\":\"$text\"" "$(todos_file)" || e2e_fail "\"$text\" was written over: $(cat "$(todos_file)")"
done
e2e_pass
