#!/usr/bin/env bash
# Every page opened by its shortcut takes its keys at once, before and after a click inside it:
# Escape closes the clipboard and to-do pages (the overlay hides) and brings the screenshots,
# settings and shortcuts pages back to the notes page; the arrows choose a clipboard entry, which
# Return copies back.
source "$(dirname "$0")/lib.sh"

export QT_LOGGING_RULES="com.brimwell.app.Overlay.debug=true"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
e2e_start_on_new_note
log="$E2E_TMP/logs/brimwell.log"
shown() { grep -c "page shown: $1" "$log"; }

# Two copies for the clipboard page's rows.
for words in "first copied words" "second copied words"; do
  printf '%s' "$words" >"$E2E_TMP/copy.txt"
  e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy.txt"
  e2e_wait_until 5 grep -q "$words" "$(e2e_support_dir)/clipboard.json" ||
    e2e_fail "the copy of '$words' was not captured"
done

xdotool key Escape
e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not hide the overlay"

# Clicks the page's heading, where a click does nothing but give the page the pointer's attention.
click_inside() {
  local x y w h
  read -r x y w h < <(e2e_window_geometry "$E2E_PANEL")
  xdotool mousemove $((x + w / 2)) $((y + 50)) click 1
  sleep 0.3
}

# Usage: check PAGE OPEN_KEYS CLICK(yes/no) OUTCOME(hides/notes)
check() {
  local page="$1" keys="$2" click="$3" outcome="$4" before
  before=$(shown "$page")
  if [ "$page" = settings ] || [ "$page" = shortcuts ]; then
    xdotool key ctrl+alt+n
    E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the overlay did not open for $page"
    e2e_wait_until 5 e2e_window_has_keyboard "$E2E_PANEL" || e2e_fail "the panel has no keyboard ($page)"
  fi
  xdotool key "$keys"
  e2e_wait_until 5 sh -c "[ \$(grep -c 'page shown: $page' '$log') -gt $before ]" ||
    e2e_fail "$keys did not open the $page page"
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the $page page is not on screen"
  [ "$click" = yes ] && click_inside
  local notes
  notes=$(shown notes)
  xdotool key Escape
  case "$outcome" in
  hides)
    e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape did not close the $page page (click: $click)"
    ;;
  notes)
    e2e_wait_until 5 sh -c "[ \$(grep -c 'page shown: notes' '$log') -gt $notes ]" ||
      e2e_fail "Escape did not bring the $page page back to notes (click: $click)"
    e2e_window_is_viewable "$E2E_PANEL" || e2e_fail "Escape on the $page page hid the overlay (click: $click)"
    xdotool key Escape
    e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Escape on the notes page did not hide the overlay"
    ;;
  esac
}

for click in no yes; do
  check clipboardHistory ctrl+alt+c "$click" hides
  check todo ctrl+alt+t "$click" hides
  check screenshots ctrl+alt+s "$click" notes
  check settings ctrl+comma "$click" notes
  check shortcuts ctrl+slash "$click" notes
done

# The arrows choose an entry at once: Down selects the newest, Return copies it back and closes.
for click in no yes; do
  printf 'something else' >"$E2E_TMP/copy.txt"
  e2e_spawn xclip xclip -quiet -selection clipboard -i "$E2E_TMP/copy.txt"
  e2e_wait_until 5 grep -q 'something else' "$(e2e_support_dir)/clipboard.json" || e2e_fail 'the third copy was not captured'
  sleep 1 # one more poll: a copy made again moves to the top
  before=$(shown clipboardHistory)
  xdotool key ctrl+alt+c
  e2e_wait_until 5 sh -c "[ \$(grep -c 'page shown: clipboardHistory' '$log') -gt $before ]" ||
    e2e_fail "Ctrl+Alt+C did not open the clipboard page"
  E2E_PANEL=$(e2e_wait_for_window '^Brimwell$' 5) || e2e_fail "the clipboard page is not on screen"
  [ "$click" = yes ] && click_inside
  xdotool key Down Down Return
  e2e_wait_for_no_window '^Brimwell$' 5 || e2e_fail "Down, Down and Return did not copy an entry (click: $click)"
  e2e_wait_until 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard)\" = 'second copied words' ]" ||
    e2e_fail "the second entry was not copied back (click: $click): $(xclip -o -selection clipboard)"
done
e2e_pass
