# Shared harness for Brimwell's end-to-end tests. Source it from tests/e2e/test_<scenario>.sh:
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup                      # private Xvfb + openbox + trayer, fresh HOME with XDG folders
#   e2e_set_setting hasSeenWelcome true
#   e2e_start_brimwell             # starts $BRIMWELL_BIN; its pid is in $BRIMWELL_PID
#   win=$(e2e_wait_for_window "Brimwell") || e2e_fail "overlay never mapped"
#                                  # (or e2e_start_on_new_note: started, panel mapped with the keyboard)
#   ...
#   e2e_pass
#
# Every process started through this file (e2e_spawn and the helpers built on it) is stopped by
# its pid when the script exits, however it exits; nothing else is ever signalled. The temporary
# HOME is removed too, unless E2E_KEEP=1. Set E2E_VERBOSE=1 to see each step.
#
# Environment: BRIMWELL_BIN (set by CTest), E2E_SCREEN (default 1440x900x24), E2E_TRAY=0 to run
# without a tray host, E2E_COMPOSITOR=1 to add xcompmgr.

set -uo pipefail

E2E_NAME="$(basename "${0%.sh}")"
E2E_PIDS=()
E2E_TMP=""
E2E_FAILED=0
BRIMWELL_PID=""

e2e_log() { echo "[$E2E_NAME] $*" >&2; }
e2e_debug() { [ "${E2E_VERBOSE:-0}" = 1 ] && e2e_log "$@"; return 0; }

