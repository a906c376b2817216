#!/usr/bin/env bash
# SIGTERM while a save question is open, in the real program on a virtual
# screen. First start: track A is reversed (command 2215 through the port
# socket) and closed (750) with Yes to its save question, so it is written;
# track B, opened through the port socket, is reversed and closed too, and
# SIGTERM comes while its question is open: the program ends within 10 s with
# status 0, B keeps its bytes and A stays as it was saved. Second start:
# track C is reversed and the window closed as a window manager does: the
# close confirmation comes first, No keeps the window and C selected on the
# map, Yes brings the save list with C still unwritten; SIGTERM under the
# list ends the program, C unwritten and no last-objects workspace written.
# Third start: SIGTERM while the polar editor holds an unsaved polar ends the
# program without writing it. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick's import.
#
#   tools/smoke/cierre_senyal.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
sx_need xvfb-run import xdotool xprop
ORIGINAL=$SX_TMP/original.trk
cp "$2" "$ORIGINAL"

# A new window of the program, not one of those given: prints its id.
ventana_nueva() {  # window...
  local i w
  for ((i = 0; i < 60; i++)); do
    for w in $(sx_windows); do
      [[ " $* " == *" $w "* ]] || { echo "$w"; return 0; }
    done
    sleep 0.5
  done
  return 1
}

# Presses a key in a question window.
responde() {  # window key
  sx_key_on "$1" --clearmodifiers "$2"
}

# SIGTERM; the program must end within 10 s with status 0.
termina() {  # what
  local i status
  kill -TERM "$SX_PID"
  for ((i = 0; i < 100 && $(sx_alive && echo 1 || echo 0) == 1; i++)); do sleep 0.1; done
  if sx_alive; then
    sx_fail "$1: still running 10 s after SIGTERM"
    sx_shot "colgado_$1"
    kill -KILL "$SX_PID" 2>/dev/null
    wait "$SX_PID" 2>/dev/null
  else
    wait "$SX_PID"
    status=$?
    [ $status -eq 0 ] || sx_fail "$1: exit status $status after SIGTERM (expected 0)"
  fi
  SX_PID=
  sx_sanitizers "$1" "$SX_ERR"
}

# The screenshot "antes" and in it the track pixel (black, or the blue of a
# second track) nearest to the map's middle: SX_X and SX_Y, 0 0 without one.
busca_track() {
  sx_shot antes
  read -r SX_X SX_Y < <(sx_py "$SX_SHOTS/antes.png" <<'PY'
import sys
from pixels import read
w, _, p = read(sys.argv[1])
mejor = None
for y in range(200, 560):
    for x in range(300, 700):
        i = (y * w + x) * 3
        r, g, b = p[i], p[i + 1], p[i + 2]
        if (r < 60 and g < 60) and (b < 60 or b > 200):
            d = abs(x - 500) + abs(y - 380)
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("%d %d" % (mejor[1], mejor[2]) if mejor else "0 0")
PY
)
}

# Selects the track nearest the map's middle and reverses it.
invierte() {  # shot
  busca_track
  [ "$SX_X" -gt 0 ] || { sx_fail "no track drawn near the middle of the map"; return 1; }
  sx_select_track || return 1
  sx_port "I|2215" "command 2215"
  sx_wait_shot_change "$1" seleccion 20 0 20 1000 650 || sx_fail "$1: the reversal showed nothing"
}

# ---- First start: per-element save questions.
sx_home
A=$SX_TMP/a.trk
B=$SX_TMP/b.trk
cp "$2" "$A"
cp "$2" "$B"
sx_screen
sx_start "$A"
sx_wait_map
PRINCIPAL=$(sx_windows | head -1)
invierte invertido_a
sx_port "I|750" "command 750"
if PREGUNTA=$(ventana_nueva "$PRINCIPAL"); then
  sleep 1
  sx_shot pregunta_a
  responde "$PREGUNTA" Return
else
  sx_fail "no save question when track A closed"
fi
for ((i = 0; i < 40; i++)); do
  cmp -s "$A" "$ORIGINAL" || break
  sleep 0.5
