#!/usr/bin/env bash
# Where the compositor offers blur behind windows (KWin announces _KDE_NET_WM_BLUR_BEHIND_REGION on
# the root window), the panel asks for it over its glass: the region covers the glass inside the
# window's resize rim. Where none is offered, the panel asks for nothing and paints its glass
# nearly opaque instead.
source "$(dirname "$0")/lib.sh"

E2E_COMPOSITOR=1 e2e_setup
e2e_set_setting hasSeenWelcome true
# The blur is asked for as the panel is shown, before its editor takes the keyboard.
e2e_start_on_new_note
panel=$E2E_PANEL
xprop -id "$panel" _KDE_NET_WM_BLUR_BEHIND_REGION | grep -Eq 'not found|no such atom' ||
  e2e_fail "blur was asked for though none is offered: $(xprop -id "$panel" _KDE_NET_WM_BLUR_BEHIND_REGION)"

xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the panel"

# A compositor that blurs says so as KWin's blur effect does.
xprop -root -f _KDE_NET_WM_BLUR_BEHIND_REGION 32c -set _KDE_NET_WM_BLUR_BEHIND_REGION 0
xdotool key ctrl+alt+n
panel=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the panel did not come back"
e2e_wait_until 5 sh -c "xprop -id $panel _KDE_NET_WM_BLUR_BEHIND_REGION | grep -q '='" ||
  e2e_fail "no blur asked for: $(xprop -id "$panel" _KDE_NET_WM_BLUR_BEHIND_REGION)"

# The rectangles, x y width height each, together span the glass: 5 pixels inside the window.
read -r x y width height <<<"$(e2e_window_geometry "$panel")"
read -r left top right bottom <<<"$(xprop -id "$panel" _KDE_NET_WM_BLUR_BEHIND_REGION | sed 's/.*= //' | tr -d ' ' |
  awk -F, '{ l = 1e9; t = 1e9; r = 0; b = 0
             for (i = 1; i + 3 <= NF; i += 4) {
               if ($i < l) l = $i; if ($(i + 1) < t) t = $(i + 1)
               if ($i + $(i + 2) > r) r = $i + $(i + 2); if ($(i + 1) + $(i + 3) > b) b = $(i + 1) + $(i + 3) }
             print l, t, r, b }')"
near() { [ $(($1 - $2)) -le 1 ] && [ $(($2 - $1)) -le 1 ]; }
near "$left" 5 && near "$top" 5 && near "$right" $((width - 5)) && near "$bottom" $((height - 5)) ||
  e2e_fail "the blur spans $left,$top to $right,$bottom in a window of $width x $height"

e2e_pass
