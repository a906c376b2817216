#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge),
# takes the distance-measuring tool (command 103 through the port socket) and
# clicks two points of the map, west then east. The measurement's box, titled
# with the length caption ("Length", "Longitud"), must show and go with
# Return; then the graph window must show the ground between the two points
# climbing from left to right, and go with Escape. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/medida.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
printf '[Graficas]\r\nParamX_Graficas=1\r\n' >>"$SX_HOME/gps.ini"

sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sx_wait_map
# The relief's drawn area: its leftmost and rightmost coloured columns on the
# screen's middle row; the clicks go a quarter inside each. A loaded machine
# draws the relief late: screenshots up to half a minute.
relieve() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
y = h // 2
def color(x):
    i = (y * w + x) * 3
    r, g, b = p[i:i + 3]
    return max(r, g, b) - min(r, g, b) > 30
xs = [x for x in range(w) if color(x)]
if len(xs) < 200:
    print(0, 0, y)
else:
    a, b = xs[0], xs[-1]
    print(a + (b - a) // 4, b - (b - a) // 4, y)
PY
}
for ((i = 0; i < 30; i++)); do
  sx_shot antes
  read -r XA XB YM < <(relieve "$SX_SHOTS/antes.png")
  [ "${XA:-0}" != 0 ] && break
  sleep 1
done
if [ "${XA:-0}" = 0 ]; then
  sx_fail "no relief drawn on the map"
  sx_stop
  sx_finish
fi
echo "$SX_NAME: measuring from x $XA to x $XB on row $YM"

sx_port "I|103" "command 103 (measure a distance)"
sleep 2
ANTES=$(sx_windows | tr '\n' ' ')
xdotool mousemove "$XA" "$YM" click 1
sleep 1
xdotool mousemove "$(( (XA + XB) / 2 ))" "$YM"
sleep 0.5
xdotool mousemove "$XB" "$YM" click 1
if ! sx_wait_windows 30 "^(Length|Longitud)$"; then
  sx_shot sin_caja
  sx_fail "the measurement shows no box titled with its length caption"
else
  sleep 2
  CAJA=$(xdotool search --onlyvisible --name "^(Length|Longitud)$" | head -1)
  sx_shot caja "$CAJA"
  sx_shot pantalla_caja
  VISTAS="$ANTES $(sx_windows | tr '\n' ' ')"
  sx_key_on "$CAJA" Return
  if ! sx_shoot_new_window grafica 30 $VISTAS; then
    sx_fail "no graph window after the measurement's box"
  else
    VENTANA=$SX_WINDOW
    # The profile: the curve's dark pixels within the axes, leaving out the
    # rows of the horizontal axis and grid lines; its mean row in the left
    # and right quarters of the plot (rows grow downwards).
    read -r CURVA IZQ DER < <(sx_py "$SX_SHOTS/ventana_grafica.png" <<'PY'
import sys
from pixels import ends, read
w, h, p = read(sys.argv[1])
def negro(x, y):
    i = (y * w + x) * 3
    return p[i] < 80 and p[i + 1] < 80 and p[i + 2] < 80
columnas = [sum(1 for y in range(h) if negro(x, y)) for x in range(w)]
eje_y = max(range(w // 2), key=lambda x: columnas[x])
xs = range(eje_y + 3, w - 3)
filas = [sum(1 for x in xs if negro(x, y)) for y in range(h)]
eje_x = max(range(h // 3, h), key=lambda y: filas[y])
arriba = min([y for y in range(h) if negro(eje_y, y)] or [0])
curva = {}
for x in xs:
    ys = [y for y in range(arriba, eje_x - 2) if negro(x, y) and filas[y] < len(xs) // 4]
    if ys:
        curva[x] = sum(ys) / len(ys)
print(ends(curva))
PY
)
    sx_check "${CURVA:-0}" -gt 300 "columns of the graph window with the curve" "the graph window shows no profile"
    sx_check "${IZQ:-0}" -gt "$(( ${DER:-0} + 30 ))" "row of the profile on the left (right: ${DER:-})" \
      "the measured ground does not climb from west to east"
    sx_escape_closes "$VENTANA" "the graph window"
  fi
  sx_alive || sx_fail "the program ended with the measurement"
fi
sx_stop
sx_finish
