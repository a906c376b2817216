#!/usr/bin/env bash
# Starts the real program on a virtual screen with a copy of a track, selects
# the track with a click and reverses it (command 2215 through the port
# socket), then closes the main window as a window manager does: the close
# confirmation shows first; Escape (No) keeps the window and the file; closing
# again, Yes to it and Yes to the save list that follows write the reversed
# track over the file, write the last-objects workspace (default.cjt,
# [Windows] Cargar_Ultimos_Objetos on) and end the program with status 0. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool, xprop or ImageMagick's import.
#
#   tools/smoke/cierre.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
sx_need xvfb-run import xdotool xprop
sx_home
TRACK=$SX_TMP/cierre.trk
cp "$2" "$TRACK"
ORIGINAL=$SX_TMP/original.trk
cp "$2" "$ORIGINAL"
grep -q '^\[Windows\]' "$SX_HOME/gps.ini" 2>/dev/null || printf '[Windows]\r\n' >>"$SX_HOME/gps.ini"
printf 'Cargar_Ultimos_Objetos=1\r\n' >>"$SX_HOME/gps.ini"

# The program's visible windows, one id a line.
ventanas() {
  xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null
}

# Closes the main window and waits for its first question: prints its id.
cierra_y_espera_pregunta() {
  local i w
  python3 "$SX_DIR/wm_close.py" "$PRINCIPAL" || sx_fail "the close request was not sent"
  for ((i = 0; i < 40; i++)); do
    sleep 0.5
    for w in $(ventanas); do
      [ "$w" != "$PRINCIPAL" ] && { echo "$w"; return 0; }
    done
  done
  return 1
}

# Presses a key in the question window.
responde() {  # window key
  sx_key_on "$1" --clearmodifiers "$2"
}

sx_screen
sx_start "$TRACK"
sx_wait_map
PRINCIPAL=$(ventanas | head -1)
sx_find_track
[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
sx_select_track
sx_port "I|2215" "command 2215"
sleep 2
sx_shot invertido

# No to the close confirmation: the window and the file stay.
if PREGUNTA=$(cierra_y_espera_pregunta); then
  sleep 1
  sx_shot pregunta
  responde "$PREGUNTA" Escape
  sleep 2
  sx_alive || sx_fail "Cancel ended the program"
  cmp -s "$TRACK" "$ORIGINAL" || sx_fail "Cancel wrote the track"
  [ -n "$(ventanas | grep -v "^$PRINCIPAL$")" ] && sx_fail "the question stayed after Cancel"
  sx_shot cancelado
else
  sx_fail "no question after the first close"
fi

# Yes to both questions: saved, the workspace written, the program ends on its own.
if sx_alive && PREGUNTA=$(cierra_y_espera_pregunta); then
  responde "$PREGUNTA" Return
  # Then the save list (the close confirmation, [Windows] Mostrar_Aviso_Cerrar, came first).
  for ((i = 0; i < 40 && $(sx_alive && echo 1 || echo 0) == 1; i++)); do
    sleep 0.5
    AVISO=$(ventanas | grep -v -e "^$PRINCIPAL$" -e "^$PREGUNTA$" | head -1)
    if [ -n "$AVISO" ]; then
      sleep 1
      sx_shot aviso
      responde "$AVISO" Return
      PREGUNTA=$AVISO
    fi
  done
  if sx_alive; then
    sx_fail "the program still runs 20 s after Yes"
    sx_stop
  else
    wait "$SX_PID"
    status=$?
    [ $status -eq 0 ] || sx_fail "exit status $status after Yes (expected 0)"
    sx_sanitizers "" "$SX_ERR"
    SX_PID=
  fi
else
  sx_fail "no question after the second close"
  sx_stop
fi

# The first question covers the middle of the map.
sx_check "$(sx_differ invertido pregunta 200 250 800 450)" -gt 2000 "pixels the first question covered" \
  "no question on the screen"
# The file now holds the points in reverse order (the save writes degrees
# where the original had UTM: the altitudes tell the order).
sx_py "$ORIGINAL" "$TRACK" <<'PY' || sx_fail "the saved file does not hold the reversed track"
import sys
def alturas(f):
    return [float(l.split()[7]) for l in open(f, encoding="latin-1") if l.startswith("T ")]
antes, despues = alturas(sys.argv[1]), alturas(sys.argv[2])
print("smoke_cierre: altitudes before %s, after %s" % (antes, despues))
sys.exit(0 if len(antes) > 2 and despues == antes[::-1] else 1)
PY
[ -s "$SX_HOME/default.cjt" ] || sx_fail "no default.cjt in the program folder"
grep -q "cierre.trk" "$SX_HOME/default.cjt" 2>/dev/null || sx_fail "default.cjt does not name the track"
sx_finish
