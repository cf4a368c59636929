#!/usr/bin/env bash
# A lock left by a process that no longer runs never keeps Brimwell from starting; SIGHUP quits
# as cleanly as SIGTERM.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
sleep 0 &
dead=$!
wait "$dead"
mkdir -p "$(e2e_support_dir)"
printf '%s' "$dead" >"$(e2e_lock_file)"

e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "a stale lock kept Brimwell from starting"
[ "$(cat "$(e2e_lock_file)")" = "$BRIMWELL_PID" ] || e2e_fail "the stale lock was not replaced"

kill -HUP "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit on SIGHUP"
[ -e "$(e2e_lock_file)" ] && e2e_fail "instance.lock is left after SIGHUP"
e2e_pass
