#!/usr/bin/env bash
# Starts the real program on a virtual screen with a full-resolution SRTM tile
# (N41E002.hgt, 3601 x 3601) whose ground climbs 3000 m eastwards over 3 km
# round 2.5 E (a 42-degree hillside) and a GPX waypoint standing on that
# slope, opens the 3D view through the port interface (I|112), turns the
# camera with the right button until it looks down 60 degrees, checks on a
# screenshot that the picture is ground only (no sky), right-clicks the
# waypoint and checks that its context menu opens (a popup over the view)
# and that the waypoint, not the ground's map, was selected: once the menu
# is gone the selected waypoint carries its marker. The waypoint's label
# shows whole beside the slope. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/3d_pendiente.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool
DIR=$SX_TMP

python3 - "$DIR/N41E002.hgt" <<'PY'
import struct, sys
n = 3601
fila = b"".join(struct.pack(">h", max(0, min(3000, round((c / (n - 1) - 0.48) / 0.04 * 3000)))) for c in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(fila * n)
PY
# Half-way up the hillside (1500 m).
cat >"$DIR/ladera.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="41.5" lon="2.5"><ele>1500</ele><name>Ladera</name></wpt>
</gpx>
GPX

# The picture's middle, clear of the logo, the cockpit text, the compass and the bars.
MEDIO=400x300+120+210
# Sky (blue well above red and green), and black: the selected waypoint's
# marker is a wire sphere drawn in the black line colour.
cielo() { sx_pixels tally "$1" --crop "$MEDIO" "b > 150 and b > r + 60 and b > g + 30"; }
negro() { sx_pixels tally "$1" --crop "$2" "r < 40 and g < 40 and b < 40"; }
# "x y" on the screen where the waypoint's white label starts (its left and
# bottom edge: the label is written from the waypoint's point), "0 0" without one.
etiqueta() {
  sx_py "$1" "$MEDIO" <<'PY'
import re, sys
import pixels
w, h, p = pixels.read(sys.argv[1], sys.argv[2])
x0, y0 = (int(v) for v in re.match(r"\d+x\d+\+(\d+)\+(\d+)", sys.argv[2]).groups())
blancos = [(i % w, i // w) for i in range(w * h) if min(p[3 * i:3 * i + 3]) >= 235]
if blancos:
    x, _ = min(blancos)
    y = max(b for a, b in blancos if abs(a - x) < 40)
    print(x0 + x, y0 + y)
else:
    print("0 0")
PY
}

sx_home
sx_screen
sx_start "$DIR/N41E002.hgt" "$DIR/ladera.gpx"
sx_wait_map
# The view on the waypoint, 3 m a pixel: the 3D view takes the area it shows.
sx_port "O|2.5,41.5,3" "centring"
sleep 2
sx_port "I|112" "command 112"
# A loaded machine may draw the first frames slowly enough for the
# slow-driver box (shown once a run): it goes before the mouse is used.
for i in 1 2 3 4; do
  sleep 5
  xdotool key Escape
done
sleep 2
sx_shot inicial
# Up to the steepest pitch a right-button drag allows (straight down, 90
# degrees; two drags of 250 pixels at 0.01 rad a pixel reach it from any
# pitch), then 30 degrees back: 52 pixels.
for i in 1 2; do
  xdotool mousemove 330 500 mousedown 3
  for j in $(seq 1 10); do xdotool mousemove_relative -- 0 -25; sleep 0.05; done
  xdotool mouseup 3
  sleep 1
done
sleep 1
sx_shot vertical
xdotool mousemove 330 300 mousedown 3 sleep 0.2 mousemove 330 326 sleep 0.2 mousemove 330 352 sleep 0.2 mouseup 3
sleep 3
sx_shot inclinada
# The right click on the waypoint (its icon stands 10 m above its ground point).
read -r PX PY < <(etiqueta "$SX_SHOTS/inclinada.png")
[ "$PX" -gt 0 ] || sx_fail "the waypoint is not in the view at the steep pitch"
# The label's width in pixels: the ground climbing east beside it must not
# cut "Ladera" short (it read "Lad", about 20 pixels).
ancho=$(sx_py "$SX_SHOTS/inclinada.png" "$PX" "$PY" <<'PY'
import sys
import pixels
w, h, p = pixels.read(sys.argv[1])
x0, y0 = int(sys.argv[2]), int(sys.argv[3])
xs = [x for y in range(max(0, y0 - 14), min(h, y0 + 2)) for x in range(x0, min(w, x0 + 80))
      if min(p[3 * (y * w + x):3 * (y * w + x) + 3]) >= 235]
print(max(xs) - min(xs) + 1 if xs else 0)
PY
)
PY=$((PY + 2))
read -r antes < <(negro "$SX_SHOTS/inclinada.png" "30x30+$((PX - 15))+$((PY - 15))")
xdotool mousemove "$PX" "$PY" sleep 0.3 click 3
# A loaded machine renders the 3D view slowly: the menu and then the marker
# are waited for, not given a fixed time.
for ((i = 0; i < 30; i++)); do
  sleep 1
  sx_shot menu
  [ "$(sx_differ inclinada menu $((PX + 4)) $((PY + 4)) $((PX + 124)) $((PY + 64)) --over 40)" -gt 2000 ] && break
done
xdotool key Escape
for ((i = 0; i < 30; i++)); do
  sleep 1
  sx_shot seleccionada
  read -r marca < <(negro "$SX_SHOTS/seleccionada.png" "30x30+$((PX - 15))+$((PY - 15))")
  [ $(( ${marca:-0} - ${antes:-0} )) -gt 15 ] && break
done
sx_stop
sx_no_3d_errors

sx_check "${ancho:-0}" -ge 32 "the waypoint label's width in pixels" "the waypoint label is cut short"
read -r azul < <(cielo "$SX_SHOTS/inclinada.png")
echo "$SX_NAME: at the steep pitch the picture shows ${azul:-} sky pixels"
sx_check "${azul:-0}" -lt 50 "sky pixels looking down" "the camera does not look down steeply"
# The popup opens at the click plus (4, 4), over the picture.
sx_check "$(sx_differ inclinada menu $((PX + 4)) $((PY + 4)) $((PX + 124)) $((PY + 64)) --over 40)" -gt 2000 \
  "pixels the right click changed beside the pointer" "the waypoint's context menu did not open"
echo "$SX_NAME: black pixels round the waypoint ${antes:-} before, ${marca:-} after the click"
sx_check "$(( ${marca:-0} - ${antes:-0} ))" -gt 15 "marker pixels the selection added" \
  "the right click did not select the waypoint"
sx_finish
