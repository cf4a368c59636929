#!/usr/bin/env bash
# Once the welcome has been seen, launching Brimwell opens the overlay panel on its own: frameless,
# above other windows, on every workspace, out of the taskbar, in the top-right corner, with the
# keyboard in its editor. What is typed is stored as the draft when the panel is dismissed.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_brimwell

panel=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the overlay panel never mapped"

states=$(xprop -id "$panel" _NET_WM_STATE)
wanted="_NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER"
# Window managers without a sticky state (openbox) keep a window on every workspace through its
# desktop number alone.
xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_STICKY && wanted="$wanted _NET_WM_STATE_STICKY"
for state in $wanted; do
  grep -q "$state" <<<"$states" || e2e_fail "panel lacks $state: $states"
done
xprop -id "$panel" _NET_WM_DESKTOP | grep -q '= 4294967295' ||
  e2e_fail "panel is not on all workspaces: $(xprop -id "$panel" _NET_WM_DESKTOP)"

# Default frame of the glass on the area left by the tray: 540 wide, 24 from the right edge, 20
# below the top. The window holds a 5-pixel resize rim around the glass.
read -r x y width height <<<"$(e2e_window_geometry "$panel")"
rim=5
x=$((x + rim)) y=$((y + rim)) width=$((width - 2 * rim)) height=$((height - 2 * rim))
[ "$width" -eq 540 ] || e2e_fail "glass width $width, expected 540"
[ $((x + width)) -eq $((1440 - 24)) ] || e2e_fail "glass right edge at $((x + width)), expected 1416"
[ "$y" -eq 20 ] || e2e_fail "glass top at $y, expected 20"

e2e_wait_until 5 sh -c "[ \"\$(printf '0x%x' \$(( $(e2e_active_window) )))\" = \"$(printf '0x%x' "$panel")\" ]" ||
  e2e_fail "the panel does not have the keyboard (active: $(e2e_active_window), panel: $(printf '0x%x' "$panel"))"

e2e_wait_for_focus 'EditorTextView "Note"' || e2e_fail "the editor does not have the keyboard: $(e2e_focused)"
xdotool type --delay 20 "never lose a word"
xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the panel"
e2e_wait_until 5 grep -q 'never lose a word' "$(e2e_draft_file)" ||
  e2e_fail "the draft was not stored: $(cat "$(e2e_draft_file)")"
grep -qF "overlay.frame=\"{{$x, $y}, {$width, $height}}\"" "$(e2e_settings_file)" ||
  e2e_fail "the glass frame was not stored on hide: $(grep overlay.frame "$(e2e_settings_file)")"

e2e_pass
