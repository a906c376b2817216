#!/usr/bin/env bash
# Starts the real program on a virtual screen with two IGC flights, selects
# the first with a click and shows its properties (451 through the port
# socket): the grid docks at the left. Full screen (136) takes the menu bar
# away and covers the screen; 136 again gives the maximised window back. A
# route that runs along the first flight is opened (its first waypoint 250 m
# south of it), selected with a click on that leg, and 863 cuts the tracks
# along it: the statistics window lists the piece of the first flight only.
# Escape closes it; 709 then closes every track. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/frames.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home

# Flight 1: a straight line eastwards through the view's middle; flight 2: a
# short line to the north-west, far from the route.
python3 - "$SX_HOME/uno.igc" "$SX_HOME/dos.igc" <<'PY'
import sys
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
def vuelo(fichero, lat, lon0, n):
    lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFPLTPILOTINCHARGE:Test Pilot", "HFDTMGPSDATUM:WGS-1984"]
    s = 10 * 3600
    for i in range(n):
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2),
                                                       dm(lon0 + i * 0.001, 3), 1500, 1500))
        s += 10
    with open(fichero, "w") as f:
        f.write("\r\n".join(lineas) + "\r\n")
vuelo(sys.argv[1], 46.0, 6.0, 121)
vuelo(sys.argv[2], 46.04, 6.0, 20)
PY
cat >"$SX_HOME/ruta.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>Corte</name>
<rtept lat="45.99775" lon="6.020"><name>R1</name></rtept>
<rtept lat="46.0" lon="6.060"><name>R2</name></rtept>
<rtept lat="46.0" lon="6.100"><name>R3</name></rtept>
</rte>
</gpx>
GPX

sx_screen
sx_start "$SX_HOME/uno.igc" "$SX_HOME/dos.igc"
sx_wait_map
sleep 2
sx_find_track
[ "$SX_Y" -gt 0 ] || sx_fail "no track drawn near the map's middle"
sx_select_track || sx_fail "the click did not select the track"
sx_port "I|451" "command 451 (properties)"
sx_wait_shot_change propiedades seleccion 30 0 60 400 900 || sx_fail "command 451 docked nothing at the left"
sleep 1
sx_shot propiedades
sx_check "$(sx_differ seleccion propiedades 0 60 300 900)" -gt 2000 "pixels the grid changed at the left" \
  "the properties are not docked at the left"

sx_port "I|136" "command 136 (full screen)"
sleep 3
sx_shot completa
sx_port "I|136" "command 136 again"
sleep 3
sx_shot vuelta
# The menu bar's row: the full-screen window has none there.
sx_check "$(sx_differ propiedades completa 0 0 1280 22)" -gt 500 "pixels of the menu bar's row in full screen" \
  "the menu bar did not go in full screen"
sx_check "$(sx_differ propiedades vuelta 0 0 1280 22)" -lt 200 "pixels of the menu bar's row changed after coming back" \
  "the window did not come back as it was"

# The route: what changed on the map when it opened; its south-most pixel is the first leg.
sx_shot sin_ruta
sx_port "D|$SX_HOME/ruta.gpx" "opening the route"
sleep 4
sx_shot con_ruta
read -r RX RY < <(sx_py "$SX_SHOTS/sin_ruta.png" "$SX_SHOTS/con_ruta.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
mejor = None
for y in range(80, h - 60):
    for x in range(320, w - 20):
        i = (y * w + x) * 3
        if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 80 and (mejor is None or y > mejor[1]):
            mejor = (x, y)
print("0 0" if mejor is None else "%d %d" % mejor)
PY
)
echo "$SX_NAME: the route's south-most pixel: $RX $RY"
[ "$RY" -gt 0 ] || sx_fail "the route was not drawn"
xdotool mousemove "$RX" "$((RY - 2))" click 1
sleep 2
sx_shot ruta_elegida
sx_port "I|863" "command 863 (tracks cut along the route)"
sleep 4
sx_shot estadisticas
sx_check "$(sx_differ ruta_elegida estadisticas)" -gt 3000 "pixels the statistics window changed" \
  "command 863 showed no statistics window"
xdotool key Escape
sleep 2
sx_port "I|709" "command 709 (close all tracks)"
sleep 3
sx_shot sin_tracks
sx_stop
sx_check "$(sx_pixels count "$SX_SHOTS/sin_tracks.png" 0,0,0 --within 40 --box 320 100 1200 900)" -lt 200 \
  "dark pixels on the map after 709" "tracks are still drawn after 709"
sx_finish
