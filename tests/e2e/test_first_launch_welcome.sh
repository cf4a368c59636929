#!/usr/bin/env bash
# A first launch shows the welcome window instead of the overlay; closing it with Okay marks the
# welcome as seen and opens the overlay, and the next launch opens the overlay by itself.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_start_brimwell

welcome=$(e2e_wait_for_window '^Welcome to Brimwell$' 10) || e2e_fail "the welcome window never mapped"
read -r x y width height <<<"$(e2e_window_geometry "$welcome")"
[ "$width" -eq 480 ] && [ "$height" -eq 400 ] || e2e_fail "welcome window is ${width}x${height}"
xdotool search --onlyvisible --name '^Brimwell$' >/dev/null 2>&1 && e2e_fail "the overlay opened over the welcome"

# Okay has the keyboard.
xdotool windowactivate --sync "$welcome" 2>/dev/null
xdotool key --window "$welcome" Return
e2e_wait_for_no_window '^Welcome to Brimwell$' 5 || e2e_fail "Okay did not close the welcome window"
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "closing the welcome did not open the overlay"
[ "$(e2e_setting hasSeenWelcome)" = true ] || e2e_fail "hasSeenWelcome was not stored"

kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit on SIGTERM"

e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the second run did not open the overlay"
xdotool search --onlyvisible --name '^Welcome to Brimwell$' >/dev/null 2>&1 && e2e_fail "the welcome came back"
e2e_pass
