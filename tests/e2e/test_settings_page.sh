#!/usr/bin/env bash
# The settings page from the keyboard: a note binned with Ctrl+Backspace comes back with "Restore
# All"; "Change…" moves the notes into the "BrimwellNotes" folder picked in the folder dialog, which
# opens above the overlay and gives the keyboard back to the button, and the new place is stored
# under "notesStoragePath".
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
# The sign-in state says once, when the first settings page makes it, that there is no backend.
no_backend_logs() { grep -c 'Cannot check session - Supabase client not initialized' "$E2E_TMP/logs/brimwell.log"; }
# The folder dialog's field for the folder's name, as the focus log names it.
DIALOG_FIELD='^QLineEdit ""$'
# The one note's record in a notes file (the file holds one note here).
note_is_binned() { grep -qF '"deletedAt"' "$1"; }
note_is_live() { grep -qF '"text":"a thought worth keeping"' "$1" && ! grep -qF '"deletedAt"' "$1"; }
# Opens the settings page with Ctrl+, and waits until it has the keyboard.
open_settings() {
  local focused
  focused=$(e2e_focus_count)
  e2e_open_page settings ctrl+comma
  e2e_wait_for_focus_after "$focused" '^SettingsOverlayView ' || e2e_fail "the settings page did not take the keyboard"
}
# Presses KEY and waits until it moved the keyboard to CONTROL ('Class "name"').
press_for_focus() {
  local focused
  focused=$(e2e_focus_count)
  xdotool key "$1"
  e2e_wait_for_focus_after "$focused" "^$2\$" || e2e_fail "$1 went to $(e2e_focused), not to $2"
}
# Escape on the settings page brings back the notes page.
back_to_notes() {
  local notes
  notes=$(e2e_page_count notes)
  xdotool key Escape
  e2e_wait_for_page notes "$notes" || e2e_fail "Escape did not bring back the notes page"
}

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

xdotool type --delay 30 "a thought worth keeping"
xdotool key ctrl+Return
e2e_wait_until 3 grep -qF '"text":"a thought worth keeping"' "$(notes_file)" || e2e_fail "the note was not saved"

# Select it in the recent notes and bin it.
xdotool key ctrl+n ctrl+Down ctrl+BackSpace
e2e_wait_until 3 note_is_binned "$(notes_file)" || e2e_fail "Ctrl+Backspace did not bin the note: $(cat "$(notes_file)")"

[ "$(no_backend_logs)" = 0 ] || e2e_fail "the sign-in state was made before the settings page"

# The settings page takes the keyboard at once: Tab walks its controls in order (Sound & Haptics,
# the three appearance segments, the opacity slider, Reset, Show toolbar hints, Restore All).
open_settings
for control in 'QCheckBox "Sound && Haptics"' 'QPushButton "System"' 'QPushButton "Light"' \
  'QPushButton "Dark"' 'QSlider "Glass Opacity"' 'QPushButton "Reset"' 'QCheckBox "Show toolbar hints"' \
  'QPushButton "Restore All"'; do
  press_for_focus Tab "$control"
done
xdotool key space
e2e_wait_until 3 note_is_live "$(notes_file)" || e2e_fail "Restore All did not bring the note back: $(cat "$(notes_file)")"

# "Change…" is the one before the last control of the page ("Export…"): back from the first one.
picked="$HOME/Synced notes"
mkdir -p "$picked"
back_to_notes
open_settings
press_for_focus Tab 'QCheckBox "Sound && Haptics"'
press_for_focus shift+Tab 'QPushButton "Export…"'
press_for_focus shift+Tab 'QPushButton "Change…"'
focused=$(e2e_focus_count)
xdotool key space
dialog=$(e2e_wait_for_window 'Select a folder where Brimwell should store its notes' 10) ||
  e2e_fail "the folder dialog did not open"
# The dialog stays above the overlay: the window manager holds it as the panel's transient.
transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
[ -n "$transient" ] && [ "$((transient))" -ne 0 ] || e2e_fail "the folder dialog is not transient for the overlay"
e2e_wait_until 5 e2e_window_has_keyboard "$dialog" || e2e_fail "the folder dialog does not have the keyboard"
e2e_wait_for_focus_after "$focused" "$DIALOG_FIELD" || e2e_fail "the dialog's name field does not have the keyboard: $(e2e_focused)"
xdotool type --delay 20 "$picked"
focused=$(e2e_focus_count)
xdotool key Return
e2e_wait_for_no_window 'Select a folder where Brimwell should store its notes' 5 || e2e_fail "the dialog stayed open"
# The keyboard is back on the button, and Tab goes on from there.
e2e_wait_for_focus_after "$focused" '^QPushButton "Change…"$' || e2e_fail "the keyboard is not back on Change…: $(e2e_focused)"
focused=$(e2e_focus_count)
xdotool key Tab
e2e_wait_for_focus_after "$focused" '^QPushButton "Export…"$' || e2e_fail "Tab went nowhere after Change…: $(e2e_focused)"

moved="$picked/BrimwellNotes"
e2e_wait_until 5 note_is_live "$moved/notes.json" || e2e_fail "the notes did not move to $moved: $(ls -la "$picked" 2>&1)"
[ -d "$moved/Attachments" ] || e2e_fail "the new folder lacks Attachments"
e2e_wait_until 5 sh -c "grep -qF 'notesStoragePath=$moved' '$(e2e_settings_file)'" ||
  e2e_fail "notesStoragePath was not stored: $(grep notesStoragePath "$(e2e_settings_file)")"
# The old folder keeps its copy.
note_is_live "$(notes_file)" || e2e_fail "the old notes file changed"

[ "$(no_backend_logs)" = 1 ] || e2e_fail "the sign-in state was not made once by the settings pages"

# The overlay is still there, on the settings page; Escape goes back to the notes.
e2e_wait_for_window '^Brimwell$' 2 >/dev/null || e2e_fail "the overlay went away"
back_to_notes
e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "Escape on the settings page hid the overlay"

e2e_pass
