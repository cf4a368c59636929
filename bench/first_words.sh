#!/usr/bin/env bash
# Dictation as the user lives it, with the general English model: the overlay hidden, Ctrl+Alt+V
# held, and 0.3 s later espeak-ng speech played into a private PulseAudio microphone. For the first
# dictation of a fresh Brimwell (the recogniser is set up then) and for two more, prints how long
# after the speech starts the first words are heard, and when the recording began after the key
# went down. Goal: first words within 1 s of speaking.
#
#   bench/first_words.sh [build/brimwell]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
source "$here/../tests/e2e/lib.sh"
export QT_LOGGING_RULES="com.brimwell.app.Voice.debug=true"
export QT_MESSAGE_PATTERN="%{time yyyy-MM-ddThh:mm:ss.zzz} %{message}"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_microphone || e2e_fail "no PulseAudio here"
log="$E2E_TMP/logs/brimwell.log"
wav="$E2E_TMP/speech.wav"
espeak-ng -v en-us -s 140 -w "$wav" "buy milk and eggs, open the window, call my mother and close the door" ||
  e2e_fail "espeak-ng could not speak"

e2e_start_on_new_note
xdotool key ctrl+alt+n
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "the overlay did not hide"
sleep 1

seconds_of() { date -d "$1" +%s.%N; }
milliseconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }
line_time() { grep -m1 "$1" "$log" | cut -d' ' -f1; }

for n in 1 2 3; do
  press=$(date +%s.%N)
  xdotool keydown ctrl+alt+v
  sleep 0.3
  speak=$(date +%s.%N)
  paplay -d speaker "$wav" &
  player=$!
  e2e_wait_until 30 grep -q "recording $n heard \"[A-Za-z]" "$log" || e2e_fail "dictation $n heard nothing"
  xdotool keyup v
  sleep 0.1
  xdotool keyup alt ctrl
  wait "$player"
  begun=$(seconds_of "$(line_time "recording $n starts")")
  heard=$(seconds_of "$(line_time "recording $n heard \"[A-Za-z]")")
  echo "dictation $n: recording began $(milliseconds "$press" "$begun") ms after the key went down;" \
    "first words $(milliseconds "$speak" "$heard") ms after the speech started"
  sleep 2
done
E2E_FAILED=0
