#!/usr/bin/env bash
# A dialog opened from the panel gives the keyboard back to the panel when it closes, whichever
# way: after "Export…" or "Change…" on the settings page is cancelled with Escape, the settings
# page has the keyboard again (Escape brings the notes page back) and typed words go into the
# note, not into the window behind the panel.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_window_behind
e2e_start_on_new_note

# Usage: cancel_dialog TITLE KEYS...: opens the settings page, reaches the button with KEYS (Tab
# first, so that Shift+Tab goes round from the first control to the last), presses it, and
# cancels the dialog it opens with Escape.
cancel_dialog() {
  local title="$1"
  shift
  e2e_open_page settings ctrl+comma
  xdotool key --delay 60 "$@" space
  local dialog
  dialog=$(e2e_wait_for_window "$title" 10) || e2e_fail "the dialog '$title' did not open"
  e2e_wait_until 5 e2e_window_has_keyboard "$dialog" || e2e_fail "the dialog '$title' does not have the keyboard"
  xdotool key Escape
  e2e_wait_for_no_window "$title" 5 || e2e_fail "Escape did not cancel the dialog '$title'"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" ||
    e2e_fail "the panel did not get the keyboard back after '$title' (it is with $(e2e_active_window))"

  local notes behind_before
  notes=$(e2e_page_count notes)
  behind_before=$(e2e_keys_behind)
  xdotool key Escape
  e2e_wait_for_page notes "$notes" ||
    e2e_fail "Escape did not close the settings page after '$title' was cancelled"
  e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "Escape after '$title' hid the overlay"
  [ "$(e2e_keys_behind)" = "$behind_before" ] || e2e_fail "Escape after '$title' went to the window behind"
}

cancel_dialog 'Pick a folder to store the notes backup' Tab shift+Tab
cancel_dialog 'Select a folder where Brimwell should store its notes' Tab shift+Tab shift+Tab

# Typed words go into the note (stored as the draft), none of them to the window behind.
behind_before=$(e2e_keys_behind)
xdotool type --delay 30 "typed after the dialogs"
e2e_wait_until 5 grep -qF 'typed after the dialogs' "$(e2e_draft_file)" ||
  e2e_fail "the typed words did not reach the note: $(cat "$(e2e_draft_file)")"
[ "$(e2e_keys_behind)" = "$behind_before" ] || e2e_fail "typed keys went to the window behind"

e2e_pass
