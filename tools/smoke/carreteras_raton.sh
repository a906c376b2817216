#!/usr/bin/env bash
# Starts the real program on a virtual screen with the generated vector map of
# a road grid in a layer usable for routing (tools/smoke/red.py) and routes
# drawn in red. While the map is edited (318) the polyline edit bar offers the
# road network builder (1627): a click on its button, found through the
# command trace (SENDERIX_TRACE_COMMANDS), asks its two questions and builds
# the network. A new route (803) clicked on a road between two crossings
# offers that road's two ways as arrows, and the alternatives window leaves
# them free; a click on the east arrow and then on the north arrow of the
# crossing reached add two waypoints along the roads: on the screenshot the
# route's red pixels lie on the blue roads' lines (off them only the labels)
# and turn the corner. Then a new track (720) takes a first point by a click,
# the edit bar's "along the roads" button (1647) is clicked and a click three
# blocks east and two north routes the track there along the roads; once the
# button is clicked again the track's black pixels lie on the roads, with no
# diagonal across the blocks. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/carreteras_raton.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
sx_home
printf '[Colores]\r\nRutas=255\r\n' >>"$SX_HOME/gps.ini"
TRAZA=$SX_TMP/traza.txt
export SENDERIX_TRACE_COMMANDS=$TRAZA
sx_screen
sx_start "$SX_TMP/carreteras.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"

