#!/usr/bin/env bash
# With screenshot history switched on before launch, screenshots that Linux tools save are
# captured while the screenshots page has never been opened: GNOME's first screenshot makes
# ~/Pictures/Screenshots and saves "Screenshot from <date>.png" in it, KDE saves
# "Screenshot_<date>.png" in ~/Pictures. This home has no Desktop folder at all, which asks for
# nothing. The screenshots page then holds both, newest first.
source "$(dirname "$0")/lib.sh"
tools="$(dirname "$0")/tools"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
rm -rf "$HOME/Desktop"
python3 "$tools/make_png.py" 500 300 cc6633 "$E2E_TMP/gnome.png"
python3 "$tools/make_png.py" 420 260 3366cc "$E2E_TMP/kde.png"
log="$E2E_TMP/logs/brimwell.log"

export QT_LOGGING_RULES="com.brimwell.app.Screenshots.debug=true"
e2e_start_on_new_note
e2e_hide_overlay

mkdir -p "$HOME/Pictures/Screenshots"
# Written in place, the way a screenshot tool saves.
cat "$E2E_TMP/gnome.png" >"$HOME/Pictures/Screenshots/Screenshot from 2024-05-01 12-34-56.png"
e2e_wait_until 10 grep -q 'captured a picture of 500x300$' "$log" ||
  e2e_fail "the screenshot in ~/Pictures/Screenshots was not captured"
cat "$E2E_TMP/kde.png" >"$HOME/Pictures/Screenshot_20240501_123457.png"
e2e_wait_until 10 grep -q 'captured a picture of 420x260$' "$log" ||
  e2e_fail "the screenshot in ~/Pictures was not captured"

[ "$(e2e_page_count screenshots)" -eq 0 ] || e2e_fail "the screenshots page was opened before the captures"
[ -z "$(xdotool search --name 'Access' 2>/dev/null)" ] || e2e_fail "a folder dialog opened without a Desktop folder"

# The newest card is the KDE screenshot: a click puts it back on the clipboard.
e2e_open_page screenshots ctrl+alt+s
e2e_click_screenshot_card 0
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "clicking the first card did not close the overlay"
e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard -t image/png 2>/dev/null | python3 '$tools/png_size.py')\" = 420x260 ]" ||
  e2e_fail "the first card is not the screenshot saved in ~/Pictures"
[ "$(grep -c 'captured a picture of' "$log")" -eq 2 ] || e2e_fail "captured: $(grep 'captured' "$log")"
e2e_pass
