#!/usr/bin/env bash
# The time from SIGTERM to the end of the process while Brimwell is busy, on a private Xvfb with
# openbox and a fresh HOME: reading a 4000 x 3000 picture of text, exporting a notes folder (2 GB
# of attachments and a FIFO), reading a 300 MB draft at start, and reading a 450 MB notes file
# once the panel is up. Each case runs RUNS times with a
# fresh Brimwell; prints each time, the median and the largest, and the load average before and
# after (goal: every one within 1 s).
#
#   bench/quit_latency.sh [build/brimwell] [RUNS]   (default 5 runs)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export BRIMWELL_BIN="${1:-$here/../build/brimwell}"
runs="${2:-5}"
source "$here/../tests/e2e/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
notes_dir="$(e2e_support_dir)/Notes"
has_thread() { grep -qxF "$2" /proc/"$1"/task/*/comm 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Sends SIGTERM and prints the milliseconds until the process has ended; after 15 s it is killed
# and "15000+" printed.
terminate_and_time() {
  local start
  start=$(now_ms)
  kill -TERM "$BRIMWELL_PID"
  while kill -0 "$BRIMWELL_PID" 2>/dev/null && [ "$(grep -s '^State:' /proc/"$BRIMWELL_PID"/status | cut -f2 | cut -c1)" != Z ]; do
    if [ $(($(now_ms) - start)) -gt 15000 ]; then
      kill -KILL "$BRIMWELL_PID"
      wait "$BRIMWELL_PID" 2>/dev/null
      echo "15000+"
      return
    fi
    sleep 0.005
  done
  echo $(($(now_ms) - start))
  wait "$BRIMWELL_PID" 2>/dev/null
}

summary() {
  tr ' ' '\n' | grep . | sed 's/+$//' | sort -n |
    awk '{ v[NR] = $1 } END { printf "median %d ms, max %d ms", v[int((NR + 1) / 2)], v[NR] }'
}

page="$E2E_TMP/page.png"
e2e_render_large_page "$page"

recognition() {
  e2e_start_on_new_note
  e2e_spawn xclip-picture xclip -quiet -selection clipboard -t image/png -i "$page"
  local owner=$E2E_LAST_PID
  e2e_wait_until 5 sh -c "xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx image/png" ||
    e2e_fail "xclip does not offer the picture"
  xdotool key ctrl+v
  e2e_wait_until 10 has_thread "$BRIMWELL_PID" "Text recognitio" || e2e_fail "the picture did not go to recognition"
  # Well into the reading (which takes seconds).
  sleep 1
  terminate_and_time
  kill "$owner" 2>/dev/null
}

backups="$HOME/Backups"
export_folder() {
  mkdir -p "$notes_dir/Attachments" "$backups"
  [ -p "$notes_dir/pipe" ] || mkfifo "$notes_dir/pipe"
  [ -e "$notes_dir/Attachments/big.bin" ] || truncate -s 2G "$notes_dir/Attachments/big.bin"
  rm -rf "$backups"/Brimwell-Backup-*
  e2e_start_on_new_note
  e2e_export_notes "$backups"
  e2e_wait_until 20 sh -c "ls '$backups'/Brimwell-Backup-*/Attachments/big.bin" >/dev/null 2>&1 ||
    e2e_fail "the export did not start copying"
  terminate_and_time
  rm -rf "$backups"/Brimwell-Backup-*
}

draft_read() {
  e2e_write_large_draft 300
  rm -f "$notes_dir/notes.json"
  e2e_start_brimwell
  e2e_wait_until 10 test -s "$(e2e_lock_file)" || e2e_fail "the instance did not take the lock"
  sleep 0.2
  terminate_and_time
}

# A notes file near its cap (one note of 450 MB among ten), still being read on its worker.
notes_read() {
  rm -f "$(e2e_draft_file)"
  [ -s "$E2E_TMP/big-notes.json" ] || "$here/make_notes.py" 10 "$E2E_TMP/big-notes.json" --big-note 450000000
  cp "$E2E_TMP/big-notes.json" "$notes_dir/notes.json"
  e2e_start_brimwell
  e2e_wait_for_window '^Brimwell$' 20 >/dev/null || e2e_fail "the overlay did not open"
  terminate_and_time
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for case in recognition export_folder draft_read notes_read; do
  times=""
  for run in $(seq 1 "$runs"); do
    times+="$("$case" | tail -n 1) "
  done
  echo "$case: $times -> $(echo "$times" | summary)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -f "$notes_dir/pipe" "$notes_dir/Attachments/big.bin" "$notes_dir/notes.json"
