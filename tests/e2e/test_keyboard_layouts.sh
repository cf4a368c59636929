#!/usr/bin/env bash
# Keyboard layouts, with keys pressed as a keyboard presses them: by key code, through XTEST, so
# the layout decides what they type. For each layout (us, de, fr, Dvorak, Russian, and us,ru on
# either group), the new-note shortcut Ctrl+Alt+N toggles the overlay, Ctrl+Return saves the note
# typed and Ctrl+/ opens the shortcuts page. A layout without Latin letters keeps them where a US
# keyboard (or the user's Latin layout) has N and /. Brimwell starts with only the Russian layout.
source "$(dirname "$0")/lib.sh"

e2e_require_tools setxkbmap xclip

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true;brimwell.shortcuts.page.debug=true;brimwell.draft.debug=true"
press="$(dirname "$BRIMWELL_BIN")/brimwell-press-keys"
[ -x "$press" ] || e2e_fail "brimwell-press-keys is not built"

# Key codes of the evdev keymap Xvfb uses.
ctrl=37 alt=64 shift=50 ret=36 esc=9
typed="24 25 26" # the top letter row's first three keys, whatever they type

e2e_setup
e2e_set_setting hasSeenWelcome true
setxkbmap -layout ru || e2e_fail "setxkbmap could not set the Russian layout"
e2e_start_on_new_note
log="$E2E_TMP/logs/brimwell.log"
count() { grep -c "$1" "$log"; }
# Waits until the log holds more lines matching $1 than $2.
more_than() { e2e_wait_until 5 sh -c "[ \$(grep -c '$1' '$log') -gt $2 ]"; }

# name | setxkbmap arguments | group | the key of N | the chord of Ctrl+/
rows=(
  "ru|-layout ru|0|57|$ctrl+61"
  "us|-layout us|0|57|$ctrl+61"
  "de|-layout de|0|57|$ctrl+$shift+16"
  "fr|-layout fr|0|57|$ctrl+$shift+60"
  "dvorak|-layout us -variant dvorak|0|46|$ctrl+34"
  "us,ru on us|-layout us,ru|0|57|$ctrl+61"
  "us,ru on ru|-layout us,ru|1|57|$ctrl+61"
)

for row in "${rows[@]}"; do
  IFS='|' read -r name layout group nKey slash <<<"$row"

  regrabs=$(count "keymap changed")
  # shellcheck disable=SC2086
  setxkbmap $layout || e2e_fail "setxkbmap $layout failed"
  [ "$group" -eq 0 ] || "$press" group "$group" || e2e_fail "$name: could not switch to group $group"
  more_than "keymap changed" "$regrabs" || e2e_fail "$name: the shortcuts were not grabbed again"

  # The global shortcut hides the panel and shows it again on a new note.
  presses=$(count "newNote pressed")
  "$press" "$ctrl+$alt+$nKey"
  more_than "newNote pressed" "$presses" || e2e_fail "$name: Ctrl+Alt+N did not reach its shortcut"
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "$name: Ctrl+Alt+N did not hide the overlay"
  "$press" "$ctrl+$alt+$nKey"
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "$name: Ctrl+Alt+N did not show the overlay"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "$name: the panel has no keyboard"

  saves=$(count "saved the draft")
  # shellcheck disable=SC2086
  "$press" $typed "$ctrl+$ret"
  more_than "saved the draft" "$saves" || e2e_fail "$name: Ctrl+Return did not save the note"

  pages=$(count "shortcuts page shown")
  "$press" "$slash"
  more_than "shortcuts page shown" "$pages" || e2e_fail "$name: Ctrl+/ did not open the shortcuts page"
  "$press" "$esc"
  e2e_log "$name: Ctrl+Alt+N, Ctrl+Return and Ctrl+/ work"
done

# The editor's own keys on a layout without Latin letters: Ctrl+A, Ctrl+C and Ctrl+V are the keys
# of Ф, С and М, where a US keyboard has A, C and V.
setxkbmap -layout ru || e2e_fail "setxkbmap could not set the Russian layout"
"$press" "$ctrl+$alt+57"
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "ru: Ctrl+Alt+N did not hide the overlay"
"$press" "$ctrl+$alt+57"
E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "ru: Ctrl+Alt+N did not show the overlay"
e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "ru: the panel has no keyboard"
# The editor may still hold the last note: select it all and erase it first.
# shellcheck disable=SC2086
"$press" "$ctrl+38" 22 $typed "$ctrl+38" "$ctrl+54"
e2e_wait_until 5 sh -c '[ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" = "йцу" ]' ||
  e2e_fail "ru: Ctrl+A, Ctrl+C did not copy the note's text: $(timeout 2 xclip -o -selection clipboard 2>&1)"
"$press" 115 "$ctrl+55"
e2e_wait_until 5 grep -qx "йцуйцу" "$(e2e_draft_file)" ||
  e2e_fail "ru: Ctrl+V did not paste: $(cat "$(e2e_draft_file)")"
e2e_log "ru: Ctrl+A, Ctrl+C and Ctrl+V work in the editor"
e2e_pass
