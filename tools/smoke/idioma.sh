#!/usr/bin/env bash
# A first start on a virtual screen: a program folder whose gps.ini does not
# say the language was chosen shows the language question over the splash
# before the main window; choosing English (the first entry) from the
# keyboard stores [General] num_idioma=0 and stops the question, the main
# window then shows, and the next start comes straight up without asking.
# Builds nothing; skipped (exit 0) without xvfb-run, ImageMagick's import or
# xdotool.
#
#   tools/smoke/idioma.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool

sx_home
: >"$SX_HOME/gps.ini"  # a new user's: the question is on
sx_screen
xdotool mousemove 640 450  # the keyboard follows the pointer: over the question
sx_start
sx_wait_socket
sleep 0.5
sx_shot splash
sleep 4
sx_shot pregunta
sleep 2
sx_shot sigue  # the main window waits for the answer
xdotool key Home Return
sleep 4
sx_shot principal
sx_stop "the first start"
ini() { tr -d '\r' <"$SX_HOME/gps.ini" | grep -m1 "^$1=" | cut -d= -f2; }
sx_check "$(ini num_idioma)" = 0 "[General] num_idioma after choosing English" "English was not stored"
sx_check "$(ini Preguntar_Idiomas_Inicio)" = 0 "[Windows] Preguntar_Idiomas_Inicio after the answer" \
  "the question is still on"

if [ "$SX_FAILURES" -eq 0 ]; then
  # The question shows in the middle of the screen, over the splash, and
  # stays until answered; then the main window covers most of the screen.
  sx_check "$(sx_differ splash pregunta 540 350 740 550)" -ge 2000 "pixels the question changed" \
    "no language question over the splash"
  sx_check "$(sx_differ pregunta sigue 0 0 1280 900)" -le 200 "pixels changed while the question waited" \
    "the start went on behind the question"
  sx_check "$(sx_differ sigue principal 0 0 1280 900)" -ge 200000 "pixels the main window changed" \
    "no main window after the answer"
fi

# The next start: no question; once the splash has gone, the same main window.
sx_runtime
sx_start
sx_wait_socket
sleep 8
sx_shot segundo
sx_stop "the second start"
[ "$SX_FAILURES" -eq 0 ] &&
  sx_check "$(sx_differ principal segundo 0 0 1280 900)" -le 20000 "pixels between the two main windows" \
    "the second start differs from the first's main window (asked again?)"
sx_finish
