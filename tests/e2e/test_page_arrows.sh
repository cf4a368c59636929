#!/usr/bin/env bash
# The arrows work on a page opened by its shortcut at once, before and after a click inside it,
# from the hidden overlay and from the notes page: on the clipboard page they choose an entry,
# which Return copies back; on the to-do page Down reaches a task, which Ctrl+Backspace deletes.
# After the voice page (the voice key held and let go, with or without a click meanwhile) the
# notes page takes Escape at once.
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_set_setting hasSeenWelcome true
# Tasks for the to-do page, one deleted by each round.
todos="$HOME/Documents/Brimwell/todos.json"
mkdir -p "$(dirname "$todos")"
{
  printf '['
  for n in $(seq 1 8); do
    [ "$n" -gt 1 ] && printf ','
    printf '{"id":"00000000-0000-4000-8000-%012d","text":"task %d","isDone":false,"isChecked":false,"createdAt":%d}' \
      "$n" "$n" $((700000000 + n))
  done
  printf ']'
} >"$todos"
e2e_start_on_new_note
history="$(e2e_support_dir)/clipboard.json"
tasks() { grep -o '"id"' "$todos" | wc -l; }
newest_entry() { grep -o '"text":"[^"]*"' "$history" | head -n 1; }

# Two copies for the clipboard page's rows.
for words in "first copied words" "second copied words"; do
  printf '%s' "$words" >"$E2E_TMP/copy.txt"
  e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy.txt"
  e2e_wait_until 5 grep -q "$words" "$history" || e2e_fail "the copy of '$words' was not captured"
done

# Brings the overlay to STATE: hidden, or shown on the notes page with the keyboard.
reach() {
  e2e_hide_overlay
  [ "$1" = hidden ] && return 0
  e2e_open_page notes ctrl+alt+n
  e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel has no keyboard"
}

for from in hidden notes; do
  for click in no yes; do
    state="from $from, click $click"
    e2e_debug "$state"

    # Clipboard: a copy made again moves to the top; Down, Down chooses the entry under it.
    printf 'something else' >"$E2E_TMP/copy.txt"
    e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy.txt"
    e2e_wait_until 5 sh -c "[ \"\$(grep -o '\"text\":\"[^\"]*\"' '$history' | head -n 1)\" = '\"text\":\"something else\"' ]" ||
      e2e_fail "the copy made again is not the newest entry: $(newest_entry)"
    reach "$from"
    e2e_open_page clipboardHistory ctrl+alt+c
    [ "$click" = yes ] && e2e_click_page_heading
    xdotool key Down Down Return
    e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Down, Down and Return did not copy an entry ($state)"
    e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard)\" = 'second copied words' ]" ||
      e2e_fail "the second entry was not copied back ($state): $(xclip -o -selection clipboard)"

    # To-do: Down from the input field selects the first task, Ctrl+Backspace deletes it.
    before=$(tasks)
    reach "$from"
    e2e_open_page todo ctrl+alt+t
    [ "$click" = yes ] && e2e_click_page_heading
    xdotool key Down ctrl+BackSpace
    e2e_wait_until 5 sh -c "[ \$(grep -o '\"id\"' '$todos' | wc -l) -lt $before ]" ||
      e2e_fail "Down and Ctrl+Backspace did not delete a task ($state)"

    # Voice: the notes page that comes back on release takes Escape at once.
    reach "$from"
    before=$(e2e_page_count voice)
    notes=$(e2e_page_count notes)
    xdotool keydown ctrl+alt+v
    e2e_wait_for_page voice "$before" || e2e_fail "holding Ctrl+Alt+V did not show the voice page ($state)"
    E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the voice page is not on screen ($state)"
    [ "$click" = yes ] && e2e_click_page_heading
    xdotool keyup v alt ctrl
    e2e_wait_for_page notes "$notes" || e2e_fail "letting go of the voice key did not bring the notes back ($state)"
    xdotool key Escape
    e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape after the voice page did not hide the overlay ($state)"
  done
done
e2e_pass
