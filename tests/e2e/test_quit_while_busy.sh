#!/usr/bin/env bash
# SIGTERM ends Brimwell, with the draft on disk and the lock gone, whatever it is busy with: a
# page-sized picture being read, an export of a notes folder that holds a FIFO (which the export
# leaves out and names, and which never holds it up), a 300 MB draft being read at start; and a
# second launch meanwhile is answered and leaves. How long each takes is bench/quit_latency.sh's.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xclip xdotool

notes_dir() { echo "$(e2e_support_dir)/Notes"; }
lock_gone() { [ ! -e "$(e2e_lock_file)" ]; }
# Ends the running Brimwell with SIGTERM; fails unless it goes (and, unless the second argument
# says "launching", unless it took its lock file with it: one ended in the middle of its launch
# leaves the file, which holds no lock, to the next).
terminate() {
  kill -TERM "$BRIMWELL_PID"
  e2e_wait_for_exit "$BRIMWELL_PID" 10 || e2e_fail "$1: SIGTERM did not end Brimwell"
  [ "${2:-}" = launching ] || lock_gone || e2e_fail "$1: instance.lock is left after quitting"
}
# Has a thread of the given name (as the kernel keeps it, at most 15 characters).
has_thread() { grep -qxF "$2" /proc/"$1"/task/*/comm 2>/dev/null; }

e2e_setup
e2e_set_setting hasSeenWelcome true

# 1. A 4000 x 3000 picture of text being recognised.
picture="$E2E_TMP/page.png"
e2e_render_large_page "$picture"
e2e_start_on_new_note
xdotool type --delay 15 "typed before the picture"
e2e_sync_note_keys
e2e_spawn xclip-picture xclip -quiet -selection clipboard -t image/png -i "$picture"
e2e_wait_until 5 sh -c "xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx image/png" ||
  e2e_fail "xclip does not offer the picture"
xdotool key ctrl+v
e2e_wait_until 10 has_thread "$BRIMWELL_PID" "Text recognitio" || e2e_fail "the picture did not go to recognition"
terminate "during recognition"
grep -qF 'typed before the picture' "$(e2e_draft_file)" ||
  e2e_fail "the draft typed before the picture is not on disk: $(head -c 300 "$(e2e_draft_file)" 2>&1)"

# 2. An export of a notes folder that holds a FIFO.
mkfifo "$(notes_dir)/pipe"
e2e_start_on_new_note
xdotool type --delay 15 "typed before the export"
e2e_sync_note_keys
backups="$HOME/Backups"
mkdir -p "$backups"
e2e_export_notes "$backups"
e2e_wait_until 10 sh -c "ls '$backups'/Brimwell-Backup-*/notes.json" >/dev/null 2>&1 || e2e_fail "no backup was made"
e2e_wait_until 10 grep -qF 'Not copying "pipe" - it is not a file or a folder' "$E2E_TMP/logs/brimwell.log" ||
  e2e_fail "the export did not leave the FIFO out: $(grep -F Storage "$E2E_TMP/logs/brimwell.log")"
[ -p "$(notes_dir)/pipe" ] || e2e_fail "the FIFO in the notes folder was touched"
ls -A "$backups"/Brimwell-Backup-*/ | grep -qx pipe && e2e_fail "the FIFO was copied"
terminate "after the export"
grep -qF 'typed before the export' "$(e2e_draft_file)" "$(notes_dir)/notes.json" ||
  e2e_fail "the words typed before the export are not on disk"
rm -f "$(notes_dir)/pipe"

# 3. A 300 MB draft being read as Brimwell starts, and a second launch meanwhile.
e2e_write_large_draft 300
sum_before=$(md5sum <"$(e2e_draft_file)")
e2e_start_brimwell
e2e_wait_until 10 test -s "$(e2e_lock_file)" || e2e_fail "the instance did not take the lock"
e2e_run_brimwell || e2e_fail "a second launch was not answered while the draft was read"
kill -0 "$BRIMWELL_PID" 2>/dev/null || e2e_fail "the instance is gone"
terminate "during the 300 MB draft" launching
[ "$(md5sum <"$(e2e_draft_file)")" = "$sum_before" ] || e2e_fail "the 300 MB draft changed"
e2e_pass
