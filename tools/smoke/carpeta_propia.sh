#!/usr/bin/env bash
# A program folder of one's own. SENDERIX_HOME names a folder that does not
# exist yet: on a virtual screen the language question comes first, English is
# chosen, and the main window shows in English with the track given on the
# command line drawn (its route's blue line); no box about the language file or the splash picture
# came, and the folder then holds gps.ini, the log and the program's own files
# (its language file equal to the one beside the executable). Then SIGTERM
# while a box of the start waits for an answer (a language file the user broke,
# before the main window exists), offscreen and on a screen: the program ends
# within 5 s. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick's import.
#
#   tools/smoke/carpeta_propia.sh path/to/senderix track [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix track [out_dir]" "$@"
sx_need xvfb-run import xdotool

EXE_DIR=$(dirname "$(readlink -f "$1")")

# ---- A new folder: the program makes it and fills it.
SX_HOME=$SX_TMP/nueva/casa
sx_runtime
sx_screen
xdotool mousemove 640 450  # the keyboard follows the pointer: over the question
sx_start "$2"
sx_wait_socket 30
sleep 4
sx_shot pregunta
xdotool key Home Return
sx_wait_map 6
sx_shot principal
# The file's route, blue, between its two waypoints: hundreds of pixels of line.
azul=$(sx_pixels tally "$SX_SHOTS/principal.png" --crop 960x640+40+90 'b > 150 and r < 90 and g < 90')
sx_check "$azul" -ge 200 "blue pixels of the file's route on the map" "the file given was not drawn"
# The menu bar reads in English.
if command -v tesseract >/dev/null && command -v convert >/dev/null; then
  principal=$(sx_windows | head -1)
  sx_shot barra "$principal"
  convert "$SX_SHOTS/barra.png" -crop 700x22+0+0 -resize 300% -colorspace Gray "$SX_TMP/ocr.png"
  menus=$(OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 7 2>/dev/null)
  for m in File View Help; do
    grep -qw "$m" <<<"$menus" || sx_fail "the menu bar does not read \"$m\" in English (read: $menus)"
  done
fi
sx_stop "the start in a new folder"
for f in gps.ini senderix.log; do
  [ -s "$SX_HOME/$f" ] || sx_fail "the new folder holds no $f"
done
cmp -s "$SX_HOME/idioma.def" "$EXE_DIR/idioma.def" ||
  sx_fail "the new folder's language file is not the one beside the executable"
if grep -E "Error in Idioma|Splash picture" "$SX_HOME/senderix.log" >"$SX_TMP/errores.txt"; then
  sx_fail "the log tells of missing program files: $(head -3 "$SX_TMP/errores.txt")"
fi
tr -d '\r' <"$SX_HOME/gps.ini" | grep -x "num_idioma=0" >/dev/null || sx_fail "English was not stored in gps.ini"

# ---- SIGTERM under a box of the start, before the main window exists.
termina_en_5() {  # what
  local i status
  kill -TERM "$SX_PID"
  for ((i = 0; i < 50; i++)); do
    sx_alive || break
    sleep 0.1
  done
  if sx_alive; then
    sx_fail "$1: still running 5 s after SIGTERM"
    kill -KILL "$SX_PID" 2>/dev/null
    wait "$SX_PID" 2>/dev/null
  else
    wait "$SX_PID"
    status=$?
    [ $status -eq 0 ] || sx_fail "$1: exit status $status after SIGTERM (expected 0)"
  fi
  SX_PID=
  sx_sanitizers "$1" "$SX_ERR"
  grep -F "End on SIGTERM" "$SX_HOME/senderix.log" >/dev/null || sx_fail "$1: the log does not say \"End on SIGTERM\""
}

caja_rota() {  # on a screen, or offscreen
  sx_home
  printf 'not a language file\r\n' >"$SX_HOME/idioma.def"
  rm -f "$SX_HOME/IDIOMA.FST"
  export SENDERIX_TRACE_COMMANDS=$SX_TMP/traza$SX_SEQ.txt
  sx_start
  unset SENDERIX_TRACE_COMMANDS
  local i
  for ((i = 0; i < 300; i++)); do
    grep -P '^window\tmessage\t' "$SX_TMP/traza$SX_SEQ.txt" >/dev/null 2>&1 && break
    sx_alive || break
    sleep 0.1
  done
  if ! grep -P '^window\tmessage\t' "$SX_TMP/traza$SX_SEQ.txt" >/dev/null 2>&1; then
    sx_fail "$1: no box about the broken language file within 30 s"
    sx_stop
    return
  fi
  sleep 0.5
  termina_en_5 "$1"
}
caja_rota "on a screen"
sx_screen_end
sx_offscreen
caja_rota "offscreen"
sx_finish
