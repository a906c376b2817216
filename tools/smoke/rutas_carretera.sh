#!/usr/bin/env bash
# Starts the real program on a virtual screen with the generated vector map of
# a road grid in a layer usable for routing (tools/smoke/red.py), in on-road
# mode ([TiempoReal] OffRoadOnRoadMode=1), routes drawn in red and a home
# waypoint ("Home.wpt" of the program folder) at the grid's north-east
# crossing. Command 1627 through the port socket builds the map's routing
# network; live mode without a device ("B|") takes a position beside the
# grid's south road from another program ("E|"), and command 271 (go home)
# routes there along the roads: the log names the route, and on the
# screenshot the route's red pixels lie on the blue roads' lines (off them
# only the waypoint's label). A position off the route then makes the moving
# map recalculate it on the routing thread once the next position arrives:
# the log shows one recalculation, drawn along the roads as well. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/rutas_carretera.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
sx_home
# The grid runs from 41.40 N 2.00 E to 41.42 N 2.02 E.
sx_on_road_home 41.42 2.02
LOG=$SX_HOME/senderix.log
sx_screen
sx_start "$SX_TMP/carreteras.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
sx_build_network
sleep 2

# The mobile 11 m north of the south road, between two crossings.
sx_route_home_from 41.4001 2.0020
sleep 2
sx_shot ruta
# The route (pure red) lies on the roads (pure blue, in straight lines): off
# them only the waypoint's label.
caja="210 90 1010 628"
read -r sobre fuera tramo <<<"$(sx_pixels on-lines "$SX_SHOTS/ruta.png" 255,0,0 0,0,255 --box $caja)"
sx_check "$sobre" -ge 250 "route pixels on the roads" "the route is not drawn along the roads"
sx_check "$fuera" -le 40 "route pixels off the roads" "the route leaves the roads"
sx_check "$tramo" -lt 10 "longest straight run of route pixels off the roads" "a leg runs off the roads"

# Off the route, at the grid's middle crossing but one: after 4 s a position
# asks for a recalculation, the next one takes it.
sleep 4
for i in 1 2 3 4 5 6 7 8; do
  sx_port "E|$(sx_gga 41.4080 2.0080)" "sentence off the route"
  sleep 1
  grep -q "On-road route recalculated" "$LOG" 2>/dev/null && break
done
grep "On-road route recalculated" "$LOG" || sx_fail "no recalculation off the route"
n=$(grep -c "On-road route recalculated" "$LOG")
sx_check "$n" -eq 1 "recalculations" "more than one recalculation within 4 s"
sx_shot recalculada
read -r sobre fuera tramo <<<"$(sx_pixels on-lines "$SX_SHOTS/recalculada.png" 255,0,0 0,0,255 --box $caja)"
sx_check "$sobre" -ge 150 "recalculated route pixels on the roads" "the recalculated route is not drawn along the roads"
sx_check "$fuera" -le 40 "recalculated route pixels off the roads" "the recalculated route leaves the roads"
sx_check "$tramo" -lt 10 "longest straight run off the roads" "a recalculated leg runs off the roads"
sx_stop
sx_finish
