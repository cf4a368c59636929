#!/usr/bin/env bash
# Quitting from the tray: a click on Brimwell's tray icon opens its menu, which stays open while a
# draft commits by itself; "Quit Brimwell" ends the process with exit code 0 after committing the
# words typed a moment before into notes.json (and its mirror), storing the draft, and removing
# "instance.lock".
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
mirror_file() { echo "$HOME/Documents/Brimwell/notes.json"; }
note_count() { grep -o '"id"' "$(notes_file)" 2>/dev/null | wc -l; }

# Brimwell's open popup menu: a mapped window of Brimwell's that bypasses the window manager and is
# not the tray icon.
open_menu() {
  local id icon
  icon="$(e2e_tray_icon)"
  for id in $(xdotool search --onlyvisible --class Brimwell 2>/dev/null); do
    [ -n "$icon" ] && [ "$((id))" -eq "$((icon))" ] && continue
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
      e2e_window_is_viewable "$id"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Clicks the tray icon until its menu is open (a click that lands while the icon is still being
# embedded goes nowhere); prints the menu's window id.
open_tray_menu() {
  local icon attempt
  icon="$(e2e_tray_icon)"
  xdotool mousemove --window "$icon" 8 8
  for attempt in 1 2 3; do
    open_menu >/dev/null && break
    xdotool click 1
    e2e_wait_until 5 open_menu && break
  done
  open_menu
}

# "Quit Brimwell" is the menu's last item: click inside its bottom edge.
choose_quit() {
  local mx my width height
  read -r mx my width height <<<"$(e2e_window_geometry "$1")"
  xdotool mousemove $((mx + width / 2)) $((my + height - 8)) click 1
}

start_on_a_new_note() {
  e2e_start_on_new_note
  e2e_wait_until 10 e2e_tray_icon_is_viewable || e2e_fail "Brimwell's icon never appeared in the tray"
  e2e_wait_until 5 test -s "$(e2e_lock_file)" || e2e_fail "no instance.lock"
  [ "$(cat "$(e2e_lock_file)")" = "$BRIMWELL_PID" ] ||
    e2e_fail "instance.lock holds '$(cat "$(e2e_lock_file)")', not $BRIMWELL_PID"
}

quit_ended_cleanly() {
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell is still running after Quit"
  wait "$BRIMWELL_PID"
  local status=$?
  [ "$status" -eq 0 ] || e2e_fail "Brimwell exited with $status"
  [ -e "$(e2e_lock_file)" ] && e2e_fail "instance.lock is left after quitting"
  return 0
}

e2e_setup
e2e_set_setting hasSeenWelcome true

# The menu opened right after typing stays open while the draft commits 2 s later.
start_on_a_new_note
xdotool type --delay 10 "first #one"
menu=$(open_tray_menu) || e2e_fail "a click on the tray icon did not open the menu"
grep -qF 'first #one' "$(notes_file)" 2>/dev/null &&
  e2e_log "note: the draft had committed by itself before the menu opened"
e2e_wait_until 5 grep -qF '"text":"first #one"' "$(notes_file)" ||
  e2e_fail "the draft did not commit: $(cat "$(notes_file)" 2>&1)"
[ "$(open_menu)" = "$menu" ] || e2e_fail "the menu closed or changed when the note list changed"
choose_quit "$menu"
quit_ended_cleanly
[ "$(note_count)" -eq 1 ] || e2e_fail "expected one note: $(cat "$(notes_file)")"

# Quit chosen right after typing, normally before the 2 s commit: the words are committed on the way out.
start_on_a_new_note
xdotool type --delay 20 "typed right before quitting #last"
menu=$(open_tray_menu) || e2e_fail "a click on the tray icon did not open the menu"
grep -qF 'typed right before quitting' "$(notes_file)" &&
  e2e_log "note: the draft had committed by itself before Quit was chosen"
choose_quit "$menu"
quit_ended_cleanly

grep -qF '"text":"typed right before quitting #last"' "$(notes_file)" ||
  e2e_fail "the draft was not committed: $(cat "$(notes_file)" 2>&1)"
grep -qF '"tags":["last"]' "$(notes_file)" || e2e_fail "the note lacks its tag: $(cat "$(notes_file)")"
[ "$(note_count)" -eq 2 ] || e2e_fail "expected two notes: $(cat "$(notes_file)")"
cmp -s "$(notes_file)" "$(mirror_file)" || e2e_fail "the mirror differs from notes.json"
grep -qF 'typed right before quitting #last' "$(e2e_draft_file)" ||
  e2e_fail "the draft was not stored: $(cat "$(e2e_draft_file)")"

e2e_pass