# The middle "x y" of the bar button of a command in the last snapshot of the
# bars, waiting up to 20 s for it; "0 0" when none shows.
boton() {  # id
  local i r
  for ((i = 0; i < 40; i++)); do
    r=$(awk -F'\t' -v id="$1" '$1 == "snapshot" { x = 0; y = 0 }
      $1 == "button" && $2 == id && $7 == "1" { x = $3 + int($5 / 2); y = $4 + int($6 / 2) }
      $1 == "end" && x { bx = x; by = y } END { print (bx ? bx " " by : "0 0") }' "$TRAZA")
    [ "$r" != "0 0" ] && { echo "$r"; return; }
    sleep 0.5
  done
  echo "0 0"
}
# The map's area in the trace's last "map" line: "left top width height".
mapa() {
  awk -F'\t' '$1 == "map" { m = $2 " " $3 " " $4 " " $5 } END { print m }' "$TRAZA"
}
corrido() {  # id origin
  grep -qP "^command\t$1\t$2" "$TRAZA"
}

sx_port "I|318" "command 318 (edit the vector map)"
read -r BX BY < <(boton 1627)
if [ "$BX" -gt 0 ]; then
  sx_shot barra
  SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
  xdotool mousemove "$BX" "$BY" click 1
  sx_dialog_step "tolerance question" true
  sx_dialog_step "crossings question" true
  sleep 2
  corrido 1627 toolbar || sx_fail "the button ran no command 1627"
  grep -E "Error #1 creating net info|You should activate" "$SX_ERR" && sx_fail "the network was not built"
else
  sx_fail "the edit bar shows no network builder while the map is edited"
fi

# A new route on the roads.
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_port "I|803" "command 803 (new route)"
sx_dialog_step "routes notice" true
sleep 1.5
sx_shot ruta_nueva
L=$(sx_pixels lines "$SX_SHOTS/ruta_nueva.png" 0,0,255 --box 40 95 1005 570 --min 60)
read -ra XS <<<"${L%;*}"
read -ra YS <<<"${L#*;}"
echo "roads at x ${XS[*]}, y ${YS[*]}"
if [ "${#XS[@]}" -lt 4 ] || [ "${#YS[@]}" -lt 3 ]; then
  sx_fail "the roads do not show"
  sx_stop
  sx_finish
fi
PX=$(((XS[1] + XS[2]) / 2)) PY=${YS[1]}
xdotool mousemove "$PX" "$PY" click 1
sleep 2
sx_shot flechas
grep -qP "^window\tdialog\tAlternativ" "$TRAZA" || sx_fail "no alternatives window"
read -r negros _ < <(sx_pixels dark-around "$SX_SHOTS/flechas.png" "$((PX + 36))" "$PY" --half 6)
sx_check "$negros" -gt 10 "black arrow pixels east of the first waypoint" "the east arrow does not show"
# The east arrow: the route goes on to the crossing, which the view centres.
xdotool mousemove "$((PX + 36))" "$PY"
sleep 0.5
xdotool click 1
sleep 2
read -r MX MY MW MH < <(mapa)
CX=$((MX + MW / 2)) CY=$((MY + MH / 2))
sx_shot cruce
read -r negros _ < <(sx_pixels dark-around "$SX_SHOTS/cruce.png" "$CX" "$((CY - 36))" --half 6)
sx_check "$negros" -gt 10 "black arrow pixels north of the crossing" "no north arrow at the crossing"
xdotool mousemove "$CX" "$((CY - 36))"
sleep 0.5
xdotool click 1
sleep 2
sx_shot ruta
caja="$MX $MY $((MX + MW - 20)) $((MY + MH - 20))"
read -r sobre fuera tramo <<<"$(sx_pixels on-lines "$SX_SHOTS/ruta.png" 255,0,0 0,0,255 --box $caja)"
sx_check "$sobre" -ge 150 "route pixels on the roads" "the route is not drawn along the roads"
sx_check "$fuera" -le 60 "route pixels off the roads" "the route leaves the roads"
sx_check "$tramo" -lt 10 "longest straight run of route pixels off the roads" "a leg runs off the roads"

# A track drawn along the roads.
sx_port "I|1601" "command 1601 (end the edit)"
sleep 1
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_port "I|720" "command 720 (draw a new track)"
if sx_wait_new_window 5 $SX_DIALOG_SEEN; then
  sx_dialog_step "tracks notice" true
fi
sleep 1
sx_shot track_nuevo
L=$(sx_pixels lines "$SX_SHOTS/track_nuevo.png" 0,0,255 --box 40 95 1005 730 --min 60)
read -ra XS <<<"${L%;*}"
read -ra YS <<<"${L#*;}"
echo "roads at x ${XS[*]}, y ${YS[*]}"
TX=$(((XS[0] + XS[1]) / 2)) TY=${YS[-1]}
xdotool mousemove "$TX" "$TY" click 1
sleep 1
read -r BX BY < <(boton 1647)
if [ "$BX" -gt 0 ]; then
  xdotool mousemove "$BX" "$BY" click 1
  sleep 1
  corrido 1647 toolbar || sx_fail "the along-the-roads button ran no command 1647"
  # Three blocks east and two north, on the road halfway between two crossings.
  DX=$(((XS[3] + XS[4]) / 2)) DY=${YS[-3]}
  xdotool mousemove "$DX" "$DY" click 1
  sleep 3
  # The button again ends the drawing along the roads: its arrows go and the
  # track (black) shows alone.
  xdotool mousemove "$BX" "$BY" click 1
  sleep 1.5
  sx_shot carretera
  # The map without its scale bar, left of the alternatives window when that
  # still shows.
  read -r MX MY MW MH < <(mapa)
  derecha=$((MX + MW - 20))
  for w in $(xdotool search --onlyvisible --name "Alternativ" 2>/dev/null); do
    izquierda=$(xdotool getwindowgeometry --shell "$w" | awk -F= '$1 == "X" { print $2 }')
    [ -n "$izquierda" ] && [ "$izquierda" -lt "$derecha" ] && derecha=$((izquierda - 1))
  done
  caja="$MX $MY $derecha $((MY + MH - 45))"
  read -r sobre fuera tramo <<<"$(sx_pixels on-lines "$SX_SHOTS/carretera.png" 0,0,0 0,0,255 --box $caja)"
  sx_check "$sobre" -ge 300 "track pixels on the roads" "the track is not drawn along the roads"
  sx_check "$fuera" -le 60 "track pixels off the roads" "the track leaves the roads"
  sx_check "$tramo" -lt 12 "longest straight run of track pixels off the roads" "a stretch of the track runs off the roads"
else
  sx_fail "the edit bar shows no along-the-roads button while a track is drawn"
fi
sx_stop
sx_finish
