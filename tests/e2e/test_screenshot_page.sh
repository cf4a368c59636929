#!/usr/bin/env bash
# With screenshot history on, a picture copied by another program (xclip -t image/png) and a
# screenshot file written to the Desktop both show up on the screenshots page (Ctrl+Alt+S);
# clicking a card puts that picture back on the clipboard and closes the overlay, and the copy
# back is not captured again.
source "$(dirname "$0")/lib.sh"
tools="$(dirname "$0")/tools"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
python3 "$tools/make_png.py" 640 400 3366cc "$E2E_TMP/copied.png"
python3 "$tools/make_png.py" 500 300 cc6633 "$E2E_TMP/taken.png"

clipboard_picture_size() {
  timeout 5 xclip -o -selection clipboard -t image/png 2>/dev/null | python3 "$tools/png_size.py"
}

# Clicks the card at position INDEX of the grid (two columns) on the shown panel.
click_card() {
  local index="$1" x y w h cardWidth column row
  read -r x y w h < <(e2e_window_geometry "$E2E_PANEL")
  cardWidth=$(((w - 48 - 12) / 2))
  column=$((index % 2))
  row=$((index / 2))
  # Drag strip, header and divider, then the grid's top margin; a card is about 150 high.
  xdotool mousemove $((x + 24 + column * (cardWidth + 12) + cardWidth / 2)) $((y + 140 + row * 162 + 60))
  sleep 0.2
  xdotool click 1
}

e2e_start_on_new_note
sleep 0.3
xdotool key ctrl+alt+s
# Showing the page starts capture; what is on the clipboard or Desktop already is left alone.
sleep 1.0

e2e_spawn xclip xclip -quiet -selection clipboard -t image/png -i "$E2E_TMP/copied.png"
sleep 1.5
# Written in place, the way a screenshot tool saves.
cat "$E2E_TMP/taken.png" >"$HOME/Desktop/Screenshot from today.png"
sleep 2.0

# Newest first: the Desktop file, then the copied picture.
click_card 1
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "clicking a card did not close the overlay"
e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard -t image/png 2>/dev/null | python3 '$tools/png_size.py')\" = 640x400 ]" ||
  e2e_fail "the copied picture did not come back to the clipboard (got '$(clipboard_picture_size)')"

xdotool key ctrl+alt+s
E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the screenshots page did not open again"
sleep 1.2
click_card 0
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "clicking the first card did not close the overlay"
e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard -t image/png 2>/dev/null | python3 '$tools/png_size.py')\" = 500x300 ]" ||
  e2e_fail "the Desktop screenshot did not come back to the clipboard (got '$(clipboard_picture_size)')"

# The two copies back were not captured: the third card's place is empty, so a click there
# copies nothing and leaves the overlay open.
xdotool key ctrl+alt+s
E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the screenshots page did not open a third time"
sleep 1.2
click_card 2
sleep 0.8
e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "a third card was there: a copy back was captured again"
[ "$(clipboard_picture_size)" = 500x300 ] || e2e_fail "the clipboard changed without a card"
e2e_pass
