#!/usr/bin/env bash
# Starts the real program on a virtual screen with two generated tracks and
# opens the graph frame through the port socket (command 703): both altitude
# curves show in their track colours at the heights their points give at
# 10:00 and 10:30; then the mouse (xdotool) moves over a curve and the
# readout labels change and the map's point marker is drawn where that track
# point lies on the map; during playback the play cursor shows over the plot
# and moves, and stop takes it away. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool or ImageMagick's import.
#
#   tools/smoke/graficas.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home
export TZ=UTC
printf '[Graficas]\r\nParamX_Graficas=0\r\nGradient=0\r\n' >>"$SX_HOME/gps.ini"

# Two one-hour tracks, a point a minute from 10:00 to 11:00: red climbs from
# 1000 m by 10 m a minute at 6 km/h, blue sinks from 800 m by 5 m a minute at
# 12 km/h (the lowest and highest values lie on the plot's edges, where the
# axes are drawn: neither falls on the columns looked at).
python3 - "$SX_TMP" <<'PY'
import sys, os
def trk(nombre, rgb, alt0, subida, paso, norte):
    lineas = ["N  " + nombre, "C  %d %d %d 2" % rgb]
    for m in range(61):
        lineas.append("T  31T %.1f %.1f 14-JUL-23 %02d:%02d:00 s %d"
                      % (500000 + paso * m, norte, 10 + m // 60, m % 60, alt0 + subida * m))
    with open(os.path.join(sys.argv[1], nombre + ".trk"), "w") as f:
        f.write("\r\n".join(lineas) + "\r\n")
trk("rojo", (255, 0, 0), 1000, 10, 100, 4650000)
trk("azul", (0, 0, 255), 800, -5, 200, 4649000)
PY

sx_screen
sx_start "$SX_TMP/rojo.trk" "$SX_TMP/azul.trk"
sx_wait_map
sx_shot antes
sx_port "I|703" "command 703"
sx_wait_shot_change grafica antes 30 0 0 1280 900 || sx_fail "command 703 shows nothing"
sleep 2
sx_shot grafica

# The plot lies below the map: its left axis is the first long black
# vertical line of the lower half; 10:00 lies on that line (which covers it).
# The map's red track lies above it.
read -r X00 X60 Y_GRAFICA Y_FONDO MAPA_X0 MAPA_X1 MAPA_Y <<<"$(sx_py "$SX_SHOTS/grafica.png" <<'PY'
import sys
from pixels import graph_axis, read
w, h, d = read(sys.argv[1])
def px(x, y):
    i = (y * w + x) * 3
    return d[i], d[i + 1], d[i + 2]
def es(c, r, g, b):
    return all(abs(c[k] - v) <= 60 for k, v in enumerate((r, g, b)))
eje = graph_axis(w, h, d)
if not eje:
    print(0, 0, 0, 0, 0, 0, 0)
    sys.exit()
x0, top, bottom = eje
# 11:00: the red curve's last point, at the top (its mark reaches a pixel further).
xs = [x - 1 for y in range(top - 3, bottom) for x in range(x0, w) if es(px(x, y), 255, 0, 0)]
# Below the tool bars and right of the button column.
rojos = [(x, y) for y in range(90, top - 60) for x in range(40, w) if es(px(x, y), 255, 0, 0)]
mx = [x for x, _ in rojos]
print(x0, max(xs) if xs else 0, top, bottom, min(mx) if mx else 0, max(mx) if mx else 0,
      rojos[len(rojos) // 2][1] if rojos else 0)
PY
)"
echo "$SX_NAME: plot from x $X00 to $X60, rows $Y_GRAFICA to $Y_FONDO; map track from x $MAPA_X0 to $MAPA_X1 at y $MAPA_Y"
# The columns looked at lie 4 pixels right of the points, clear of the red
# curve's point marks (a few seconds later: under a metre).
X30=$(((X00 + X60) / 2 + 4))
# Heights of each curve at 10:00 and 10:30: 1000 and 1300 m (red), 800 and
# 650 m (blue); on a linear axis the pixel gaps keep the ratios of the metres.
read -r RESULTADO DETALLE <<<"$(sx_py "$SX_SHOTS/grafica.png" $((X00 + 4)) "$X30" "$Y_GRAFICA" "$Y_FONDO" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
xa, xb, y0, y1 = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
def media(x, rgb):
    ys = [y for y in range(y0, y1) if all(abs(d[(y * w + x) * 3 + k] - v) <= 60 for k, v in enumerate(rgb))]
    return sum(ys) / len(ys) if ys else None
r0, r30 = media(xa, (255, 0, 0)), media(xb, (255, 0, 0))
b0, b30 = media(xa, (0, 0, 255)), media(xb, (0, 0, 255))
if None in (r0, r30, b0, b30):
    print("bad", "missing curve colour: red", r0, r30, "blue", b0, b30)
    sys.exit()
por_metro = (r0 - r30) / 300.0
ok = por_metro > 0.05 and abs((b30 - b0) - 150 * por_metro) <= 3 and abs((b0 - r0) - 200 * por_metro) <= 3
print("ok" if ok else "bad", "red %.1f %.1f blue %.1f %.1f (%.3f px/m)" % (r0, r30, b0, b30, por_metro))
PY
)"
echo "$SX_NAME: curves at 10:00 and 10:30: $DETALLE"
[ "$RESULTADO" = ok ] || sx_fail "the curves are not drawn in their colours at their heights: $DETALLE"

# The mouse over the red curve at 10:30: the readout shows its values and the
# map marks its point 30, halfway along the red track.
Y_ROJO=$(sx_py "$SX_SHOTS/grafica.png" "$X30" "$Y_GRAFICA" "$Y_FONDO" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
x, y0, y1 = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ys = [y for y in range(y0, y1) if all(abs(d[(y * w + x) * 3 + k] - v) <= 60 for k, v in enumerate((255, 0, 0)))]
print(int(sum(ys) / len(ys)) if ys else 0)
PY
)
xdotool mousemove "$X30" "$Y_ROJO"
sleep 0.5
xdotool mousemove $((X30 + 1)) "$Y_ROJO"
MX=$(((MAPA_X0 + MAPA_X1) / 2))
for i in $(seq 1 30); do
  sleep 1
  sx_shot lectura
  [ "$(sx_differ grafica lectura $((MX - 12)) $((MAPA_Y - 12)) $((MX + 12)) $((MAPA_Y + 12)))" -gt 20 ] && break
done

# Playback (706) shows the play cursor, a green triangle over the plot, and
# moves it; stop (708) takes it away.
xdotool mousemove 600 150
sx_port "I|706" "command 706"
sleep 2
sx_shot juega1
sleep 3
sx_shot juega2
sx_port "I|708" "command 708"
sleep 2
sx_shot parado
sx_stop
cursor_play() {  # screenshot: "count mean_x" of the green triangle's pixels above the plot
  sx_py "$SX_SHOTS/$1.png" "$X00" "$X60" "$Y_GRAFICA" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
x0, x1, top = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
xs = [x for y in range(max(0, top - 18), top) for x in range(x0, x1 + 9)
      if d[(y * w + x) * 3] < 60 and d[(y * w + x) * 3 + 1] > 200 and d[(y * w + x) * 3 + 2] < 60]
print(len(xs), sum(xs) // len(xs) if xs else 0)
PY
}
read -r N1 X1 <<<"$(cursor_play juega1)"
read -r N2 X2 <<<"$(cursor_play juega2)"
read -r N3 X3 <<<"$(cursor_play parado)"
sx_check "$N1" -gt 10 "green play-cursor pixels during playback" "no play cursor during playback"
sx_check "$X2" -gt "$X1" "x of the play cursor 3 s later (from $X1)" "the play cursor does not move"
sx_check "$N3" -lt 1 "green play-cursor pixels after stop" "the play cursor stays after stop"

# The labels lie on the frame's tool bar, above the plot.
sx_check "$(sx_differ grafica lectura 440 $((Y_GRAFICA - 45)) 620 $((Y_GRAFICA - 15)))" -gt 20 \
  "pixels of the readout labels changed" "the readout labels did not change"
sx_check "$(sx_differ grafica lectura $((MX - 12)) $((MAPA_Y - 12)) $((MX + 12)) $((MAPA_Y + 12)))" -gt 20 \
  "pixels changed at the track point's place on the map" "no point marker on the map"
# Point 10's place is left as it was: the marker is at point 30's.
M10=$((MAPA_X0 + (MAPA_X1 - MAPA_X0) / 6))
sx_check "$(sx_differ grafica lectura $((M10 - 12)) $((MAPA_Y - 12)) $((M10 + 12)) $((MAPA_Y + 12)))" -lt 5 \
  "pixels changed at point 10's place" "the map changed away from the pointed track point"
sx_finish
