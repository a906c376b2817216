#!/usr/bin/env bash
# Two runs of the real program on a virtual screen. First, with a generated
# vector map of a road grid west of Barcelona (tools/smoke/red.py, 6 x 6
# roads 0.004 degrees apart from 2.00 E, 41.40 N): command 318 (vector-map
# editing, one map: no question) through the port socket must keep the roads
# drawn; 1605 (new polygon) and three clicks (xdotool) in the middle of
# three of the grid's cells must draw the polygon, and the map saved under a
# new name (363) must hold it at those cells' coordinates; 1901 (undo) must
# take its last point away again. Then the map's layers, chosen in the data
# tree (126), take a new layer (366, its properties accepted): the map saved
# again holds "New Layer" with id 20000. Second, with a flight that climbs
# from 200 m in the west to 2600 m in the east: command 711 must colour the
# track by its altitude, so that its west and east ends take different
# colours. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick.
#
#   tools/smoke/capas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

# The roads' pixels of a screenshot (the layer's pure blue) inside the map.
azules() {  # png
  sx_pixels count "$1" 0,0,255 --within 60 --box 40 90 1005 730
}

# The grid's roads on a screenshot: the x of the six north-south roads from
# west to east and the y of the six east-west ones from south to north, the
# middles of the columns and rows that the blue crosses most; empty when
# there are not six of each.
rejilla() {  # png
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def azul(x, y):
    r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
    return b > 200 and r < 80 and g < 80
x0, x1, y0, y1 = 40, min(w, 1005), 90, min(h, 730)
col = [sum(azul(x, y) for y in range(y0, y1)) for x in range(x0, x1)]
fil = [sum(azul(x, y) for x in range(x0, x1)) for y in range(y0, y1)]
def lineas(cuentas, base):
    alto = max(cuentas) if cuentas else 0
    grupos, actual = [], []
    for i, c in enumerate(cuentas):
        if alto and c > alto / 2:
            actual.append(i + base)
        elif actual:
            grupos.append(actual)
            actual = []
    if actual:
        grupos.append(actual)
    return [sum(g) / len(g) for g in grupos]
xs, ys = lineas(col, x0), lineas(fil, y0)
if len(xs) == 6 and len(ys) == 6:
    print(" ".join("%.1f" % v for v in xs + ys[::-1]))
PY
}

# --- a polygon drawn on the edited vector map, and a new layer
python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
sx_home
sx_screen
sx_start "$SX_TMP/carreteras.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
# Zoomed out (a fifth each time): the grid stays whole when the view takes
# its latitude stretch.
for i in 1 2 3; do
  sx_port "I|102" "command 102 (zoom out)"
  sleep 1
done
sleep 1
xdotool mousemove 1000 120
sleep 1
sx_shot antes
sx_port "I|318" "command 318 (edit the vector map)"
sleep 3
sx_shot modo19
sx_port "I|1605" "command 1605 (new polygon)"
sleep 2
sx_shot editando
read -r -a R < <(rejilla "$SX_SHOTS/editando.png")
[ "${#R[@]}" -eq 12 ] || sx_fail "the road grid is not drawn while the map is edited"
# The middles of three cells: (column, row) from the south-west corner.
celdas=("0 3" "3 3" "1 0")
clics=()
if [ "${#R[@]}" -eq 12 ]; then
  for c in "${celdas[@]}"; do
    read -r i j <<<"$c"
    clics+=("$(python3 -c "import sys; r=[float(v) for v in sys.argv[1:]]; \
print(int(round((r[$i] + r[$i + 1]) / 2)), int(round((r[6 + $j] + r[7 + $j]) / 2)))" "${R[@]}")")
  done
fi
for p in "${clics[@]}"; do
  xdotool mousemove $p click 1
  sleep 0.8
