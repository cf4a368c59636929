#!/usr/bin/env bash
# Every page opened by its shortcut takes Escape at once, before and after a click inside it,
# whatever the overlay showed before (hidden, the notes page, another page, the notes page while
# another program had the keyboard) and wherever the pointer is: Escape closes the clipboard and
# to-do pages (the overlay hides) and brings the screenshots, settings and shortcuts pages back to
# the notes page. (test_page_arrows: the arrows and the voice page.)
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
e2e_start_window_behind 300x200+0+600
e2e_start_on_new_note

# Two copies for the clipboard page's rows.
for words in "first copied words" "second copied words"; do
  printf '%s' "$words" >"$E2E_TMP/copy.txt"
  e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy.txt"
  e2e_wait_until 5 grep -q "$words" "$(e2e_support_dir)/clipboard.json" ||
    e2e_fail "the copy of '$words' was not captured"
done

# Where the panel shows: every show places it on the frame it had.
read -r px py pw ph < <(e2e_window_geometry "$E2E_PANEL")

xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the overlay"

# Opens PAGE with its shortcut on the overlay as it is. Usage: open_page PAGE
open_page() {
  case "$1" in
  notes) e2e_open_page notes ctrl+alt+n ;;
  clipboardHistory) e2e_open_page clipboardHistory ctrl+alt+c ;;
  todo) e2e_open_page todo ctrl+alt+t ;;
  screenshots) e2e_open_page screenshots ctrl+alt+s ;;
  settings) e2e_open_page settings ctrl+comma ;;
  shortcuts) e2e_open_page shortcuts ctrl+slash ;;
  esac
}

# Brings the overlay to STATE: hidden; shown on the page of that name; or "elsewhere", shown on
# the notes page while another program's window has the keyboard.
reach() {
  e2e_hide_overlay
  [ "$1" = hidden ] && return 0
  open_page notes
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel has no keyboard ($1)"
  case "$1" in
  notes) ;;
  elsewhere)
    xdotool windowactivate --sync "$E2E_BEHIND"
    e2e_wait_until 5 e2e_window_has_keyboard "$E2E_BEHIND" || e2e_fail "the window behind did not get the keyboard"
    ;;
  *) open_page "$1" ;;
  esac
}

# Puts the pointer over the middle of the panel's place, or away from it.
point() {
  if [ "$1" = over ]; then
    xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
  else
    xdotool mousemove 5 5
  fi
}

# Opens PAGE from STATE with the pointer over the panel's place or away from it (POINTER), or
# clicks inside the page once it is open (POINTER "click"), and checks what Escape does: OUTCOME
# hides (the overlay) or notes (back to the notes page). Escape never reaches the window behind.
# Usage: check PAGE STATE POINTER OUTCOME
check() {
  local page="$1" pointer="$3" outcome="$4"
  state="$page from $2, pointer $pointer"
  e2e_debug "$state"
  reach "$2"
  [ "$pointer" = click ] || point "$pointer"
  open_page "$page"
  [ "$pointer" = click ] && e2e_click_page_heading
  local notes behind_before
  notes=$(e2e_page_count notes)
  behind_before=$(e2e_keys_behind)
  xdotool key Escape
  case "$outcome" in
  hides)
    e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not close the $page page ($state)"
    ;;
  notes)
    e2e_wait_for_page notes "$notes" || e2e_fail "Escape did not bring the $page page back to notes ($state)"
    e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "Escape on the $page page hid the overlay ($state)"
    ;;
  esac
  [ "$(e2e_keys_behind)" = "$behind_before" ] || e2e_fail "Escape on the $page page went to the window behind ($state)"
}

# The pages with a global shortcut, opened over every state; the pointer only matters where the
# panel appears under it.
for page in clipboardHistory screenshots todo; do
  outcome=hides
  [ "$page" = screenshots ] && outcome=notes
  other=todo
  [ "$page" = todo ] && other=clipboardHistory
  for pointer in away over click; do
    check "$page" hidden "$pointer" "$outcome"
  done
  for from in notes "$other" elsewhere; do
    for pointer in away click; do
      check "$page" "$from" "$pointer" "$outcome"
    done
  done
done
# The settings and shortcuts pages are opened from the panel's own keys.
for page in settings shortcuts; do
  for pointer in away over click; do
    check "$page" notes "$pointer" notes
  done
  for pointer in away click; do
    check "$page" todo "$pointer" notes
  done
done
e2e_pass
