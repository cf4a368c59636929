#!/usr/bin/env bash
# Notes saved while the notes folder cannot be written go to the mirror under Documents, and the
# next start that finds the folder writable again shows them and writes them there: a folder made
# read-only (chmod 500) before the start and while Brimwell runs, and a read-only mount.
source "$(dirname "$0")/lib.sh"

notes_dir() { echo "$(e2e_support_dir)/Notes"; }
notes_file() { echo "$(notes_dir)/notes.json"; }
mirror_file() { echo "$HOME/Documents/Brimwell/notes.json"; }

# Types a note, saves it with Ctrl+Return and waits until FILE holds it.
save_note() {
  xdotool type --delay 15 "$1"
  xdotool key ctrl+Return
  e2e_wait_until 10 grep -qF "\"text\":\"$1\"" "$2" || e2e_fail "\"$1\" never reached $2"
}

e2e_setup_unwritable

# Usage: unwritable_then_back HOW WHEN; HOW: chmod or mount; WHEN: start or running.
unwritable_then_back() {
  local how="$1" when="$2"
  local before="written before $how $when" during="saved while unwritable $how $when"
  rm -rf "$(e2e_support_dir)" "$HOME/Documents/Brimwell"
  e2e_start_on_new_note
  save_note "$before" "$(notes_file)"
  [ "$when" = running ] || e2e_quit_brimwell
  if [ "$how" = chmod ]; then
    chmod 500 "$(notes_dir)"
  else
    mount --bind "$(notes_dir)" "$(notes_dir)" && E2E_MOUNTED="$(notes_dir)" &&
      mount -o remount,ro,bind "$(notes_dir)" || { e2e_log "SKIP: cannot mount here"; return 0; }
  fi
  if [ "$when" = start ]; then
    e2e_start_on_new_note
  else
    xdotool key ctrl+n
  fi
  save_note "$during" "$(mirror_file)"
  e2e_quit_brimwell
  grep -qF "$during" "$(notes_file)" && e2e_fail "the read-only folder was written"

  if [ "$how" = chmod ]; then chmod 700 "$(notes_dir)"; else umount "$E2E_MOUNTED" && E2E_MOUNTED=""; fi
  e2e_start_on_new_note
  save_note "after $how $when" "$(notes_file)"
  for text in "$before" "$during"; do
    grep -qF "\"text\":\"$text\"" "$(notes_file)" || e2e_fail "\"$text\" is not in the notes: $(cat "$(notes_file)")"
  done
  ls "$HOME/Documents/Brimwell/" | grep -q kept && e2e_fail "the mirror was kept aside: $(ls "$HOME/Documents/Brimwell/")"
  e2e_quit_brimwell
}

unwritable_then_back chmod start
unwritable_then_back chmod running
[ "$(id -u)" = 0 ] && unwritable_then_back mount start
e2e_pass