done
xdotool mousemove 1000 120
sleep 1.5
sx_shot poligono
# Saved as a new file (363).
sx_save_through_dialog 363 "$SX_TMP/poligono.mpv" guardado 30
sx_port "I|1901" "command 1901 (undo)"
sleep 1.5
sx_shot deshecho
# The layers of the map in the data tree: its root, "Charts", the map, its layers.
sx_port "I|126" "command 126 (data tree)"
sleep 3
xdotool mousemove 120 78 click 1
sleep 1
xdotool type --delay 50 Maps
sleep 1
xdotool key Right
sleep 1
xdotool key Down Right
sleep 1
xdotool key Down
sleep 2
sx_shot capas_elegidas
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_port "I|366" "command 366 (new layer)"
# Return goes to the open name editor: the dialog's "Aceptar" is clicked,
# 57 pixels from its left and 17 from its bottom.
aceptar() {
  local w g
  for w in $SX_DIALOG; do
    g=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$g"
    [ "${HEIGHT:-0}" -gt 200 ] || continue
    xdotool mousemove $((X + 57)) $((Y + HEIGHT - 17)) click 1
    return
  done
}
sx_dialog_step "new layer's properties" aceptar
sleep 1
sx_save_through_dialog 363 "$SX_TMP/capas.mpv" guardado_capas 30
sx_alive || sx_fail "the program ended while the map was edited"
sx_stop mapa

# The roads stay drawn while the map is edited.
read -r antes_azul < <(azules "$SX_SHOTS/antes.png")
read -r modo_azul < <(azules "$SX_SHOTS/modo19.png")
sx_check "${antes_azul:-0}" -gt 2000 "road pixels before editing" "the road grid is not drawn"
sx_check "${modo_azul:-0}" -gt $((${antes_azul:-0} * 7 / 10)) "road pixels while editing" \
  "the roads vanish from the view while the map is edited"
# The polygon drawn between the clicks, and undo takes its last point away:
# the middle of the polygon changes each time.
if [ "${#clics[@]}" -eq 3 ]; then
  read -r mx my < <(python3 -c "import sys; v=[int(a) for a in sys.argv[1:]]; \
print((v[0] + v[2] + v[4]) // 3, (v[1] + v[3] + v[5]) // 3)" ${clics[@]})
  caja="$((mx - 20)) $((my - 20)) $((mx + 20)) $((my + 20))"
  sx_check "$(sx_differ editando poligono $caja)" -gt 60 "pixels the polygon changed" "the polygon is not drawn"
  sx_check "$(sx_differ poligono deshecho $caja)" -gt 60 "pixels undo changed" \
    "undo did not take the polygon's last point away"
fi
# The saved maps: the polygon at the cells' middles (a pixel is 0.00005
# degrees; a tenth of a cell allowed), the new layer's id and name.
read -r VERTICES ERROR < <(python3 - "$SX_TMP/poligono.mpv" <<'PY'
import struct, sys, zlib
try:
    datos = open(sys.argv[1], "rb").read()
except OSError:
    print(0, 99); sys.exit()
esperados = [(2.002, 41.414), (2.014, 41.414), (2.006, 41.402)]
peor, hallados = 99.0, 0
for i in range(len(datos)):
    if datos[i:i + 1] != b"H" or datos[i + 9:i + 10] != b"x":
        continue
    try:
        plano = zlib.decompress(datos[i + 9:])
    except zlib.error:
        continue
    # An area (kind 3) of four vertices: the three clicks and the closing one.
    for k in range(len(plano) - 8 - 96):
        tipo, n = struct.unpack_from("<ii", plano, k)
        if tipo != 3 or n != 4:
            continue
        v = [struct.unpack_from("<ddd", plano, k + 8 + 24 * m)[:2] for m in range(4)]
        if not all(1 < x < 3 and -90 < y < 90 for x, y in v):
            continue
        hallados = 4
        peor = max(max(abs(x - ex), abs(y - ey)) for (x, y), (ex, ey) in zip(v, esperados))
        print("vertices:", v, file=sys.stderr)
print(hallados, "%.0f" % (peor * 1e6))
PY
)
sx_check "${VERTICES:-0}" -eq 4 "vertices of the saved polygon" "the saved map holds no polygon of the three clicks"
sx_check "${ERROR:-99000000}" -lt 400 "worst distance of a saved vertex from its cell's middle (millionths of a degree)" \
  "the clicked points took other coordinates than those under the pointer"
