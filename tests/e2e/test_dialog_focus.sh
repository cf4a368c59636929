#!/usr/bin/env bash
# A dialog opened from the panel gives the keyboard back to the panel when it closes, whichever
# way: after "Export…" or "Change…" on the settings page is cancelled with Escape, the settings
# page has the keyboard again (Escape brings the notes page back) and typed words go into the
# note, not into the window behind the panel.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="com.brimwell.app.Overlay.debug=true"

e2e_setup
e2e_set_setting hasSeenWelcome true
# Another program's window under the panel: xev prints every key that reaches it.
e2e_spawn behind xev -name "Window behind" -geometry 600x400+100+100
behind=$(e2e_wait_for_window '^Window behind$' 10) || e2e_fail "the window behind did not map"
xdotool windowactivate --sync "$behind"
e2e_start_on_new_note
log="$E2E_TMP/logs/brimwell.log"
shown() { grep -c "page shown: $1" "$log"; }
keys_behind() { grep -c 'KeyPress event' "$E2E_TMP/logs/behind.log"; }

# Usage: cancel_dialog TITLE KEYS...: opens the settings page, reaches the button with KEYS (Tab
# first, so that Shift+Tab goes round from the first control to the last), presses it, and
# cancels the dialog it opens with Escape.
cancel_dialog() {
  local title="$1" before
  shift
  before=$(shown settings)
  xdotool key ctrl+comma
  e2e_wait_until 5 sh -c "[ \$(grep -c 'page shown: settings' '$log') -gt $before ]" ||
    e2e_fail "Ctrl+, did not open the settings page"
  xdotool key --delay 60 "$@" space
  local dialog
  dialog=$(e2e_wait_for_window "$title" 10) || e2e_fail "the dialog '$title' did not open"
  e2e_wait_until 5 e2e_window_has_keyboard "$dialog" || e2e_fail "the dialog '$title' does not have the keyboard"
  xdotool key Escape
  e2e_wait_for_no_window "$title" 5 || e2e_fail "Escape did not cancel the dialog '$title'"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" ||
    e2e_fail "the panel did not get the keyboard back after '$title' (it is with $(e2e_active_window))"

  local notes behind_before
  notes=$(shown notes)
  behind_before=$(keys_behind)
  xdotool key Escape
  e2e_wait_until 5 sh -c "[ \$(grep -c 'page shown: notes' '$log') -gt $notes ]" ||
    e2e_fail "Escape did not close the settings page after '$title' was cancelled"
  e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "Escape after '$title' hid the overlay"
  [ "$(keys_behind)" = "$behind_before" ] || e2e_fail "Escape after '$title' went to the window behind"
}

cancel_dialog 'Pick a folder to store the notes backup' Tab shift+Tab
cancel_dialog 'Select a folder where Brimwell should store its notes' Tab shift+Tab shift+Tab

# Typed words go into the note (stored as the draft), none of them to the window behind.
behind_before=$(keys_behind)
xdotool type --delay 30 "typed after the dialogs"
e2e_wait_until 5 grep -qF 'typed after the dialogs' "$(e2e_draft_file)" ||
  e2e_fail "the typed words did not reach the note: $(cat "$(e2e_draft_file)")"
[ "$(keys_behind)" = "$behind_before" ] || e2e_fail "typed keys went to the window behind"

e2e_pass
