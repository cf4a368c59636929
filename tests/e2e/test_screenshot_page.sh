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

# The screenshot history says what it captures ("captured a picture of WxH") and when it leaves its
# own copy back alone.
log="$E2E_TMP/logs/brimwell.log"
copies_back() { grep -c 'the copy back is not captured' "$log"; }
wait_for_capture() {
  e2e_wait_until 10 grep -q "captured a picture of $1\$" "$log" || e2e_fail "$2 was not captured"
}

# Clicks the card at INDEX, which puts its picture back on the clipboard (SIZE, as WxH) and closes
# the overlay; the history leaves that copy alone. Usage: copy_back INDEX SIZE WHAT
copy_back() {
  local before
  before=$(copies_back)
  e2e_click_screenshot_card "$1"
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "clicking card $1 did not close the overlay"
  e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard -t image/png 2>/dev/null | python3 '$tools/png_size.py')\" = $2 ]" ||
    e2e_fail "$3 did not come back to the clipboard (got '$(clipboard_picture_size)')"
  e2e_wait_until 5 sh -c "[ \$(grep -c 'the copy back is not captured' '$log') -gt $before ]" ||
    e2e_fail "the copy back of $3 was never looked at"
}

export QT_LOGGING_RULES="com.brimwell.app.Screenshots.debug=true"
e2e_start_on_new_note
# Capture runs from launch; what was on the clipboard or Desktop already is left alone.
e2e_open_page screenshots ctrl+alt+s

e2e_spawn xclip xclip -quiet -selection clipboard -t image/png -i "$E2E_TMP/copied.png"
wait_for_capture 640x400 "the copied picture"
# Written in place, the way a screenshot tool saves.
cat "$E2E_TMP/taken.png" >"$HOME/Desktop/Screenshot from today.png"
wait_for_capture 500x300 "the Desktop screenshot"

# Newest first: the Desktop file, then the copied picture.
copy_back 1 640x400 "the copied picture"
e2e_open_page screenshots ctrl+alt+s
copy_back 0 500x300 "the Desktop screenshot"

# The two copies back were not captured: the third card's place is empty, so a click there
# copies nothing and leaves the overlay on the page, where Escape brings back the notes page.
[ "$(grep -c 'captured a picture of' "$log")" -eq 2 ] || e2e_fail "a copy back was captured again: $(grep 'captured' "$log")"
e2e_open_page screenshots ctrl+alt+s
e2e_click_screenshot_card 2
notes=$(e2e_page_count notes)
xdotool key Escape
e2e_wait_for_page notes "$notes" || e2e_fail "a click on the third card's place closed the page"
[ "$(clipboard_picture_size)" = 500x300 ] || e2e_fail "the clipboard changed without a card"
e2e_pass
