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
heard_count() { grep -c ' heard "[A-Za-z]' "$log"; }

# Holds the voice key while the phrase is played into the microphone, then lets go once words
# were heard (the first dictation also waits for the model to load, slow on a busy machine).
dictate() {
  local phrase="$1" wav="$E2E_TMP/phrase.wav" before
  espeak-ng -v en-us -s 140 -w "$wav" "$phrase" || e2e_fail "espeak-ng could not speak"
  before=$(heard_count)
  xdotool keydown ctrl+alt+v
  sleep 0.8
  paplay -d speaker "$wav" || e2e_fail "paplay could not play into the null sink"
  e2e_wait_until 30 sh -c "[ \$(grep -c ' heard \"[A-Za-z]' '$log') -gt $before ]" ||
    e2e_fail "nothing was heard while the key was held"
  sleep 1.5
  xdotool keyup v
  sleep 0.1
  xdotool keyup alt ctrl
}

BRIMWELL_SPEECH_GRAMMAR="$grammar" e2e_start_on_new_note
dictate "buy milk and eggs"
e2e_wait_until 10 grep -qi 'Buy milk and eggs' "$(notes_file)" ||
  e2e_fail "the dictated words did not reach notes.json: $(cat "$(notes_file)" 2>/dev/null)"

# With the overlay hidden, the press opens it on the voice page and the words still arrive.
xdotool key ctrl+alt+n
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Ctrl+Alt+N did not hide the overlay"
dictate "open the window"
e2e_wait_until 10 grep -qi 'Open the window' "$(notes_file)" ||
  e2e_fail "dictation into a hidden overlay did not reach notes.json: $(cat "$(notes_file)" 2>/dev/null)"

# The general model: some text arrives as a note of its own; its words are not checked.
note_count() { grep -o '"text"' "$(notes_file)" | wc -l; }
before=$(note_count)
kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "Brimwell did not quit"
e2e_start_on_new_note
dictate "call my mother"
e2e_wait_until 15 sh -c "[ \$(grep -o '\"text\"' '$(notes_file)' | wc -l) -gt $before ]" ||
  e2e_fail "the general model brought no text into notes.json: $(cat "$(notes_file)")"
e2e_pass