done
cmp -s "$A" "$ORIGINAL" && sx_fail "Yes did not write track A"
cp "$A" "$SX_TMP/a_guardado.trk"
sx_port "D|$B" "opening track B"
sleep 3
sx_wait_shot_change abierto_b pregunta_a 30 0 20 1000 650 || sx_fail "track B did not show"
invierte invertido_b
sx_port "I|750" "command 750"
if PREGUNTA=$(ventana_nueva "$PRINCIPAL"); then
  sleep 1
  sx_shot pregunta_b
  termina "question of B"
else
  sx_fail "no save question when track B closed"
  sx_stop
fi
cmp -s "$B" "$ORIGINAL" || sx_fail "SIGTERM under the question wrote track B (taken as Yes)"
cmp -s "$A" "$SX_TMP/a_guardado.trk" || sx_fail "track A, saved before, changed"

# ---- Second start: the close order, then SIGTERM under the save list.
sx_home
C=$SX_TMP/c.trk
cp "$2" "$C"
printf 'Cargar_Ultimos_Objetos=1\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$C"
sx_wait_map
PRINCIPAL=$(sx_windows | head -1)
invierte invertido_c
# The pointer off the track: what the map shows then is the selection alone.
quieto() {  # shot
  xdotool mousemove 900 650
  sleep 1.5
  sx_shot "$1"
}
quieto antes_de_cerrar
python3 "$SX_DIR/wm_close.py" "$PRINCIPAL" || sx_fail "the close request was not sent"
if CONFIRMA=$(ventana_nueva "$PRINCIPAL"); then
  sleep 1
  sx_shot confirmacion
  # No, clicked (an Escape's release would reach the map and end its
  # selection): the window and the selected, reversed track stay, unwritten.
  eval "$(xdotool getwindowgeometry --shell "$CONFIRMA")"
  xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 44)) click 1
  sleep 2
  sx_alive || sx_fail "No to the close confirmation ended the program"
  [ -n "$(sx_windows | grep -v "^$PRINCIPAL$")" ] && sx_fail "a question stayed after No"
  quieto tras_no
  # The reversed track stays selected, its selected point marked.
  sx_check "$(sx_differ antes_de_cerrar tras_no 40 90 1000 720)" -lt 10 \
    "pixels of the map changed by No to the close confirmation" "No to the close confirmation changed the map"
  cmp -s "$C" "$ORIGINAL" || sx_fail "No to the close confirmation wrote track C"
else
  sx_fail "no close confirmation"
fi
if sx_alive; then
  python3 "$SX_DIR/wm_close.py" "$PRINCIPAL" || sx_fail "the second close request was not sent"
  if CONFIRMA=$(ventana_nueva "$PRINCIPAL"); then
    sleep 1
    # Yes, clicked: the kept box's focus may still be on No.
    eval "$(xdotool getwindowgeometry --shell "$CONFIRMA")"
    xdotool mousemove $((X + WIDTH - 147)) $((Y + HEIGHT - 44)) click 1
    # The save list comes after the confirmation, C still unwritten.
    if LISTA=$(ventana_nueva "$PRINCIPAL" "$CONFIRMA"); then
      sleep 1
      sx_shot lista
      cmp -s "$C" "$ORIGINAL" || sx_fail "track C was written before its save question"
      termina "save list"
    else
      sx_shot sin_lista
      sx_fail "no save list after Yes to the close confirmation"
      sx_stop
    fi
  else
    sx_fail "no close confirmation on the second close"
    sx_stop
  fi
fi
cmp -s "$C" "$ORIGINAL" || sx_fail "SIGTERM under the save list wrote track C"
[ -e "$SX_HOME/default.cjt" ] && sx_fail "SIGTERM under the save list wrote default.cjt"
grep -q "Cargar_Ultimos_Objetos=1" "$SX_HOME/gps.ini" || sx_fail "gps.ini lost its keys"

# ---- Third start: the polar editor (724) holds a new, unsaved polar; SIGTERM
# ends the program all the same, and the polar is not written.
sx_home
sx_screen
sx_start
sx_wait_map
PRINCIPAL=$(sx_windows | head -1)
sx_port "I|724" "command 724"
if sx_wait_new_window 30 "$PRINCIPAL"; then
  sleep 2
  sx_shot polar
  termina "polar editor"
else
  sx_fail "no polar editor"
  sx_stop
fi
ls "$SX_HOME"/polars/polar*.pol >/dev/null 2>&1 && sx_fail "SIGTERM under the polar editor wrote the polar"
sx_finish
