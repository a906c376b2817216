#!/usr/bin/env bash
# Starts the real program on a virtual screen with the road grid of
# tools/smoke/red.py saved with a routing network that carries turn masks
# (red_giros, beside the program, builds it with the program's builder), in
# on-road mode with routes drawn in red and a home waypoint at the crossing
# of the third north-south and the second east-west road. Live mode without
# a device takes a position beside the grid's south road, and command 271 (go
# home) routes there along the roads: the log names a route with a waypoint
# at each of its two turns, and on the screenshot the route lies on the roads
# and the two crossings where it turns show the manoeuvre pictures (black
# arrows; a symbol that does not load leaves a coloured cross): left at the
# south road, right a crossing further north. Skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/rutas_maniobras.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

GIROS=$(dirname "$SX_EXE")/red_giros
[ -x "$GIROS" ] || { sx_fail "no red_giros beside the program"; sx_finish; }
python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
"$GIROS" "$SX_TMP/carreteras.mpv" "$SX_TMP/giros.mpv" || { sx_fail "red_giros failed"; sx_finish; }
sx_home
# The grid runs from 41.40 N 2.00 E to 41.42 N 2.02 E, a road every 0.004 degrees.
sx_on_road_home 41.404 2.008
sx_screen
sx_start "$SX_TMP/giros.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
sleep 2

# The mobile 11 m north of the south road, between two crossings.
sx_route_home_from 41.4001 2.0020
linea=$SX_ROUTE_LINE
# The start, the left turn off the south road, the right turn towards home,
# the end at the home crossing (straight on along a road is no manoeuvre).
n=$(sed -n 's/.*On-road route to Casa: \([0-9]*\) waypoints.*/\1/p' <<<"$linea" | head -1)
sx_check "${n:-0}" -eq 4 "route waypoints" "the route has not a waypoint at each turn and none more"
sleep 2
sx_shot ruta
sx_stop

caja="210 90 1010 628"
read -r sobre fuera tramo <<<"$(sx_pixels on-lines "$SX_SHOTS/ruta.png" 255,0,0 0,0,255 --box $caja)"
sx_check "$sobre" -ge 250 "route pixels on the roads" "the route is not drawn along the roads"
sx_check "$fuera" -le 40 "route pixels off the roads" "the route leaves the roads"

# The manoeuvre pictures at the crossings: nothing else on the map is black
# there. A picture is drawn 16 pixels wide centred on its waypoint, the left
# arrow's black lying left of the middle, the right arrow's right of it.
IFS=';' read -r columnas filas <<<"$(sx_pixels lines "$SX_SHOTS/ruta.png" 0,0,255 --box $caja)"
giros=()
for x in $columnas; do
  for y in $filas; do
    read -r negros dx _ <<<"$(sx_pixels dark-around "$SX_SHOTS/ruta.png" "$x" "$y")"
    [ "$negros" -ge 15 ] && giros+=("$x $y $negros $dx")
  done
done
echo "crossings with a picture (x y black dx): ${giros[*]/%/,}"
sx_check "${#giros[@]}" -eq 2 "crossings with a manoeuvre picture" "the turns do not show their pictures"
if [ "${#giros[@]}" -eq 2 ]; then
  read -r x1 y1 _ dx1 <<<"${giros[0]}"
  read -r x2 y2 _ dx2 <<<"${giros[1]}"
  # The north one first.
  if awk "BEGIN{exit !($y1 > $y2)}"; then
    read -r x1 y1 dx1 x2 y2 dx2 <<<"$x2 $y2 $dx2 $x1 $y1 $dx1"
  fi
  [ "$x1" = "$x2" ] || sx_fail "the pictures are not at the two ends of one north-south leg"
  awk "BEGIN{exit !($dx2 < -0.5)}" || sx_fail "the south turn's picture is not the left arrow (dx $dx2)"
  awk "BEGIN{exit !($dx1 > 0.5)}" || sx_fail "the north turn's picture is not the right arrow (dx $dx1)"
fi
sx_finish
