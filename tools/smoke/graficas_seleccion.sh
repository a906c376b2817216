#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated track and a
# route of two waypoints beside it (one GPX file) and opens the graph frame
# through the port socket (command 703): the two waypoints show as red flags
# above the plot; a drag with the select tool (xdotool) shades the stretch
# in navy on the graph and highlights it in navy on the map; the wheel over
# the chart zooms in (the axis labels change) and back out (nearer the
# first labels again); the 3D view (112) then shows the graph's picture,
# shading included, in its lower part. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool or ImageMagick's import.
#
#   tools/smoke/graficas_seleccion.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home
export TZ=UTC
printf '[Graficas]\r\nParamX_Graficas=0\r\nGradient=0\r\n[3D]\r\nDraw_Graphs_3D=1\r\n' >>"$SX_HOME/gps.ini"

# An hour, a point a minute, about 100 m apart eastwards, climbing 10 m a
# minute; the route's waypoints lie 10 m north of points 20 and 40.
python3 - "$SX_TMP" <<'PY'
import sys, os
pts = []
for m in range(61):
    pts.append('<trkpt lat="42.000000" lon="%.6f"><ele>%d</ele><time>2023-07-14T%02d:%02d:00Z</time></trkpt>'
               % (3.0 + 0.0012 * m, 1000 + 10 * m, 10 + m // 60, m % 60))
wpts = ''.join('<rtept lat="42.000090" lon="%.6f"><name>P%d</name></rtept>' % (3.0 + 0.0012 * i, i) for i in (20, 40))
with open(os.path.join(sys.argv[1], "vuelta.gpx"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke">'
            '<trk><name>vuelta</name><trkseg>' + ''.join(pts) + '</trkseg></trk>'
            '<rte><name>ruta</name>' + wpts + '</rte></gpx>\n')
PY

sx_screen
sx_start "$SX_TMP/vuelta.gpx"
sx_wait_map
sx_shot antes
sx_port "I|703" "command 703"
sx_wait_shot_change grafica antes 30 0 0 1280 900 || sx_fail "command 703 shows nothing"
sleep 2
sx_shot grafica

# The plot: its left axis is the first long black vertical line of the lower
# half; its bottom axis the end of that line.
read -r X0 TOP BOTTOM <<<"$(sx_pixels graph-axis "$SX_SHOTS/grafica.png")"
[ "$X0" -gt 0 ] || { sx_fail "no plot found"; sx_stop; sx_finish; }
echo "$SX_NAME: plot from x $X0, rows $TOP to $BOTTOM"

# The flags: red pixels in the seven rows above the plot, in separate groups.
FLAGS=$(sx_py "$SX_SHOTS/grafica.png" "$X0" "$TOP" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
x0, top = int(sys.argv[2]), int(sys.argv[3])
cols = sorted({x for y in range(top - 7, top) for x in range(x0, w)
               if d[(y * w + x) * 3] > 200 and d[(y * w + x) * 3 + 1] < 60 and d[(y * w + x) * 3 + 2] < 60})
grupos = 0
previo = -10
for x in cols:
    if x - previo > 3:
        grupos += 1
    previo = x
print(grupos)
PY
)
sx_check "$FLAGS" -ge 2 "groups of red flag pixels above the plot" "the route's waypoints show no marks"

# A drag with the select tool from a quarter to half of the plot.
W=$(sx_py "$SX_SHOTS/grafica.png" "$X0" "$TOP" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
print(w)
PY
)
XA=$((X0 + (W - X0) / 4))
XB=$((X0 + (W - X0) / 2))
YM=$(((TOP + BOTTOM) / 2 + 20))
xdotool mousemove "$XA" "$YM"
sleep 0.3
xdotool mousedown 1
for x in $(seq "$XA" 20 "$XB"); do
  xdotool mousemove "$x" "$YM"
  sleep 0.05
done
xdotool mousemove "$XB" "$YM"
sleep 0.3
xdotool mouseup 1
sleep 2
sx_shot seleccion
navy() {  # screenshot top bottom [left right]: navy pixels in those rows (and columns)
  sx_py "$SX_SHOTS/$1.png" "$2" "$3" "${4:-0}" "${5:-100000}" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
y0, y1, x0, x1 = (int(a) for a in sys.argv[2:6])
print(sum(1 for y in range(max(0, y0), min(h, y1)) for x in range(max(0, x0), min(w, x1))
          if d[(y * w + x) * 3] < 30 and d[(y * w + x) * 3 + 1] < 30 and 100 <= d[(y * w + x) * 3 + 2] <= 160))
PY
}
sx_check "$(navy seleccion "$TOP" "$BOTTOM")" -gt 200 "navy pixels of the shading on the graph" "the drag shades nothing"
sx_check "$(navy seleccion 60 $((TOP - 60)))" -gt "$(( $(navy grafica 60 $((TOP - 60))) + 20 ))" \
  "navy pixels on the map after the drag" "the map does not highlight the stretch"

# The wheel over the chart: in, the bottom axis' labels change; out again,
# nearer the labels before.
# Low in the plot's last quarter, far from the curve.
xdotool mousemove "$((X0 + (W - X0) * 3 / 4))" "$((BOTTOM - 8))"
sleep 1
sx_shot seleccion
xdotool click 4
sleep 1.5
sx_shot dentro
xdotool click 5
sleep 1.5
sx_shot fuera
ETIQUETAS="$X0 $((BOTTOM + 2)) $((W - 1)) $((BOTTOM + 30))"
D1=$(sx_differ seleccion dentro $ETIQUETAS)
D2=$(sx_differ seleccion fuera $ETIQUETAS)
sx_check "$D1" -gt 20 "label pixels changed by the wheel" "the wheel does not zoom"
sx_check "$D2" -lt "$D1" "label pixels still changed after zooming back out (from $D1)" "the wheel does not zoom back out"

# The 3D view (112) with the graph open shows the graph's picture, navy
# shading included, in its lower right corner.
sx_port "I|112" "command 112"
# A loaded machine opens the view and draws its first frame late, and may
# show the modal "slow 3D" box meanwhile: the view is looked at until the
# picture shows, for up to a minute.
GEO=""
NAVY=0
for ((i = 0; i < 30; i++)); do
  sleep 2
  sx_close_modal "the slow-driver box" || true
  # The 3D view's own window: the program's visible window narrower than the main one.
  GEO=""
  for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -gt 200 ] && [ "$WIDTH" -lt 900 ] && [ "$HEIGHT" -gt 200 ] && GEO="$X $Y $WIDTH $HEIGHT"
  done
  [ -n "$GEO" ] || continue
  sx_shot vista3d
  read -r GX GY GW GH <<<"$GEO"
  NAVY=$(navy vista3d $((GY + GH * 6 / 10)) $((GY + GH)) "$GX" $((GX + GW)))
  [ "${NAVY:-0}" -gt 300 ] && break
done
if [ -z "$GEO" ]; then
  sx_fail "no 3D view window"
else
  sx_check "$NAVY" -gt 300 \
    "navy shading pixels of the graph picture in the 3D view's lower part" "the 3D view shows no graph picture"
fi
sx_stop
sx_finish
