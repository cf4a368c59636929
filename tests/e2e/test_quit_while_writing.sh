#!/usr/bin/env bash
# A note saved with Ctrl+Return just before the quit, while its write of a long notes file is under
# way: with 300,000 notes of a paragraph each and Brimwell held to one core that busy loops share,
# the write takes longer than the quit's bound for work that can be dropped. Whether the quit comes
# from SIGTERM or from Ctrl+Q, Brimwell waits for the write, and the note is in "notes.json" once,
# with every earlier note, when the process has ended.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xdotool taskset

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
saves_so_far() { grep -c 'saved the draft into its note' "$E2E_TMP/logs/brimwell.log"; }
count_of() { grep -oF "\"text\":\"$1\"" "$(notes_file)" 2>/dev/null | wc -l; }

e2e_setup
e2e_set_setting hasSeenWelcome true
mkdir -p "$(dirname "$(notes_file)")"
awk 'BEGIN {
  line = "with a paragraph of words"
  while (length(line) < 300) line = line " and more words to write"
  printf "["
  for (i = 1; i <= 300000; i++)
    printf "%s{\"id\":\"%08X-0000-4000-8000-%012X\",\"text\":\"Old note %d %s\",\"createdAt\":%d,\"pinned\":false}",
      (i > 1 ? "," : ""), i, i, i, line, 700000000 + i
  printf "]"
}' >"$(notes_file)"

core=$(($(nproc) - 1))
# Usage: quit_during_write WORDS HOW (sigterm, or ctrl+q)
quit_during_write() {
  local words="$1" how="$2" loops=() n
  e2e_start_on_new_note
  # Every thread, those made later too (they take their maker's), shares one core with the loops.
  taskset -a -p -c "$core" "$BRIMWELL_PID" >/dev/null || e2e_fail "cannot hold Brimwell to one core"
  for n in 1 2 3; do
    e2e_spawn busy-loop taskset -c "$core" sh -c 'while :; do :; done'
    loops+=("$E2E_LAST_PID")
  done
  local saves
  saves=$(saves_so_far)
  xdotool type --delay 15 "$words"
  xdotool key ctrl+Return
  e2e_wait_until 30 sh -c "[ \$(grep -c 'saved the draft into its note' '$E2E_TMP/logs/brimwell.log') -gt $saves ]" ||
    e2e_fail "Ctrl+Return did not save the note"
  xdotool key ctrl+n
  case "$how" in
  sigterm) kill -TERM "$BRIMWELL_PID" ;;
  ctrl+q) xdotool key ctrl+q ;;
  esac
  e2e_wait_for_exit "$BRIMWELL_PID" 60 || e2e_fail "$how did not end Brimwell"
  kill "${loops[@]}"
  [ "$(count_of "$words")" = 1 ] ||
    e2e_fail "\"$words\" saved before $how is not in notes.json once (found $(count_of "$words"))"
  [ "$(grep -o '"text":"Old note [0-9]*' "$(notes_file)" | wc -l)" = 300000 ] ||
    e2e_fail "earlier notes were lost at $how"
}

quit_during_write "saved and then SIGTERM" sigterm
quit_during_write "saved and then Ctrl Q" ctrl+q
e2e_pass
