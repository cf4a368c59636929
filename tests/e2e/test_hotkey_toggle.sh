#!/usr/bin/env bash
# Ctrl+Alt+N, typed through the real X11 key grab with nothing of Brimwell focused, hides the
# overlay and shows it again; with NumLock and Caps Lock on it still does.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay never opened at launch"

log() { echo "$E2E_TMP/logs/brimwell.log"; }

# The grab reports the lock state it saw with each press.
toggle_twice() {
  local before
  before=$(grep -c "newNote pressed ($2)" "$(log)")
  xdotool key ctrl+alt+n
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+N did not hide the overlay ($1)"
  xdotool key ctrl+alt+n
  e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "Ctrl+Alt+N did not show the overlay ($1)"
  [ "$(grep -c "newNote pressed ($2)" "$(log)")" -eq $((before + 2)) ] ||
    e2e_fail "the presses were not seen with $2: $(grep 'newNote pressed' "$(log)" | tail -n 2)"
}

# The first press after launch is the first one from the XTEST keyboard: the server switches the
# keymap while the chord is being typed, and the grabs are remade right then. It must still toggle.
toggle_twice "first presses after launch" "NumLock off, Caps Lock off"
toggle_twice "no locks" "NumLock off, Caps Lock off"
xdotool key Num_Lock
toggle_twice "NumLock on" "NumLock on, Caps Lock off"
xdotool key Caps_Lock
toggle_twice "NumLock and Caps Lock on" "NumLock on, Caps Lock on"
xdotool key Caps_Lock Num_Lock

kill -0 "$BRIMWELL_PID" 2>/dev/null || e2e_fail "Brimwell is gone"
e2e_pass