CAPA=$(python3 - "$SX_TMP/capas.mpv" <<'PY'
import struct, sys
try:
    datos = open(sys.argv[1], "rb").read()
except OSError:
    print(-1); sys.exit()
nombre = b"New Layer"
i = datos.find(struct.pack("<H", len(nombre)) + nombre + b"\0")
print(struct.unpack_from("<i", datos, i - 21)[0] if i >= 21 else -1)
PY
)
sx_check "${CAPA:--1}" -eq 20000 "id of the saved \"New Layer\"" "the saved map holds no \"New Layer\" of id 20000"

# --- a flight coloured by its altitude
python3 - "$SX_TMP/subida.gpx" <<'PY'
import sys
puntos = []
for i in range(241):
    lon = 2.0 + 0.0005 * i
    alt = 200 + 10 * i
    puntos.append('<trkpt lat="41.5" lon="%.4f"><ele>%d</ele><time>2026-07-01T%02d:%02d:%02d Z</time></trkpt>'
                  % (lon, alt, 10 + i // 3600, (i // 60) % 60, i % 60))
texto = ('<?xml version="1.0"?>\n<gpx version="1.1" creator="smoke"><trk><name>subida</name><trkseg>\n'
         + "\n".join(p.replace(" Z", "Z") for p in puntos) + "\n</trkseg></trk></gpx>\n")
open(sys.argv[1], "w").write(texto)
PY
sx_home
grep -q '^\[Windows\]' "$SX_HOME/gps.ini" 2>/dev/null || printf '[Windows]\r\n' >>"$SX_HOME/gps.ini"
printf 'Mostrar_Aviso_Tracks_Cntr=0\r\n' >>"$SX_HOME/gps.ini"
sx_start "$SX_TMP/subida.gpx"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
xdotool mousemove 1000 120
sleep 1
sx_shot sin_color
sx_port "I|711" "command 711 (colour by field)"
sx_wait_shot_change con_color sin_color 30 40 90 1005 730 || sx_fail "command 711 changed nothing on the map"
sleep 1.5
sx_shot con_color
sx_stop vuelo
# The track's pixels are those 711 recoloured; the mean colour of its west
# quarter against that of its east quarter.
read -r PIXELES DISTANCIA < <(sx_py "$SX_SHOTS/sin_color.png" "$SX_SHOTS/con_color.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
cambiados = []
for y in range(90, min(h, 730)):
    for x in range(40, min(w, 1005)):
        i = (y * w + x) * 3
        if sum(abs(a[i + k] - b[i + k]) for k in range(3)) > 60:
            cambiados.append((x, b[i], b[i + 1], b[i + 2]))
if len(cambiados) < 50:
    print(len(cambiados), 0)
else:
    xs = sorted(c[0] for c in cambiados)
    x0, x1 = xs[0], xs[-1]
    def media(sel):
        sel = list(sel)
        return [sum(c[k] for c in sel) / len(sel) for k in (1, 2, 3)]
    oeste = media(c for c in cambiados if c[0] < x0 + (x1 - x0) / 4)
    este = media(c for c in cambiados if c[0] > x1 - (x1 - x0) / 4)
    print(len(cambiados), int(sum(abs(oeste[k] - este[k]) for k in range(3))))
PY
)
sx_check "${PIXELES:-0}" -gt 200 "track pixels 711 recoloured" "command 711 does not colour the track"
sx_check "${DISTANCIA:-0}" -gt 80 "colour distance between the track's west and east quarters" \
  "the track's colour does not follow its altitude"
sx_finish
