#!/usr/bin/env bash
# A 50 MB text pasted from another program neither freezes Brimwell nor makes it deaf to SIGTERM:
# the paste is refused with a notice (it is far over what a note takes in one paste), the words
# typed before it are kept, a second launch meanwhile reaches the running instance, and SIGTERM
# right after ends the process within a few seconds.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xclip xdotool

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_start_on_new_note

big="$E2E_TMP/big.txt"
python3 -c "
import sys
line = 'A thought worth keeping, with a #tag and some more words to fill a line.\n'
sys.stdout.write(line * (50_000_000 // len(line)))" >"$big"
e2e_spawn xclip xclip -quiet -selection clipboard -i "$big"
e2e_wait_until 10 sh -c "timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q UTF8_STRING" ||
  e2e_fail "xclip did not take the clipboard"

xdotool type --delay 15 "typed before the paste"
xdotool key ctrl+v
xdotool type --delay 15 " and after"
# Meanwhile the clipboard history may be reading the same 50 MB: the instance still answers a
# second launch within its 2 s.
e2e_run_brimwell || e2e_fail "the running instance did not answer a second launch during the paste"
# The interface answers while the paste is on its way: the words typed after it reach the draft.
e2e_wait_until 10 grep -qF 'typed before the paste and after' "$(e2e_draft_file)" ||
  e2e_fail "the words typed after the paste did not reach the draft: $(head -c 400 "$(e2e_draft_file)")"
e2e_wait_until 20 grep -qF 'The copied text (50 MB) was not pasted' "$E2E_TMP/logs/brimwell.log" ||
  e2e_fail "no notice said the paste was too large"

start=$(date +%s%N)
kill -TERM "$BRIMWELL_PID"
e2e_wait_for_exit "$BRIMWELL_PID" 5 || e2e_fail "SIGTERM did not end Brimwell within 5 s"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "ended ${elapsed_ms} ms after SIGTERM"
grep -qF 'typed before the paste and after' "$(e2e_draft_file)" "$(notes_file)" 2>/dev/null ||
  e2e_fail "the typed words were lost"
size=$(stat -c %s "$(e2e_settings_file)")
[ "$size" -lt 1000000 ] || e2e_fail "the settings grew to $size bytes"
e2e_pass
