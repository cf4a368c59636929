#!/usr/bin/env bash
# The save sound and what start-up loads: the panel comes up without the text-recognition, speech
# and audio libraries; the audio module is loaded once the panel is up, before any sound is asked
# for; a save (Ctrl+Return) then plays its sound, which is heard on a private PulseAudio sink.
source "$(dirname "$0")/lib.sh"

e2e_require_tools pulseaudio pactl parec

export QT_LOGGING_RULES="com.brimwell.app.Modules.debug=true"
e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_microphone || { e2e_log "SKIP: no sound server"; exit 0; }

has_mapped() { grep -q "$1" "/proc/$BRIMWELL_PID/maps" 2>/dev/null; }

e2e_start_on_new_note
for library in libtesseract libpocketsphinx brimwell-tesseract brimwell-pocketsphinx; do
  has_mapped "$library" && e2e_fail "$library was loaded before it was needed"
done
log="$E2E_TMP/logs/brimwell.log"
e2e_wait_until 10 grep -q 'loaded .*brimwell-audio.so' "$log" ||
  e2e_fail "the audio module was not loaded once the panel was up"
has_mapped libQt6Multimedia || e2e_fail "the audio module came without Qt Multimedia"

# Whatever reaches the speaker from now on.
heard="$E2E_TMP/heard.raw"
e2e_spawn parec parec -d speaker.monitor --format=s16le --rate=22050 --channels=1 --raw "$heard"
# The sink plays silence until the sound: parec records once the file grows.
e2e_wait_until 10 test -s "$heard" || e2e_fail "parec records nothing"
xdotool type --delay 20 "Saved with a sound"
xdotool key ctrl+Return
e2e_wait_until 10 grep -q 'Saved with a sound' "$XDG_DATA_HOME/Brimwell/Notes/notes.json" ||
  e2e_fail "Ctrl+Return did not save the note"
loud() { [ -s "$heard" ] && od -An -v -td2 -w2 "$heard" | awk '$1 > 500 || $1 < -500 { found = 1; exit } END { exit !found }'; }
e2e_wait_until 10 loud || e2e_fail "no sound was heard after the save"
e2e_pass
