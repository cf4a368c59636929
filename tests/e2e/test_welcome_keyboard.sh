#!/usr/bin/env bash
# The welcome window with the keyboard alone and a screen reader: it is heard by its title, Tab
# takes the keyboard from "Okay" to "Show this window at launch", Space ticks the box aloud and
# stores the choice, and Escape closes the window as "Okay" does: the welcome is seen and the
# overlay opens on a new note.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_start_accessibility
e2e_start_reader
reader="$E2E_READER_LOG"
heard() { e2e_wait_until 5 grep -qF -- "$1" "$reader"; }

e2e_start_brimwell
welcome=$(e2e_wait_for_window '^Welcome to Brimwell$' 10) || e2e_fail "the welcome window never mapped"
xdotool windowactivate --sync "$welcome" 2>/dev/null
heard 'focus: push button "Okay"' || e2e_fail "Okay was not heard with the keyboard: $(tail -n 4 "$reader")"
grep -q 'welcomeModal' "$reader" && e2e_fail "the window was heard by its identifier: $(grep welcomeModal "$reader")"
heard 'frame "Welcome to Brimwell"' || e2e_fail "the window was not heard by its title: $(tail -n 4 "$reader")"

xdotool key Tab
heard 'focus: check box "Show this window at launch"' || e2e_fail "Tab did not reach the box: $(tail -n 4 "$reader")"
xdotool key space
heard 'checked: check box "Show this window at launch" 1' || e2e_fail "Space did not tick the box aloud"
e2e_wait_until 5 sh -c "[ \"\$(grep '^showWelcomeAtLaunch=' '$(e2e_settings_file)')\" = showWelcomeAtLaunch=true ]" ||
  e2e_fail "the choice was not stored"

xdotool key Escape
e2e_wait_for_no_window '^Welcome to Brimwell$' 5 || e2e_fail "Escape did not close the welcome window"
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "closing the welcome did not open the overlay"
[ "$(e2e_setting hasSeenWelcome)" = true ] || e2e_fail "hasSeenWelcome was not stored"
e2e_pass
