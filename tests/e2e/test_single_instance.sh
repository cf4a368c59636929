#!/usr/bin/env bash
# One Brimwell per user: "instance.lock" holds the running process's id; a second launch hands over
# and exits 0, and the first instance reopens its overlay; the lock is gone once Brimwell quits.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting toolbarLocked false
e2e_start_brimwell
panel=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the overlay never mapped"

lock=$(e2e_lock_file)
[ "$(cat "$lock")" = "$BRIMWELL_PID" ] || e2e_fail "instance.lock holds '$(cat "$lock")', not $BRIMWELL_PID"

# A click elsewhere hides the unlocked panel.
xdotool mousemove 40 450 click 1
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "a click outside did not hide the unlocked panel"

e2e_run_brimwell || e2e_fail "the second launch exited with $?"
[ "$(cat "$lock")" = "$BRIMWELL_PID" ] || e2e_fail "the second launch touched the lock"
kill -0 "$BRIMWELL_PID" 2>/dev/null || e2e_fail "the first instance died"
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "the first instance did not reopen its overlay"

# A "brimwell:" URL is handed over the same way and opens nothing new.
e2e_run_brimwell "brimwell://auth-callback?code=secret" || e2e_fail "the URL launch failed"
grep -q secret "$E2E_TMP"/logs/*.log && e2e_fail "a sign-in URL was written to a log"

kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit on SIGTERM"
[ -e "$lock" ] && e2e_fail "instance.lock is left after quitting"
e2e_pass
