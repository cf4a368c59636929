#!/usr/bin/env bash
# On a German desktop (XDG_PICTURES_DIR=~/Bilder), with screenshot history switched on before
# launch, the screenshots its tools save are captured: GNOME's first screenshot makes
# ~/Bilder/Bildschirmfotos and saves "Bildschirmfoto vom <date>.png" in it, and any other picture
# saved there counts as well; a "Bildschirmfoto vom <date>.png" in ~/Bilder itself counts, a photo
# beside it does not.
source "$(dirname "$0")/lib.sh"
tools="$(dirname "$0")/tools"

e2e_setup
e2e_set_setting hasSeenWelcome true
e2e_set_setting screenshotHistoryEnabled true
mkdir -p "$HOME/Bilder"
printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >>"$XDG_CONFIG_HOME/user-dirs.dirs"
python3 "$tools/make_png.py" 500 300 cc6633 "$E2E_TMP/gnome.png"
python3 "$tools/make_png.py" 440 280 33cc66 "$E2E_TMP/other.png"
python3 "$tools/make_png.py" 420 260 3366cc "$E2E_TMP/pictures.png"
python3 "$tools/make_png.py" 400 240 999999 "$E2E_TMP/photo.png"
log="$E2E_TMP/logs/brimwell.log"
captures() { grep -c 'captured a picture of' "$log"; }

export QT_LOGGING_RULES="com.brimwell.app.Screenshots.debug=true"
e2e_start_on_new_note
e2e_hide_overlay

mkdir -p "$HOME/Bilder/Bildschirmfotos"
cat "$E2E_TMP/gnome.png" >"$HOME/Bilder/Bildschirmfotos/Bildschirmfoto vom 2026-12-15 10-00-00.png"
e2e_wait_until 10 grep -q 'captured a picture of 500x300$' "$log" ||
  e2e_fail "the screenshot in ~/Bilder/Bildschirmfotos was not captured"
cat "$E2E_TMP/other.png" >"$HOME/Bilder/Bildschirmfotos/Ausschnitt.png"
e2e_wait_until 10 grep -q 'captured a picture of 440x280$' "$log" ||
  e2e_fail "another picture in ~/Bilder/Bildschirmfotos was not captured"
# A photo in ~/Bilder first: it must not be taken, while the screenshot after it is.
cat "$E2E_TMP/photo.png" >"$HOME/Bilder/Urlaub.png"
cat "$E2E_TMP/pictures.png" >"$HOME/Bilder/Bildschirmfoto vom 2026-12-15 10-00-05.png"
e2e_wait_until 10 grep -q 'captured a picture of 420x260$' "$log" ||
  e2e_fail "the screenshot in ~/Bilder was not captured"
[ "$(captures)" -eq 3 ] || e2e_fail "captured: $(grep 'captured' "$log")"
e2e_pass
