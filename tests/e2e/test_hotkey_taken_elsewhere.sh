#!/usr/bin/env bash
# When another program already holds Ctrl+Alt+N, Brimwell says so and carries on: it starts, and
# its other shortcuts work.
source "$(dirname "$0")/lib.sh"

e2e_setup
grabber="$(dirname "$BRIMWELL_BIN")/brimwell-grab-key"
[ -x "$grabber" ] || e2e_fail "missing $grabber"
e2e_spawn grabber "$grabber" n control alt
e2e_wait_until 5 grep -q grabbed "$E2E_TMP/logs/grabber.log" || e2e_fail "the other program could not grab Ctrl+Alt+N"

e2e_set_setting hasSeenWelcome true
e2e_start_brimwell
log="$E2E_TMP/logs/brimwell.log"
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "Brimwell did not come up"
e2e_wait_until 5 grep -q "Ctrl+Alt+N for newNote is held by another program" "$log" ||
  e2e_fail "the taken shortcut was not reported"

xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the overlay"
xdotool key ctrl+alt+t
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "Ctrl+Alt+T did not open the overlay"
kill -0 "$BRIMWELL_PID" 2>/dev/null || e2e_fail "Brimwell is gone"
e2e_pass
