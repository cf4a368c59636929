#!/usr/bin/env bash
# Only regular files are read: a FIFO in place of the settings file and of "notes.json", and a link
# to /dev/zero in place of "todos.json", are kept aside and Brimwell starts as with no files,
# answers a second launch and quits on SIGTERM. What it then writes is private to the user.
source "$(dirname "$0")/lib.sh"

e2e_setup
settings="$(e2e_settings_file)"
notes="$XDG_DATA_HOME/Brimwell/Notes/notes.json"
todos="$HOME/Documents/Brimwell/todos.json"
mkdir -p "$(dirname "$settings")" "$(dirname "$notes")" "$(dirname "$todos")"
mkfifo "$settings" "$notes"
ln -s /dev/zero "$todos"

e2e_start_brimwell
welcome=$(e2e_wait_for_window '^Welcome to Brimwell$' 10) || e2e_fail "Brimwell did not start past the special files"
for file in "$settings" "$notes"; do
  ls "$file".unreadable-* >/dev/null 2>&1 || e2e_fail "$(basename "$file") was not kept aside"
done
[ -p "$(ls -d "$notes".unreadable-* | head -n 1)" ] || e2e_fail "the kept notes FIFO is not the FIFO"
e2e_run_brimwell || e2e_fail "a second launch did not reach the running instance"

xdotool windowactivate --sync "$welcome" 2>/dev/null
xdotool key --window "$welcome" Return
panel=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the overlay did not open"
e2e_wait_until 5 e2e_window_has_keyboard "$panel" || e2e_fail "the panel does not have the keyboard"
xdotool type --delay 20 "private words"
xdotool key ctrl+Return
e2e_wait_until 10 grep -q "private words" "$notes" 2>/dev/null || e2e_fail "the note was not saved"
# The to-do list is read when its page is first shown.
xdotool key ctrl+alt+t
e2e_wait_until 10 sh -c "ls '$todos'.unreadable-*" || e2e_fail "todos.json was not kept aside"

mode() { stat -c %a "$1"; }
for file in "$notes" "$HOME/Documents/Brimwell/notes.json" "$settings"; do
  [ "$(mode "$file")" = 600 ] || e2e_fail "$file is $(mode "$file"), not 600"
done
# The folders above were made by this test; the one Brimwell made is private.
folder="$XDG_DATA_HOME/Brimwell/Notes/Attachments"
[ "$(mode "$folder")" = 700 ] || e2e_fail "$folder is $(mode "$folder"), not 700"

kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit on SIGTERM"
e2e_pass
