#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX track, changes the
# track by command through the port socket (2210: wind and IGC fields added,
# the track marked modified) and asks the program to close (506, the same
# close path as the window's close button): the save question must show and
# hold the program open. Return answers Yes: the program must end by itself
# with status 0, the track file must have been rewritten and, with [Windows]
# Cargar_Ultimos_Objetos on, default.cjt must name the track. Builds nothing;
# skipped (exit 0) without xvfb-run, ImageMagick's import or xdotool.
#
#   tools/smoke/cierre.sh path/to/senderix track.gpx [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix track.gpx [out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool

sx_home
cp "$TRACK" "$SX_HOME/ruta.gpx"
cp "$TRACK" "$SX_TMP/original.gpx"
# The plain close confirmation is off: the save question is the only box.
printf '[Windows]\nCargar_Ultimos_Objetos=1\nMostrar_Aviso_Cerrar=0\n' >"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_HOME/ruta.gpx"
sx_wait_map 9
sx_port "I|2210" "the track's wind command"
sleep 1
sx_shot antes
sx_port "I|506" "the exit command"
sleep 2
sx_shot pregunta
sx_alive || sx_fail "the program ended without asking"
# No window manager gives the box the keyboard: it is given here.
caja=$(xdotool search --onlyvisible --class senderix 2>/dev/null | tail -1)
[ -n "$caja" ] && xdotool windowfocus --sync "$caja" 2>/dev/null
xdotool key Return
for ((i = 0; i < 60; i++)); do
  sx_alive || break
  sleep 0.25
done
if sx_alive; then
  sx_shot despues
  sx_fail "still running after Yes to the save question"
  sx_stop
else
  wait "$SX_PID"
  status=$?
  [ $status -eq 0 ] || sx_fail "exit status $status after the close"
  SX_PID=
  sx_sanitizers "" "$SX_ERR"
fi

# The question box shows over the middle of the window.
sx_check "$(sx_differ antes pregunta 340 250 940 650)" -ge 2000 "pixels the save question changed" \
  "no save question on the screen"
cmp -s "$SX_HOME/ruta.gpx" "$SX_TMP/original.gpx" && sx_fail "the track file was not saved"
if [ -f "$SX_HOME/default.cjt" ]; then
  grep -q "ruta.gpx" "$SX_HOME/default.cjt" || sx_fail "default.cjt does not name the track"
else
  sx_fail "no default.cjt written"
fi
sx_finish