e2e_cleanup() {
  local status=$?
  local i pid
  # Newest first: the app before the tray, the window manager and the display it runs on.
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${E2E_PIDS[$i]}"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null
      for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
  if [ "$status" -ne 0 ] || [ "$E2E_FAILED" -ne 0 ]; then
    e2e_dump_logs
  fi
  if [ -n "$E2E_TMP" ] && [ -d "$E2E_TMP" ]; then
    if [ "${E2E_KEEP:-0}" = 1 ]; then
      e2e_log "kept $E2E_TMP"
    else
      rm -rf "$E2E_TMP"
    fi
  fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM HUP

e2e_dump_logs() {
  [ -n "$E2E_TMP" ] || return 0
  local log
  for log in "$E2E_TMP"/logs/*.log; do
    [ -s "$log" ] || continue
    echo "----- $(basename "$log") (last 40 lines)" >&2
    tail -n 40 "$log" >&2
  done
}

# Prints a message and ends the test as failed.
e2e_fail() {
  E2E_FAILED=1
  e2e_log "FAIL: $*"
  exit 1
}

e2e_pass() {
  e2e_log "PASS"
  exit 0
}

# Starts a command in the background, logging to $E2E_TMP/logs/<label>.log, and remembers its
# pid for the clean-up. Usage: e2e_spawn LABEL COMMAND [ARGS...]; the pid is in $E2E_LAST_PID.
e2e_spawn() {
  local label="$1"
  shift
  "$@" >>"$E2E_TMP/logs/$label.log" 2>&1 &
  E2E_LAST_PID=$!
  E2E_PIDS+=("$E2E_LAST_PID")
  e2e_debug "started $label (pid $E2E_LAST_PID): $*"
}

# Waits until a command succeeds. Usage: e2e_wait_until SECONDS COMMAND [ARGS...]
e2e_wait_until() {
  local timeout="$1"
  shift
  local deadline=$((SECONDS + timeout))
  while ! "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
  return 0
}

# A fresh HOME with the XDG folders, Documents and Desktop, and a private runtime folder.
e2e_make_home() {
  E2E_TMP="$(mktemp -d /tmp/brimwell-e2e.XXXXXX)" || e2e_fail "cannot make a temporary folder"
  mkdir -p "$E2E_TMP/logs" "$E2E_TMP/home" "$E2E_TMP/runtime"
  chmod 700 "$E2E_TMP/runtime"
  export HOME="$E2E_TMP/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_STATE_HOME="$HOME/.local/state"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$HOME/Documents" "$HOME/Desktop"
  printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\nXDG_DESKTOP_DIR="$HOME/Desktop"\n' \
    >"$XDG_CONFIG_HOME/user-dirs.dirs"
  # Keep the test away from the host session's buses and input methods.
  unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER XDG_SESSION_TYPE WAYLAND_DISPLAY QT_IM_MODULE XMODIFIERS
  export NO_AT_BRIDGE=1
  export QT_QPA_PLATFORM=xcb
  export QT_ACCESSIBILITY=0
}

# A private X server on a display number the server picks itself (-displayfd), so parallel tests
# never collide.
e2e_start_display() {
  local numberFile="$E2E_TMP/display-number"
  : >"$numberFile"
  e2e_spawn xvfb Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1440x900x24}" -nolisten tcp -noreset \
    3>"$numberFile"
  e2e_wait_until 10 test -s "$numberFile" || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$numberFile")"
  e2e_wait_until 10 xdpyinfo || e2e_fail "display $DISPLAY does not answer"
  e2e_debug "display $DISPLAY"
}

e2e_start_window_manager() {
  e2e_spawn openbox openbox --sm-disable
  # openbox announces itself on the root window once it manages the screen.
  e2e_wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    e2e_fail "openbox did not start"
}

e2e_start_tray() {
  e2e_spawn trayer trayer --edge bottom --align right --widthtype request --height 28 \
    --SetDockType true --SetPartialStrut true --expand true --transparent false
  e2e_wait_until 10 xdotool search --class trayer || e2e_fail "trayer did not start"
}

e2e_start_compositor() {
  e2e_spawn xcompmgr xcompmgr -n
}

# The whole desktop: fresh HOME, display, window manager, tray host (unless E2E_TRAY=0).
e2e_setup() {
  [ -n "${BRIMWELL_BIN:-}" ] && [ -x "$BRIMWELL_BIN" ] || e2e_fail "BRIMWELL_BIN is not an executable"
  e2e_make_home
  e2e_start_display
  e2e_start_window_manager
  [ "${E2E_TRAY:-1}" = 1 ] && e2e_start_tray
  [ "${E2E_COMPOSITOR:-0}" = 1 ] && e2e_start_compositor
  return 0
}

# Brimwell's files in the fresh HOME.
e2e_settings_file() { echo "$XDG_CONFIG_HOME/Brimwell/Brimwell.conf"; }
e2e_support_dir() { echo "$XDG_DATA_HOME/Brimwell"; }
e2e_lock_file() { echo "$XDG_DATA_HOME/Brimwell/instance.lock"; }
e2e_draft_file() { echo "$XDG_DATA_HOME/Brimwell/draft.txt"; }

# Stores a setting before Brimwell starts (Brimwell reads the file at start).
# Usage: e2e_set_setting KEY VALUE
e2e_set_setting() {
  local file
  file="$(e2e_settings_file)"
  mkdir -p "$(dirname "$file")"
  [ -f "$file" ] || printf '[General]\n' >"$file"
  # Into the [General] group: Brimwell writes other groups ([shortcuts]) after it.
  awk -v key="$1" -v value="$2" '
    /^\[/ { group = $0 }
    group == "[General]" && index($0, key "=") == 1 { next }
    { print }
    $0 == "[General]" && !done { print key "=" value; done = 1 }
    END { if (!done) { print "[General]"; print key "=" value } }' "$file" >"$file.tmp"
  mv "$file.tmp" "$file"
}

# Prints a stored setting's raw value (empty when absent).
e2e_setting() {
  local file
  file="$(e2e_settings_file)"
  [ -f "$file" ] || return 0
  sed -n "s/^$1=//p" "$file" | tail -n 1
}

# Starts Brimwell in the background with the given arguments; pid in $BRIMWELL_PID, output in
# $E2E_TMP/logs/brimwell.log, which also says each page the overlay shows (see e2e_wait_for_page).
e2e_start_brimwell() {
  QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}com.brimwell.app.Overlay.debug=true" \
    e2e_spawn brimwell "$BRIMWELL_BIN" "$@"
  BRIMWELL_PID="$E2E_LAST_PID"
}

# Starts Brimwell and waits until the overlay it opens at launch is mapped with the keyboard in its
# editor; the panel's window id is in $E2E_PANEL. Usage: e2e_start_on_new_note [ARGS...]
e2e_start_on_new_note() {
  local focused
  focused=$(e2e_focus_count)
  e2e_start_brimwell "$@"
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 10) || e2e_fail "the overlay did not open at launch"
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel does not have the keyboard"
  e2e_wait_for_focus_after "$focused" 'EditorTextView "Note"' || e2e_fail "the editor did not take the keyboard"
}

# The overlay logs each widget of its panel or its dialogs that takes the keyboard, as
# 'focus: Class "name"' (its accessible name, or a button's text); these print them, oldest first.
e2e_focus_log() {
  sed -n 's/^com\.brimwell\.app\.Overlay: focus: //p' "$E2E_TMP/logs/brimwell.log" 2>/dev/null
}

# How many times a widget of the overlay has taken the keyboard so far.
e2e_focus_count() {
  e2e_focus_log | wc -l
}

# True when the widget that took the keyboard after the first COUNT takings, the last one, matches
# PATTERN (grep). Usage: e2e_focused_after COUNT PATTERN
e2e_focused_after() {
  e2e_focus_log | tail -n +$(($1 + 1)) | tail -n 1 | grep -q -- "$2"
}

# The widget that took the keyboard last, for messages.
e2e_focused() {
  e2e_focus_log | tail -n 1
}

# Waits until the widget that took the keyboard last matches PATTERN, for example '"Note"$' or
# '^QLineEdit '. Usage: e2e_wait_for_focus PATTERN [SECONDS]
e2e_wait_for_focus() {
  e2e_wait_until "${2:-5}" e2e_focused_after 0 "$1"
}

# Like e2e_wait_for_focus, for a widget that took the keyboard after COUNT takings (e2e_focus_count
# before the keys that move it), so a widget that had it before does not count.
# Usage: e2e_wait_for_focus_after COUNT PATTERN [SECONDS]
e2e_wait_for_focus_after() {
  e2e_wait_until "${3:-5}" e2e_focused_after "$1" "$2"
}

# How many times the overlay has shown PAGE so far (notes, settings, shortcuts, clipboardHistory,
# todo, voice, screenshots). Usage: e2e_page_count PAGE
e2e_page_count() {
  grep -c "page shown: $1\$" "$E2E_TMP/logs/brimwell.log"
}

# Waits until the overlay has shown PAGE more than COUNT times. Usage: e2e_wait_for_page PAGE COUNT
e2e_wait_for_page() {
  local page="$1" count="$2"
  e2e_wait_until "${3:-5}" sh -c "[ \$(grep -c 'page shown: $page\$' '$E2E_TMP/logs/brimwell.log') -gt $count ]"
}

# Presses KEYS and waits until the overlay shows PAGE because of them and is on screen; the panel's
# window id is in $E2E_PANEL. Usage: e2e_open_page PAGE KEYS
e2e_open_page() {
  local page="$1" keys="$2" before
  before=$(e2e_page_count "$page")
  xdotool key "$keys"
  e2e_wait_for_page "$page" "$before" || e2e_fail "$keys did not show the $page page"
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the overlay with the $page page is not on screen"
}

# Waits until Brimwell has handled every key sent to the note so far: F6 takes the keyboard to the
# toolbar and Shift+F6 back to the note, which the focus log shows once the keys before them are in.
e2e_sync_note_keys() {
  local focused
  focused=$(e2e_focus_count)
  xdotool key F6 shift+F6
  e2e_wait_for_focus_after "$focused" 'EditorTextView "Note"' || e2e_fail "the keyboard did not come back to the note: $(e2e_focused)"
}

# The to-do page's input field, as the focus log names it.
E2E_TODO_INPUT='^QLineEdit "New task"$'

# Opens the to-do page with Ctrl+Alt+T and waits until its input field has the keyboard, which the
# page hands it after short delays of its own.
e2e_open_todo_input() {
  local focused
  focused=$(e2e_focus_count)
  e2e_open_page todo ctrl+alt+t
  e2e_wait_for_focus_after "$focused" "$E2E_TODO_INPUT" || e2e_fail "the to-do input did not take the keyboard: $(e2e_focused)"
}

# From the notes page: opens the settings page, presses "Export…" and picks FOLDER (an absolute
# path) in the folder dialog. Usage: e2e_export_notes FOLDER
e2e_export_notes() {
  local focused
  focused=$(e2e_focus_count)
  e2e_open_page settings ctrl+comma
  e2e_wait_for_focus_after "$focused" '^SettingsOverlayView ' || e2e_fail "the settings page did not take the keyboard"
  # "Export…" is the last control of the page: back from the first one.
  focused=$(e2e_focus_count)
  xdotool key Tab
  e2e_wait_for_focus_after "$focused" '^QCheckBox "Sound && Haptics"$' || e2e_fail "Tab did not reach the first control"
  focused=$(e2e_focus_count)
  xdotool key shift+Tab
  e2e_wait_for_focus_after "$focused" '^QPushButton "Export…"$' || e2e_fail "shift+Tab did not reach Export…: $(e2e_focused)"
  xdotool key space
  e2e_wait_for_window 'Pick a folder to store the notes backup' 10 >/dev/null || e2e_fail "the folder dialog did not open"
  e2e_wait_until 5 e2e_focused_after 0 '^QLineEdit ""$' || e2e_fail "the dialog's name field does not have the keyboard"
  xdotool type --delay 10 "$1"
  xdotool key Return
}

# Draws a 4000 x 3000 picture of 70 lines of text (as a photographed page would be, long for the
# recognition to read) into FILE, with brimwell-render-words beside $BRIMWELL_BIN.
# Usage: e2e_render_large_page FILE
e2e_render_large_page() {
  local renderer lines=() i
  renderer="$(dirname "$BRIMWELL_BIN")/brimwell-render-words"
  [ -x "$renderer" ] || e2e_fail "brimwell-render-words is not built"
  for i in $(seq 1 70); do
    lines+=("Line $i of a page of text that keeps the recognition busy for a good while, word after word.")
  done
  QT_QPA_PLATFORM=offscreen "$renderer" --size=4000x3000 "$1" "${lines[@]}" || e2e_fail "could not draw the page"
}

# Writes a draft of about MEGABYTES MB, lines of plain text, where Brimwell reads it at start.
# Usage: e2e_write_large_draft MEGABYTES
e2e_write_large_draft() {
  mkdir -p "$(e2e_support_dir)"
  python3 -c "
import sys
line = 'A draft that grew far beyond any note, line after line of it.\n'
sys.stdout.write(line * ($1 * 1_000_000 // len(line)))" >"$(e2e_draft_file)"
}

# Hides the overlay with Ctrl+Alt+N when it is on screen.
e2e_hide_overlay() {
  e2e_window_is_viewable "${E2E_PANEL:-0}" || return 0
  xdotool key ctrl+alt+n
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+N did not hide the overlay"
}

# Clicks the heading of the page shown, where a click does nothing but give the page the pointer's
# attention.
e2e_click_page_heading() {
  local x y w h
  read -r x y w h < <(e2e_window_geometry "$E2E_PANEL")
  xdotool mousemove $((x + w / 2)) $((y + 50)) click 1
}

# From now on Brimwell runs as file permissions apply to a normal user: run as root, it starts
# without the capabilities that let root write and read whatever a file's or folder's mode says,
# so that a chmod stops it as it stops a user. Returns 1 when that cannot be done here.
e2e_run_brimwell_as_a_user() {
  [ "$(id -u)" = 0 ] || return 0
  setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all -- true 2>/dev/null || return 1
  local real="$BRIMWELL_BIN"
  BRIMWELL_BIN="$E2E_TMP/brimwell-as-a-user"
  printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search --inh-caps=-all -- "%s" "$@"\n' \
    "$real" >"$BRIMWELL_BIN"
  chmod +x "$BRIMWELL_BIN"
}

# Clicks the card at position INDEX of the screenshots page's grid (two columns) on the shown panel.
e2e_click_screenshot_card() {
  local index="$1" x y w h cardWidth column row
  read -r x y w h < <(e2e_window_geometry "$E2E_PANEL")
  cardWidth=$(((w - 48 - 12) / 2))
  column=$((index % 2))
  row=$((index / 2))
  # Drag strip, header and divider, then the grid's top margin; a card is about 150 high.
  xdotool mousemove $((x + 24 + column * (cardWidth + 12) + cardWidth / 2)) $((y + 140 + row * 162 + 60)) click 1
}

# Runs Brimwell in the foreground (a second launch); prints nothing, returns its exit status.
# Gives up after 20 s. Usage: e2e_run_brimwell [ARGS...]
e2e_run_brimwell() {
  timeout 20 "$BRIMWELL_BIN" "$@" >>"$E2E_TMP/logs/brimwell-again.log" 2>&1
}

# Prints the id of the first visible window whose title matches (a regular expression), waiting
# up to SECONDS (default 10). Usage: win=$(e2e_wait_for_window TITLE [SECONDS])
e2e_wait_for_window() {
  local title="$1" timeout="${2:-10}"
  local deadline=$((SECONDS + timeout)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)"
    if [ -n "$id" ] && e2e_window_is_viewable "$id"; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Waits until no visible window matches the title. Usage: e2e_wait_for_no_window TITLE [SECONDS]
e2e_wait_for_no_window() {
  local title="$1" timeout="${2:-10}"
  local deadline=$((SECONDS + timeout)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)"
    [ -z "$id" ] && return 0
    e2e_window_is_viewable "$id" || return 0
    sleep 0.05
  done
  return 1
}

e2e_window_is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

# Another program's window (xev, which logs every key that reaches it), placed at GEOMETRY
# (default 600x400+100+100) and given the keyboard; its id is in $E2E_BEHIND.
# Usage: e2e_start_window_behind [GEOMETRY]
e2e_start_window_behind() {
  e2e_spawn behind xev -name "Window behind" -geometry "${1:-600x400+100+100}"
  E2E_BEHIND=$(e2e_wait_for_window '^Window behind$' 10) || e2e_fail "the window behind did not map"
  xdotool windowactivate --sync "$E2E_BEHIND"
}

# How many key presses have reached the window behind so far.
e2e_keys_behind() {
  grep -c 'KeyPress event' "$E2E_TMP/logs/behind.log"
}

# Prints "X Y WIDTH HEIGHT" of a window's client area in root coordinates.
e2e_window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$4}
    /Absolute upper-left Y:/ {y=$4}
    /^ *Width:/ {w=$2}
    /^ *Height:/ {h=$2}
    END {print x, y, w, h}'
}

# The window that has the keyboard, as the window manager reports it.
e2e_active_window() {
  xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'
}

# True when the window manager reports the window as the one with the keyboard.
e2e_window_has_keyboard() {
  [ "$(printf '0x%x' $(($(e2e_active_window))))" = "$(printf '0x%x' "$1")" ]
}

# Brimwell's icon window as embedded by the tray host (named "Brimwell", inside trayer's panel);
# prints nothing while there is none.
e2e_tray_icon() {
  local host
  for host in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -id "$host" -tree 2>/dev/null | awk '/"Brimwell": \(/ { print $1; exit }'
  done | head -n 1
}

e2e_tray_icon_is_viewable() {
  local icon
  icon="$(e2e_tray_icon)"
  [ -n "$icon" ] && e2e_window_is_viewable "$icon"
}

# Waits until the process has exited; returns 1 when it still runs after SECONDS.
e2e_wait_for_exit() {
  local pid="$1" timeout="${2:-10}"
  e2e_wait_until "$timeout" sh -c "! kill -0 $pid 2>/dev/null"
}

# Sends a signal to Brimwell (only the instance this test started).
e2e_signal_brimwell() {
  [ -n "$BRIMWELL_PID" ] && kill "-$1" "$BRIMWELL_PID" 2>/dev/null
}

# Ends Brimwell with SIGTERM; fails the scenario when it still runs after 10 s.
e2e_quit_brimwell() {
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "SIGTERM did not end Brimwell"
}

# The desktop for a scenario that takes write access away from Brimwell's folders: Brimwell runs
# as a normal user (the scenario is skipped, passing, where root's overrides cannot be dropped),
# and at the end Brimwell is stopped, the read-only mount named in E2E_MOUNTED is undone and every
# file is given back to its owner before the clean-up removes them.
e2e_setup_unwritable() {
  e2e_setup
  e2e_set_setting hasSeenWelcome true
  e2e_run_brimwell_as_a_user || { e2e_log "SKIP: cannot run Brimwell without root's file overrides"; exit 0; }
  E2E_MOUNTED=""
  trap 'status=$?
    [ -n "$BRIMWELL_PID" ] && kill -TERM "$BRIMWELL_PID" 2>/dev/null && e2e_wait_for_exit "$BRIMWELL_PID" 10
    [ -n "$E2E_MOUNTED" ] && umount "$E2E_MOUNTED"
    chmod -R u+rwx "$E2E_TMP" 2>/dev/null
    (exit $status); e2e_cleanup' EXIT
}

# Skips the scenario (passing) when one of the named tools is not installed.
e2e_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { e2e_log "SKIP: $tool is not installed (scripts/install-deps)"; exit 0; }
  done
}

# A private PulseAudio server whose default microphone carries what is played into the sink
# "speaker" (its monitor, remapped, since Qt lists no monitors as inputs). Call after e2e_setup;
# returns 1, with the reason logged, when PulseAudio cannot start here.
e2e_start_microphone() {
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  mkdir -p "$HOME/.config/pulse"
  printf 'autospawn = no\n' >"$HOME/.config/pulse/client.conf"
  cat >"$E2E_TMP/pulse.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=speaker rate=22050 channels=1
load-module module-remap-source source_name=microphone master=speaker.monitor
set-default-sink speaker
set-default-source microphone
PA
  e2e_spawn pulseaudio pulseaudio -n -F "$E2E_TMP/pulse.pa" --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --log-target=stderr
  if ! e2e_wait_until 10 pactl info; then
    e2e_log "PulseAudio cannot start in this sandbox: $(tail -n 3 "$E2E_TMP/logs/pulseaudio.log")"
    return 1
  fi
}

# The desktop's accessibility bus on a private session bus, switched on as a screen reader
# switches it on, and Qt's AT-SPI bridge asked for (QT_ACCESSIBILITY=1) in what starts after it.
# Call after e2e_setup and before Brimwell and the listeners start.
e2e_start_accessibility() {
  local addressFile="$E2E_TMP/session-bus-address"
  : >"$addressFile"
  e2e_spawn session-bus dbus-daemon --session --nofork --print-address=3 3>"$addressFile"
  e2e_wait_until 10 test -s "$addressFile" || e2e_fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$addressFile")"
  # The launcher's settings stay in memory: no settings service is started on the bus.
  GSETTINGS_BACKEND=memory e2e_spawn a11y-bus /usr/libexec/at-spi-bus-launcher --launch-immediately
  # Asked without starting it: a question to the name itself would have the bus start another.
  e2e_wait_until 10 sh -c "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'" ||
    e2e_fail "the accessibility bus did not start"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    e2e_fail "the accessibility bus could not be switched on"
  unset NO_AT_BRIDGE
  export QT_ACCESSIBILITY=1
}

# Starts a listener that hears what a screen reader hears on the accessibility bus (started with
# e2e_start_accessibility), one line per event (tests/e2e/tools/reader_focus.py says which), into
# $E2E_READER_LOG, and waits until it listens.
e2e_start_reader() {
  E2E_READER_LOG="$E2E_TMP/logs/reader.log"
  e2e_spawn reader /usr/bin/python3 "$BRIMWELL_SOURCE_DIR/tests/e2e/tools/reader_focus.py"
  e2e_wait_until 10 grep -q listening "$E2E_READER_LOG" || e2e_fail "the listener did not start"
}
