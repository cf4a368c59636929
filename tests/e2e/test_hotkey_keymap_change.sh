#!/usr/bin/env bash
# Keymap changes (another keyboard, a layout switch) make Brimwell grab its shortcuts again, once
# they have stopped. A chord pressed meanwhile must not slip through to the focused window: every
# one of a run of Ctrl+Alt+N presses, typed while the layout is reloaded over and over, toggles the
# panel.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="brimwell.hotkeys.debug=true"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_brimwell
e2e_wait_for_window '^Brimwell$' 10 >/dev/null || e2e_fail "the overlay never opened at launch"
log="$E2E_TMP/logs/brimwell.log"

presses=20
stop="$E2E_TMP/stop-reloading"
(
  while [ ! -e "$stop" ]; do
    setxkbmap -layout us
    # The pace of the reloads is the point: over and over while the presses come.
    sleep 0.01
  done
) &
reloader=$!
E2E_PIDS+=("$reloader")

# Each press is pressed once the one before has reached the shortcut.
for press in $(seq 1 "$presses"); do
  xdotool key ctrl+alt+n
  e2e_wait_until 5 sh -c "[ \$(grep -c 'newNote pressed' '$log') -ge $press ]" ||
    e2e_fail "press $press of $presses did not reach the shortcut ($(grep -c 'keymap changed' "$log") keymap changes)"
done
touch "$stop"
wait "$reloader"

seen=$(grep -c 'newNote pressed' "$log")
# The grabs follow the keymap once it has settled.
e2e_wait_until 5 grep -q 'keymap changed' "$log" || e2e_fail "the layout reloads never reached Brimwell"
reloads=$(grep -c 'keymap changed' "$log")
[ "$seen" -eq "$presses" ] || e2e_fail "$seen of $presses presses reached the shortcut ($reloads keymap changes)"
# An even number of toggles leaves the panel as it was: shown.
e2e_wait_for_window '^Brimwell$' 5 >/dev/null || e2e_fail "the panel is not shown after an even number of toggles"
e2e_pass
