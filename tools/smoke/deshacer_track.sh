#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track of uneven times and
# a segment break, and edits it as a user would: a click selects a point of
# the track and command 765 (through the port socket) saves it as it is (the
# original, as the program writes it); command 762 takes the track into
# editing, the Delete key deletes the selected point, 765 saves (the file
# must have lost a point), command 1901 undoes the deletion and 765 saves
# again: the file must then be the original, byte for byte (times, the break
# and every value of the point back). Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/deshacer_track.sh path/to/senderix track.trk
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track.trk" "$@"
TRACK=$2
sx_need xvfb-run import xdotool convert
sx_home
editado=$SX_HOME/editado.trk
cp "$TRACK" "$editado"

sx_screen
sx_start "$editado"
sx_wait_map
sx_find_track
xdotool mousemove "$SX_X" "$SX_Y" click 1
sleep 1.5
sx_port "I|765" "command 765 (save)"
sleep 1.5
cp "$editado" "$SX_TMP/original.trk"
sx_port "I|762" "command 762 (edit the track)"
sleep 1.5
xdotool key Delete
sleep 1.5
sx_port "I|765" "command 765 (save)"
sleep 1.5
cp "$editado" "$SX_TMP/borrado.trk"
sx_port "I|1901" "command 1901 (undo)"
sleep 1.5
sx_port "I|765" "command 765 (save)"
sleep 1.5
sx_stop

[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
puntos() { grep -c '^T ' "$1" 2>/dev/null || echo 0; }
antes=$(puntos "$TRACK")
[ "$(puntos "$SX_TMP/original.trk")" -eq "$antes" ] || sx_fail "the first save did not keep the $antes points"
borrado=$(puntos "$SX_TMP/borrado.trk")
echo "$SX_NAME: $antes points, $borrado saved after the deletion"
[ "$borrado" -eq $((antes - 1)) ] || sx_fail "the deletion did not reach the saved file ($borrado points)"
if cmp -s "$SX_TMP/original.trk" "$editado"; then
  echo "$SX_NAME: the file saved after the undo is the original"
else
  sx_fail "the file saved after the undo differs from the original:"
  diff <(tr -d '\r' <"$SX_TMP/original.trk") <(tr -d '\r' <"$editado")
fi
sx_finish
