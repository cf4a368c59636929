#!/usr/bin/env bash
# Whatever stands in place of "notes.json" that gives no notes (a FIFO, a folder, a link to a device,
# a file its owner cannot read, invalid UTF-8, half-written JSON), the intact
# mirror under Documents gives them: the bad file is kept aside, the list starts from the mirror,
# and the next save writes the mirror's notes with the new one into "notes.json".
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
mirror_file() { echo "$HOME/Documents/Brimwell/notes.json"; }
three_notes() {
  printf '['
  for n in 1 2 3; do
    [ "$n" -gt 1 ] && printf ','
    printf '{"id":"00000000-0000-4000-8000-%012d","text":"mirrored note %d","createdAt":700000000,"pinned":false}' "$n" "$n"
  done
  printf ']'
}

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_run_brimwell_as_a_user || { e2e_log "SKIP: cannot run Brimwell without root's file overrides"; exit 0; }
trap 'status=$?; chmod -R u+rwx "$E2E_TMP" 2>/dev/null; (exit $status); e2e_cleanup' EXIT

for kind in fifo folder device unreadable utf8 half; do
  rm -rf "$(e2e_support_dir)" "$HOME/Documents/Brimwell"
  mkdir -p "$(dirname "$(notes_file)")" "$(dirname "$(mirror_file)")"
  three_notes >"$(mirror_file)"
  case "$kind" in
    fifo) mkfifo "$(notes_file)" ;;
    folder) mkdir "$(notes_file)" ;;
    device) ln -s /dev/zero "$(notes_file)" ;;
    unreadable) three_notes >"$(notes_file)" && chmod 000 "$(notes_file)" ;;
    utf8) printf '[{"id":"00000000-0000-4000-8000-000000000009","text":"\xff\xfe","createdAt":1}]' >"$(notes_file)" ;;
    half) three_notes | head -c 150 >"$(notes_file)" ;;
  esac
  e2e_start_on_new_note
  xdotool type --delay 15 "typed after a $kind"
  xdotool key ctrl+Return
  e2e_wait_until 10 grep -qF "typed after a $kind" "$(notes_file)" 2>/dev/null ||
    e2e_fail "$kind: the note never reached notes.json"
  for n in 1 2 3; do
    grep -qF "\"text\":\"mirrored note $n\"" "$(notes_file)" || e2e_fail "$kind: the mirror's note $n was not taken: $(cat "$(notes_file)")"
  done
  ls -d "$(notes_file)".unreadable-* >/dev/null 2>&1 || e2e_fail "$kind: the bad file was not kept aside"
  ls "$HOME/Documents/Brimwell/" | grep -q kept && e2e_fail "$kind: the good mirror was kept aside"
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "$kind: SIGTERM did not end Brimwell"
  chmod -R u+rwx "$(e2e_support_dir)"
done
e2e_pass
