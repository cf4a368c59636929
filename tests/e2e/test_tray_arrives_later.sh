#!/usr/bin/env bash
# Without a tray host Brimwell says so in its log and keeps working: the overlay opens at launch
# and takes what is typed. When a tray host starts later, Brimwell's icon appears in it.
source "$(dirname "$0")/lib.sh"

E2E_TRAY=0 e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note
e2e_wait_until 5 grep -q 'No system tray is running' "$E2E_TMP/logs/brimwell.log" ||
  e2e_fail "Brimwell did not say that there is no tray"
xdotool type --delay 20 "no tray needed"
e2e_wait_until 5 grep -qF '"text":"no tray needed"' "$(e2e_support_dir)/Notes/notes.json" ||
  e2e_fail "the draft did not commit without a tray"

e2e_start_tray
e2e_wait_until 10 e2e_tray_icon_is_viewable || e2e_fail "Brimwell's icon did not appear when the tray started"
kill -0 "$BRIMWELL_PID" 2>/dev/null || e2e_fail "Brimwell died"
e2e_pass
