#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map (red west
# half, green east half), opens the 3D view through the port interface's
# command request (I|112) as another program would, and checks on
# screenshots that the 3D frame shows the map draped over the ground: in its
# window the lit red and green of the map and the plain ground around it.
# With xdotool a right-button drag over the view must turn it (the picture
# changes). Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/3d.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert
sx_map_red_green "$SX_TMP"

# In the 3D frame's picture: the map's red and green, darker than the 2D
# map's by the lighting, and other ground.
cuenta() {
  sx_pixels tally "$1" --crop "$SX_3D_PICTURE" "r > 90 and g < r // 4 and b < r // 4 and r < 0xd0" \
    "g > 90 and r < g // 4 and b < g // 4 and g < 0xc0" "(r, g, b) not in ((0xd0, 0, 0), (0, 0xc0, 0))"
}

sx_home
# The map has no relief under it: the view opens flat, without first
# offering the area's elevation download.
printf '[3D]\r\nAutoload_3D_Map=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/a.map"
sx_wait_map
sx_shot antes
sx_port "I|112" "command 112"
# A loaded machine draws the map textures late: several screenshots.
for i in 1 2 3 4 5 6; do
  sleep 5
  sx_shot "vista3d_$i"
done
if command -v xdotool >/dev/null; then
  # A loaded machine may have drawn the first frame slowly enough for the
  # slow-driver box: it goes first.
  xdotool key Escape
  sleep 1
  xdotool mousemove 300 300 mousedown 3 mousemove 340 305 sleep 0.3 mousemove 380 310 sleep 0.3 mouseup 3
  sleep 2
  sx_shot girada
fi
sx_stop
sx_no_3d_errors

# The first screenshot that shows the map, else the last.
for i in 1 2 3 4 5 6; do
  [ -f "$SX_SHOTS/vista3d_$i.png" ] || continue
  read -r rojo verde otro < <(cuenta "$SX_SHOTS/vista3d_$i.png")
  [ "${rojo:-0}" -gt 2000 ] && [ "${verde:-0}" -gt 2000 ] && break
done
echo "$SX_NAME: the 3D view shows ${rojo:-} red, ${verde:-} green and ${otro:-} other pixels"
[ "${rojo:-0}" -gt 2000 ] || sx_fail "the red half of the map is not drawn in 3D"
[ "${verde:-0}" -gt 2000 ] || sx_fail "the green half of the map is not drawn in 3D"
[ "${otro:-0}" -gt 2000 ] || sx_fail "no ground or background around the map"

if [ -f "$SX_SHOTS/girada.png" ]; then
  sx_check "$(sx_differ vista3d_6 girada 110 130 550 520 --over 40)" -gt 2000 "pixels the right-button drag changed" \
    "the right-button drag did not turn the view"
fi
sx_finish
