#!/usr/bin/env bash
# HOME on a small file system holding 20 notes, which then fills up; a note typed and saved with
# Ctrl+Return cannot be written. "notes.json" and its mirror keep their last good bytes (nothing
# half written replaces them), the log names the file, and once there is room again the note
# reaches both files without another change.
source "$(dirname "$0")/lib.sh"

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
mirror_file() { echo "$HOME/Documents/Brimwell/notes.json"; }

e2e_setup
[ "$(id -u)" = 0 ] || { e2e_log "SKIP: mounting a small file system needs root"; exit 0; }
e2e_make_small_home() {
  local folders
  folders="$(mktemp -d "$E2E_TMP/folders.XXXXXX")"
  cp -a "$HOME/." "$folders/"
  mount -t tmpfs -o size=2m,mode=0700 brimwell-e2e "$HOME" || return 1
  SMALL_HOME_MOUNTED=1
  cp -a "$folders/." "$HOME/"
}
SMALL_HOME_MOUNTED=0
# The mount goes before the clean-up removes the temporary folder, once Brimwell has stopped.
trap 'status=$?
  [ -n "$BRIMWELL_PID" ] && kill -TERM "$BRIMWELL_PID" 2>/dev/null && e2e_wait_for_exit "$BRIMWELL_PID" 10
  [ "$SMALL_HOME_MOUNTED" = 1 ] && umount -l "$HOME"
  (exit $status); e2e_cleanup' EXIT
e2e_make_small_home || { e2e_log "SKIP: this machine does not allow mounting a tmpfs"; exit 0; }

e2e_set_setting hasSeenWelcome true
mkdir -p "$(dirname "$(notes_file)")" "$(dirname "$(mirror_file)")"
{
  printf '['
  for n in $(seq 1 20); do
    [ "$n" -gt 1 ] && printf ','
    printf '{"id":"00000000-0000-4000-8000-%012d","text":"note %d","createdAt":700000000,"pinned":false}' "$n" "$n"
  done
  printf ']'
} >"$(notes_file)"
cp "$(notes_file)" "$(mirror_file)"
cp "$(notes_file)" "$E2E_TMP/notes.good"

e2e_start_on_new_note
# The disk fills up: nothing more fits.
dd if=/dev/zero of="$HOME/filler" bs=64k 2>/dev/null
e2e_debug "free after filling: $(df -B1 --output=avail "$HOME" | tail -n 1)"

xdotool type --delay 15 "typed on a full disk"
xdotool key ctrl+Return
e2e_wait_until 10 grep -qF "No space left on device" "$E2E_TMP/logs/brimwell.log" ||
  e2e_fail "the failed write was not reported"
grep -qF "$(notes_file)" "$E2E_TMP/logs/brimwell.log" || e2e_fail "the report does not name the notes file"
cmp -s "$(notes_file)" "$E2E_TMP/notes.good" ||
  e2e_fail "notes.json was replaced by a failed write: $(head -c 300 "$(notes_file)")"
cmp -s "$(mirror_file)" "$E2E_TMP/notes.good" ||
  e2e_fail "the mirror was replaced after a failed write: $(head -c 300 "$(mirror_file)")"
[ -z "$(find "$HOME" -name '.notes.json.tmp-*')" ] || e2e_fail "a temporary file was left behind"

# Room again: the kept note is written without another change.
rm -f "$HOME/filler"
e2e_wait_until 30 grep -qF '"text":"typed on a full disk"' "$(notes_file)" ||
  e2e_fail "the note never reached notes.json once there was room"
e2e_wait_until 10 grep -qF '"text":"typed on a full disk"' "$(mirror_file)" ||
  e2e_fail "the note never reached the mirror once there was room"
[ "$(grep -o '"text":"note [0-9]*"' "$(notes_file)" | wc -l)" = 20 ] || e2e_fail "earlier notes were lost"
e2e_pass
