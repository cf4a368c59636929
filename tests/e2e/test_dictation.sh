#!/usr/bin/env bash
# Dictation end to end: a private PulseAudio server whose default microphone carries what is played
# into a null sink; espeak-ng speech is played into that sink while Ctrl+Alt+V is held. With a phrase
# grammar the recognised words are checked in the draft and in "notes.json"; with the general
# English model (too weak for a synthetic voice to check its words) only that text arrived.
source "$(dirname "$0")/lib.sh"

e2e_require_tools pulseaudio pactl paplay espeak-ng

export QT_LOGGING_RULES="com.brimwell.app.Voice.debug=true"
e2e_setup
e2e_set_setting hasSeenWelcome true

# The sound server: our own runtime folder, no D-Bus, no autospawn; stopped by pid with the rest.
e2e_start_microphone || { e2e_log "SKIP: no microphone"; exit 0; }

grammar="$E2E_TMP/phrases.jsgf"
cat >"$grammar" <<'JSGF'
#JSGF V1.0;
grammar phrases;
public <phrase> = buy milk and eggs | open the window | call my mother | close the door;
JSGF

notes_file() { echo "$XDG_DATA_HOME/Brimwell/Notes/notes.json"; }

log="$E2E_TMP/logs/brimwell.log"
# Lines of the log that match PATTERN, counted. Usage: log_count PATTERN
log_count() { grep -c "$1" "$log"; }
# Waits until the log holds more lines that match PATTERN than COUNT.
# Usage: wait_for_log SECONDS PATTERN COUNT
wait_for_log() { e2e_wait_until "$1" sh -c "[ \$(grep -c '$2' '$log') -gt $3 ]"; }

# Holds the voice key, plays the phrase into the microphone once it records, and lets go once
# HEARD was heard: the whole phrase (as a pattern), or any word (the first dictation also waits for
# the model to load, slow on a busy machine). Usage: dictate PHRASE HEARD
dictate() {
  local phrase="$1" heard=" heard \"$2" wav="$E2E_TMP/phrase.wav" runs before
  espeak-ng -v en-us -s 140 -w "$wav" "$phrase" || e2e_fail "espeak-ng could not speak"
  runs=$(log_count 'recording [0-9]* runs$')
  before=$(log_count "$heard")
  xdotool keydown ctrl+alt+v
  wait_for_log 30 'recording [0-9]* runs$' "$runs" || e2e_fail "the microphone did not open while the key was held"
  paplay -d speaker "$wav" || e2e_fail "paplay could not play into the null sink"
  wait_for_log 30 "$heard" "$before" || e2e_fail "'$2' was not heard while the key was held: $(grep ' heard ' "$log" | tail -n 3)"
  xdotool keyup v alt ctrl
}

BRIMWELL_SPEECH_GRAMMAR="$grammar" e2e_start_on_new_note
dictate "buy milk and eggs" "buy milk and eggs"
e2e_wait_until 10 grep -qi 'Buy milk and eggs' "$(notes_file)" ||
  e2e_fail "the dictated words did not reach notes.json: $(cat "$(notes_file)" 2>/dev/null)"

# With the overlay hidden, the press opens it on the voice page and the words still arrive.
xdotool key ctrl+alt+n
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+N did not hide the overlay"
dictate "open the window" "open the window"
e2e_wait_until 10 grep -qi 'Open the window' "$(notes_file)" ||
  e2e_fail "dictation into a hidden overlay did not reach notes.json: $(cat "$(notes_file)" 2>/dev/null)"

# The general model: some text arrives as a note of its own; its words are not checked.
note_count() { grep -o '"text"' "$(notes_file)" | wc -l; }
before=$(note_count)
kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit"
e2e_start_on_new_note
dictate "call my mother" "[A-Za-z]"
e2e_wait_until 15 sh -c "[ \$(grep -o '\"text\"' '$(notes_file)' | wc -l) -gt $before ]" ||
  e2e_fail "the general model brought no text into notes.json: $(cat "$(notes_file)")"
e2e_pass
