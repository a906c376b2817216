#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map (red west
# half, green east half), a flat SRTM tile under it (N41E002.hgt, 300 m) and
# a GPX document of two waypoints and a route across the map, opens the 3D
# view through the port interface's command request (I|112) and checks on
# screenshots that the route's ground profile is drawn in the route colour
# ([Colores] Rutas, blue) and that the waypoints' icons went into the view
# with their white name labels. Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/3d_rutas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert
DIR=$SX_TMP
sx_map_red_green "$DIR"

# The flat tile, and the waypoints and route on the map in geographic degrees.
sx_hgt "$DIR/N41E002.hgt" 300 300
cat >"$DIR/ruta.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="41.53703" lon="2.18001"><name>Norte</name></wpt>
  <wpt lat="41.53622" lon="2.19201"><name>Este</name></wpt>
  <rte>
    <name>Travesia</name>
    <rtept lat="41.52977" lon="2.17291"><name>R1</name></rtept>
    <rtept lat="41.53887" lon="2.18478"><name>R2</name></rtept>
    <rtept lat="41.53265" lon="2.19685"><name>R3</name></rtept>
  </rte>
</gpx>
GPX

# In the 3D frame's picture: the route's blue, the labels' white and the
# map's red.
cuenta() {
  sx_pixels tally "$1" --crop "$SX_3D_PICTURE" "b > 150 and r < b // 3 and g < b // 3" \
    "r >= 250 and g >= 250 and b >= 250" "r > 90 and g < r // 4 and b < r // 4"
}

sx_home
sx_screen
# The 3D view takes the area the view shows.
sx_start "$DIR/N41E002.hgt" "$DIR/ruta.gpx" "$DIR/a.map"
sx_wait_map
# The tile made the view fit 1 degree: back to the map, 3 m a pixel.
sx_port "O|2.184826,41.535264,3" "centring"
sleep 2
sx_shot rutas_2d
sx_port "I|112" "command 112"
for i in 1 2 3 4 5 6; do
  sleep 5
  if command -v xdotool >/dev/null; then
    # A loaded machine may draw the first frame slowly enough for the
    # slow-driver box.
    xdotool key Escape
    sleep 1
  fi
  sx_shot "rutas3d_$i"
done
sx_stop
sx_no_3d_errors

for i in 1 2 3 4 5 6; do
  [ -f "$SX_SHOTS/rutas3d_$i.png" ] || continue
  read -r azul blanco rojo < <(cuenta "$SX_SHOTS/rutas3d_$i.png")
  # Once the map's textures are drawn (its red half shows).
  [ "${rojo:-0}" -gt 2000 ] && [ "${azul:-0}" -gt 150 ] && [ "${blanco:-0}" -gt 40 ] && break
done
echo "$SX_NAME: the 3D view shows ${azul:-} route, ${blanco:-} label and ${rojo:-} map pixels"
[ "${rojo:-0}" -gt 2000 ] || sx_fail "the map is not drawn in 3D"
[ "${azul:-0}" -gt 150 ] || sx_fail "the route's ground profile is not drawn in 3D"
[ "${blanco:-0}" -gt 40 ] || sx_fail "no waypoint is labelled in 3D"
sx_finish
