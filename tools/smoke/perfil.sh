#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated track running
# west to east and climbing from 0 to 1000 m; marks a subtrack on it as a user
# does (a right click at a quarter of the track, a click beside the menu,
# command 774; a right click at three quarters, command 775, both through the
# port socket) and asks for its graph (779): the graph window must show the
# stretch's altitude profile rising from left to right, and go with Escape.
# A second start with a route along that track (in magenta) and field 66
# among the live data fields simulates the track (721, its file given in
# gps.ini, the open dialog answered with Return); a click on the route's line
# selects it and 853 gives it to the simulated mobile to follow: the route
# panel shows yellow with the profile and the mobile's red line. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/perfil.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home
export TZ=UTC
printf '[Graficas]\r\nParamX_Graficas=0\r\nGradient=0\r\n' >>"$SX_HOME/gps.ini"

# 61 points a minute and 100 m apart eastwards, 0 to 1000 m high.
python3 - "$SX_TMP" <<'PY'
import sys, os
with open(os.path.join(sys.argv[1], "rampa.trk"), "w", newline="") as f:
    f.write("N  rampa\r\n")
    for m in range(61):
        f.write("T  31T %d.0 4600000.0 14-JUL-23 %02d:%02d:00 s %d\r\n" % (500000 + 100 * m, 10 + m // 60, m % 60,
                                                                        m * 1000 // 60))
PY

sx_screen
sx_start "$SX_TMP/rampa.trk"
sx_wait_map
sx_shot antes
# The track: the row of the map with most black pixels; its points at a
# quarter and at three quarters of its black run.
read -r XA XB YT < <(sx_py "$SX_SHOTS/antes.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def negro(x, y):
    i = (y * w + x) * 3
    return p[i] < 60 and p[i + 1] < 60 and p[i + 2] < 60
mejor = (0, 0, [])
for y in range(150, min(h - 80, 680)):
    xs = [x for x in range(60, w - 60) if negro(x, y)]
    if len(xs) > mejor[0]:
        mejor = (len(xs), y, xs)
n, y, xs = mejor
if n < 100:
    print(0, 0, 0)
else:
    print(xs[len(xs) // 4], xs[len(xs) * 3 // 4], y)
PY
)
if [ "${XA:-0}" = 0 ]; then
  sx_fail "no track drawn on the map"
  sx_stop
  sx_finish
fi
echo "$SX_NAME: track at row $YT, marks at x $XA and $XB"

# A right click at the point (the context menu's position), the menu closed
# by a click on the status bar (Escape would clear the subtrack), the command.
# The menu is the track's, as tall as the screen: the click on the status bar
# is made on the side of the screen the menu does not take.
marca() {  # x id
  local fuera=60
  [ "$1" -lt 512 ] && fuera=960
  xdotool mousemove "$1" "$YT"
  sleep 0.3
  xdotool click 3
  sleep 1.5
  xdotool mousemove "$fuera" 757 click 1
  sleep 1
  sx_port "I|$2" "command $2"
  sleep 1.5
}
marca "$XA" 774
marca "$XB" 775
sx_shot subtrack
ANTES=$(sx_windows)
sx_port "I|779" "command 779 (subtrack graph)"
if ! sx_shoot_new_window grafica 30 $ANTES; then
  sx_fail "command 779 shows no graph window"
else
  VENTANA=$SX_WINDOW
  # The profile in the window: the area under the curve is filled in the
  # track's colour (blue); its height in the plot's left and right quarters.
  read -r CURVA IZQ DER < <(sx_py "$SX_SHOTS/ventana_grafica.png" <<'PY'
import sys
from pixels import ends, read
w, h, p = read(sys.argv[1])
def azul(x, y):
    i = (y * w + x) * 3
    return p[i + 2] > 150 and p[i] < 60 and p[i + 1] < 60
alto = {}
for x in range(w):
    n = sum(1 for y in range(h) if azul(x, y))
    if n > 0:
        alto[x] = n
print(ends(alto))
PY
)
  sx_check "${CURVA:-0}" -gt 400 "columns of the graph window under the curve" "the graph window shows no profile"
  sx_check "${DER:-0}" -gt "$(( ${IZQ:-0} + 30 ))" "height of the profile on the right (left: ${IZQ:-})" \
    "the subtrack's profile does not climb from left to right"
  sx_escape_closes "$VENTANA" "the graph window"
  sx_alive || sx_fail "the program ended with the graph window"
fi
sx_stop
# --- the route panel of the live data fields, while the track is simulated
sx_home
ruta=$SX_TMP/ruta.gpx
python3 - "$ruta" <<'PY'
import math, sys
# The track's line: UTM 31 northing 4600000 from easting 500000 (longitude 3)
# eastwards; 1000 m is about 0.01198 degrees of longitude at 41.5497 N.
paso = 1000 / (111320 * math.cos(math.radians(41.5497)))
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke"><rte><name>perfil</name>')
    for i, km in enumerate((0, 3, 6)):
        f.write('<rtept lat="41.552240" lon="%.6f"><ele>%d</ele><name>R%d</name></rtept>' % (3.0 + km * paso, km * 166, i + 1))
    f.write('</rte></gpx>\n')
PY
# The simulation replays a point a step: the same line 10 m a point, so
# that the mobile is still on the route when the check looks.
python3 - "$SX_TMP" <<'PY'
import sys, os
with open(os.path.join(sys.argv[1], "lenta.trk"), "w", newline="") as f:
    f.write("N  lenta\r\n")
    for m in range(601):
        s = m * 6
        f.write("T  31T %d.0 4600000.0 14-JUL-23 %02d:%02d:%02d s %d\r\n" % (500000 + 10 * m, 10 + s // 3600,
                                                                          s // 60 % 60, s % 60, m * 1000 // 600))
PY
printf '[Colores]\r\nRutas=16711935\r\n[TiempoReal]\r\nTrack_Default_Simulador=%s\r\n' "$SX_TMP/lenta.trk" \
  >>"$SX_HOME/gps.ini"
for k in Campos_Status_MovingMap2 Campos_Status_MovingMap2__Soar Campos_Status_MovingMap2_Terra; do
  printf '%s=66,21,41,\r\n' "$k" >>"$SX_HOME/gps.ini"
done
sx_start "$ruta"
sx_wait_map
sx_shot sin_simulacion
SX_DIALOG_SEEN=$(sx_windows)
sx_port "I|721" "command 721 (simulation)"
sx_dialog_step "simulation file dialog" true
# The route's magenta pixel nearest the middle of the map, "0 0" when none.
linea_ruta() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
mejor = None
# Every row: a line one pixel thick may lie on an odd one.
for y in range(100, h - 100):
    for x in range(40, w - 40, 2):
        i = (y * w + x) * 3
        if p[i] > 200 and p[i + 1] < 60 and p[i + 2] > 200:
            d = (x - w // 2) ** 2 + (y - h // 2) ** 2
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("0 0" if mejor is None else "%d %d" % (mejor[1], mejor[2]))
PY
}
# The panel: yellow pixels, and in their box the red line and the profile
# (anything neither yellow nor red).
panel() {  # picture: "yellow red other"
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
am = [(x, y) for y in range(0, h, 1) for x in range(0, w, 1)
      if p[(y * w + x) * 3] > 230 and p[(y * w + x) * 3 + 1] > 230 and p[(y * w + x) * 3 + 2] < 40]
if len(am) < 500:
    print(len(am), 0, 0)
    sys.exit()
x0 = min(x for x, _ in am); x1 = max(x for x, _ in am)
y0 = min(y for _, y in am); y1 = max(y for _, y in am)
rojo = otro = 0
for y in range(y0, y1 + 1):
    for x in range(x0, x1 + 1):
        r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
        rojo += r > 200 and g < 60 and b < 60
        otro += not (r > 230 and g > 230 and b < 40) and not (r > 200 and g < 60 and b < 60)
print(len(am), rojo, otro)
PY
}
for i in 1 2 3 4 5 6; do
  sleep 3
  sx_shot "panel_$i"
  read -r AMARILLO ROJO OTRO < <(panel "$SX_SHOTS/panel_$i.png")
  [ "${AMARILLO:-0}" -gt 3000 ] && [ "${ROJO:-0}" -gt 10 ] && [ "${OTRO:-0}" -gt 200 ] && break
  # Not followed yet: the route is selected by a click on its line and
  # given to the mobile.
  read -r RX RY < <(linea_ruta "$SX_SHOTS/panel_$i.png")
  if [ "${RX:-0}" -gt 0 ]; then
    xdotool mousemove "$RX" "$RY" click 1
    sleep 1
    sx_port "I|853" "command 853 (follow the route)"
  fi
done
sx_check "${AMARILLO:-0}" -gt 3000 "yellow pixels of the route panel" "no route panel in the live data fields"
sx_check "${ROJO:-0}" -gt 10 "red pixels of the mobile's line on the panel" "the route panel shows no mobile line"
sx_check "${OTRO:-0}" -gt 200 "pixels of the profile on the panel" "the route panel shows no profile"
sx_stop simulation
sx_finish
