#!/usr/bin/env bash
# A picture of words larger than any text that is read (an uncompressed PNG of about 20 MB, as a
# photo or a 5K screenshot is) copied by another program and pasted with Ctrl+V on the notes page
# is read whole and becomes text in the note; one larger than a picture file that is read (about
# 70 MB) says it is too large rather than nothing.
source "$(dirname "$0")/lib.sh"
e2e_require_tools xclip xdotool convert

notes_file() { echo "$(e2e_support_dir)/Notes/notes.json"; }
renderer="$(dirname "$BRIMWELL_BIN")/brimwell-render-words"
[ -x "$renderer" ] || e2e_fail "brimwell-render-words is not built"
clipboard_offers() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx "$1"; }

# Words on a large canvas, stored as PNG without compression, in colour: every pixel takes its
# three bytes.
uncompressed_picture() { # SIZE FILE LINE...
  local size="$1" file="$2"
  shift 2
  QT_QPA_PLATFORM=offscreen "$renderer" --size="$size" "$file.words.png" "$@" || e2e_fail "could not draw the picture"
  convert "$file.words.png" -define png:compression-level=0 -define png:compression-filter=0 \
    -define png:color-type=2 "$file" || e2e_fail "could not store the picture uncompressed"
}

e2e_setup
e2e_set_setting hasSeenWelcome true
log="$E2E_TMP/logs/brimwell.log"

picture="$E2E_TMP/large.png"
uncompressed_picture 3000x2200 "$picture" "Water the tomatoes before noon"
bytes=$(stat -c %s "$picture")
[ "$bytes" -gt $((16 * 1024 * 1024)) ] || e2e_fail "the picture is only $bytes bytes"
e2e_debug "pasting a picture of $bytes bytes"

e2e_start_on_new_note
e2e_spawn xclip-large xclip -quiet -selection clipboard -t image/png -i "$picture"
large_owner=$E2E_LAST_PID
e2e_wait_until 10 clipboard_offers image/png || e2e_fail "xclip does not offer the picture"
xdotool key ctrl+v
e2e_wait_until 120 grep -qF '"text":"Water the tomatoes before noon"' "$(notes_file)" ||
  e2e_fail "the $bytes-byte picture did not become a note: $(grep -F -e OCR -e Pasteboard "$log")"

huge="$E2E_TMP/huge.png"
uncompressed_picture 5000x4700 "$huge" "Far too many bytes to read"
bytes=$(stat -c %s "$huge")
[ "$bytes" -gt $((64 * 1024 * 1024)) ] || e2e_fail "the huge picture is only $bytes bytes"
e2e_spawn xclip-huge xclip -quiet -selection clipboard -t image/png -i "$huge"
# The first owner ends once the second has taken the clipboard.
e2e_wait_until 20 sh -c "! kill -0 $large_owner 2>/dev/null" || e2e_fail "xclip did not take the clipboard"
e2e_wait_until 20 clipboard_offers image/png || e2e_fail "xclip does not offer the huge picture"
xdotool key ctrl+v
e2e_wait_until 60 grep -qF 'The picture (pasteboard) is too large to read' "$log" ||
  e2e_fail "no notice said the $bytes-byte picture was too large: $(grep -F -e OCR -e Pasteboard "$log")"
grep -qF 'Pasteboard does not contain image or file URL payloads' "$log" &&
  e2e_fail "a picture on the clipboard was taken for nothing at all"
grep -qF '"text":"Water the tomatoes before noon"' "$(notes_file)" || e2e_fail "the note was lost"
e2e_pass
