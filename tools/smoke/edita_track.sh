#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track of uneven times and
# a segment break, in the form the program writes it, and deletes one of its
# points as a user would, twice:
#  - a click selects a point of the track, command 762 (through the port
#    socket) takes the track into editing, the Delete key deletes the
#    selected point, 752 saves (the file must have lost a point), 1901
#    undoes the deletion and 752 saves again;
#  - command 773 (delete point) and a click on the track delete the point
#    there, 752 saves (a point fewer again), 1901 undoes it and 752 saves.
# After each undo the file must be the one the program opened, byte for byte
# (times, the break and every value of the point back). Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/edita_track.sh path/to/senderix track.trk [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track.trk [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool convert
sx_home
# The once-only notice that 762 shows is answered in the window test; here it
# would take the keys meant for the map.
grep -q '^\[Windows\]' "$SX_HOME/gps.ini" 2>/dev/null || printf '[Windows]\r\n' >>"$SX_HOME/gps.ini"
printf 'Mostrar_Aviso_Tracks_Cntr=0\r\n' >>"$SX_HOME/gps.ini"
editado=$SX_HOME/editado.trk
cp "$TRACK" "$editado"

# Saves through the port and waits (up to 20 s: a loaded machine is slow)
# until the file is written again, then keeps a copy.
guarda() {  # copy name
  local i
  touch -d '2000-01-01' "$editado"
  sx_port "I|752" "command 752 (save)"
  for ((i = 0; i < 200; i++)); do
    [ "$(stat -c %Y "$editado" 2>/dev/null || echo 0)" -gt 946771200 ] && break
    sleep 0.1
  done
  [ "$i" -lt 200 ] || sx_fail "$1: command 752 wrote nothing"
  sleep 0.5
  cp "$editado" "$SX_TMP/$1.trk"
  cp "$editado" "$SX_SHOTS/$1.trk"
  sx_shot "$1"
}

sx_screen
sx_start "$editado"
sx_wait_map
# A loaded machine shows the map late: up to a minute more for its white.
for ((i = 0; i < 30; i++)); do
  sx_shot espera
  [ "$(sx_pixels count "$SX_SHOTS/espera.png" 255,255,255 --box 100 150 900 650)" -gt 200000 ] && break
  sleep 2
done
sleep 1
sx_find_track
sx_select_track
cp "$editado" "$SX_TMP/original.trk"
# The Delete key on the edited track.
sx_shot sin_editar
sx_port "I|762" "command 762 (edit the track)"
# The track's points show for editing before the key goes.
sx_wait_shot_change editando sin_editar 30 0 20 1000 650 ||
  echo "$SX_NAME: command 762 changed nothing on the map within 30 s"
sleep 0.5
xdotool key Delete
sleep 2
guarda borrado_tecla
sx_port "I|1901" "command 1901 (undo)"
sleep 2
guarda deshecho_tecla
# Command 773 and a click.
sx_shot sin_herramienta
sx_port "I|773" "command 773 (delete point)"
# The tool shows active (its tool bar button) before the click.
sx_wait_shot_change herramienta sin_herramienta 30 0 0 1280 150 ||
  echo "$SX_NAME: command 773 changed nothing at the top of the window within 30 s"
sleep 0.5
# Editing may have laid the map out again: the track is looked for anew.
sx_find_track
xdotool mousemove "$SX_X" "$SX_Y" click 1
sleep 2
guarda borrado_clic
sx_port "I|1901" "command 1901 (undo)"
sleep 2
guarda deshecho_clic
sx_stop

[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
puntos() { grep -c '^T ' "$1" 2>/dev/null || echo 0; }
antes=$(puntos "$TRACK")
for via in tecla clic; do
  borrado=$(puntos "$SX_TMP/borrado_$via.trk")
  echo "$SX_NAME: $via: $antes points, $borrado saved after the deletion"
  [ "$borrado" -eq $((antes - 1)) ] || sx_fail "$via: the deletion did not reach the saved file ($borrado points)"
  if cmp -s "$SX_TMP/original.trk" "$SX_TMP/deshecho_$via.trk"; then
    echo "$SX_NAME: $via: the file saved after the undo is the original"
  else
    sx_fail "$via: the file saved after the undo differs from the original:"
    diff <(tr -d '\r' <"$SX_TMP/original.trk") <(tr -d '\r' <"$SX_TMP/deshecho_$via.trk")
  fi
done
sx_finish
