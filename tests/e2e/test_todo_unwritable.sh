#!/usr/bin/env bash
# A task added while "~/Documents/Brimwell" cannot be written (chmod 500), or while Documents itself
# is read-only, is kept in Brimwell's data folder when Brimwell quits, and comes back at the next
# start; once "todos.json" can be written again it holds every task.
source "$(dirname "$0")/lib.sh"

todos_file() { echo "$HOME/Documents/Brimwell/todos.json"; }
fallback_file() { echo "$(e2e_support_dir)/todos.json"; }

add_task() {
  xdotool type --delay 20 "$1"
  xdotool key Return
}

e2e_setup_unwritable

# Usage: unwritable_then_back HOW; HOW: chmod (the to-do folder) or mount (Documents, read-only).
unwritable_then_back() {
  local how="$1" task="added while unwritable ($1)"
  rm -rf "$HOME/Documents/Brimwell" "$(fallback_file)"
  if [ "$how" = chmod ]; then
    mkdir -p "$HOME/Documents/Brimwell"
    printf '[{"id":"00000000-0000-4000-8000-000000000001","text":"stored before","isDone":false,"isChecked":false,"createdAt":700000000}]' >"$(todos_file)"
    chmod 500 "$HOME/Documents/Brimwell"
  else
    mount --bind "$HOME/Documents" "$HOME/Documents" && E2E_MOUNTED="$HOME/Documents" &&
      mount -o remount,ro,bind "$HOME/Documents" || { e2e_log "SKIP: cannot mount here"; return 0; }
  fi
  e2e_start_on_new_note
  e2e_open_todo_input
  add_task "$task"
  e2e_wait_until 10 grep -qF "\"text\":\"$task\"" "$(fallback_file)" || e2e_fail "$how: the task was not kept anywhere"
  e2e_quit_brimwell
  grep -qF "$task" "$(todos_file)" 2>/dev/null && e2e_fail "$how: the unwritable folder was written"

  if [ "$how" = chmod ]; then chmod 700 "$HOME/Documents/Brimwell"; else umount "$E2E_MOUNTED" && E2E_MOUNTED=""; fi
  e2e_start_on_new_note
  e2e_open_todo_input
  add_task "added once writable ($how)"
  e2e_wait_until 10 grep -qF "\"text\":\"added once writable ($how)\"" "$(todos_file)" ||
    e2e_fail "$how: todos.json was not written once writable"
  grep -qF "\"text\":\"$task\"" "$(todos_file)" || e2e_fail "$how: the task kept meanwhile did not come back: $(cat "$(todos_file)")"
  [ "$how" = chmod ] && ! grep -qF '"text":"stored before"' "$(todos_file)" && e2e_fail "$how: an earlier task was lost"
  [ -e "$(fallback_file)" ] && e2e_fail "$how: the copy in the data folder was not removed"
  e2e_quit_brimwell
}

unwritable_then_back chmod
[ "$(id -u)" = 0 ] && unwritable_then_back mount
e2e_pass
