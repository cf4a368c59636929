#!/usr/bin/env bash
# Copies made with xclip while Brimwell runs are captured within a second into "clipboard.json"
# (readable by the user only); what was on the clipboard at launch is not. On the clipboard page
# (Ctrl+Alt+C) Down, Down, Return copies the older entry back to the clipboard and hides the panel.
source "$(dirname "$0")/lib.sh"

e2e_setup
history="$(e2e_support_dir)/clipboard.json"
e2e_set_setting hasSeenWelcome true

# Owns the CLIPBOARD selection with the given text, in the foreground so the harness stops it.
copy() {
  local file="$E2E_TMP/copy-$RANDOM"
  printf '%s' "$1" >"$file"
  e2e_spawn xclip xclip -quiet -selection clipboard -i "$file"
  e2e_wait_until 5 sh -c "[ \"\$(timeout 2 xclip -o -selection clipboard 2>/dev/null)\" = '$1' ]" ||
    e2e_fail "xclip did not take the clipboard with '$1'"
}

# Like e2e_wait_until, to the millisecond. Usage: within_ms MILLISECONDS COMMAND [ARGS...]
within_ms() {
  local deadline=$(($(date +%s%3N) + $1))
  shift
  while ! "$@" >/dev/null 2>&1; do
    [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

copy "there at launch"
e2e_start_on_new_note

copy "first copy"
within_ms 1000 grep -q '"text":"first copy"' "$history" ||
  e2e_fail "the first copy was not captured within a second: $(cat "$history" 2>&1)"
[ "$(stat -c %a "$history")" = 600 ] || e2e_fail "clipboard.json is not private: $(stat -c %a "$history")"
grep -q 'there at launch' "$history" && e2e_fail "the text on the clipboard at launch was captured"

copy "second/copy"
within_ms 1000 grep -q '"text":"second\\/copy"' "$history" ||
  e2e_fail "the second copy was not captured: $(cat "$history")"

focused=$(e2e_focus_count)
e2e_open_page clipboardHistory ctrl+alt+c
e2e_wait_for_focus_after "$focused" '^ClipboardHistoryOverlayView ' || e2e_fail "the clipboard page did not take the keyboard"
xdotool key Down Down Return
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "copying back did not hide the panel"
e2e_wait_until 3 sh -c "[ \"\$(timeout 2 xclip -o -selection clipboard 2>/dev/null)\" = 'first copy' ]" ||
  e2e_fail "the older entry was not copied back: '$(timeout 2 xclip -o -selection clipboard 2>&1)'"

# The copy-back is seen like any other copy: the entry moves to the top, still one entry.
e2e_wait_until 3 sh -c "grep -o '\"text\":\"[^\"]*\"' '$history' | head -n 1 | grep -q 'first copy'" ||
  e2e_fail "the copied-back entry did not move to the top: $(cat "$history")"
[ "$(grep -o '"id"' "$history" | wc -l)" -eq 2 ] || e2e_fail "expected two entries: $(cat "$history")"
[ "$(stat -c %a "$history")" = 600 ] || e2e_fail "clipboard.json lost its private mode"
e2e_pass
