#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated IGC flight,
# selects the track with a click and opens its point table (784 through the
# port socket): the table docks under the map with a row per point. Rows 2
# and 3 are selected from the keyboard (the second with Shift), which marks
# their points on the map; the table's menu deletes them, 752 saves, and the
# saved flight must have lost exactly those two fixes. Then the segment table
# (787) and the roadbook (2217) dock in turn. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/tablas_track.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home

vuelo=$SX_HOME/vuelo.igc
python3 - "$vuelo" <<'PY'
import math, sys
lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFPLTPILOTINCHARGE:Test Pilot", "HFDTMGPSDATUM:WGS-1984"]
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
puntos = []
s = 10 * 3600
# A straight leg, 10 s a fix; then twenty climbing turns of 16 s and a glide.
for i in range(30):
    puntos.append((s, 46.0 + i * 0.004, 6.0 + i * 0.006, 1500 + i)); s += 10
lat0, lon0, alt = puntos[-1][1], puntos[-1][2], 1530.0
for k in range(80):
    a = k * math.pi / 2
    puntos.append((s, lat0 + 0.0006 * math.sin(a), lon0 + 0.0009 * (1 - math.cos(a)), int(alt))); s += 4; alt += 6
for i in range(30):
    puntos.append((s, lat0 - i * 0.004, lon0 + i * 0.006, int(alt))); s += 10; alt -= 8
for s, lat, lon, a in puntos:
    lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3), a, a))
with open(sys.argv[1], "w") as f:
    f.write("\r\n".join(lineas) + "\r\n")
PY
cp "$vuelo" "$SX_TMP/original.igc"

sx_screen
sx_start "$vuelo"
sx_wait_map
sleep 2
sx_find_track
sx_select_track
sx_shot sin_tabla
sx_port "I|784" "command 784 (point table)"
sx_wait_shot_change tabla sin_tabla 30 0 350 1280 1024 ||
  sx_fail "command 784 docked nothing under the map within 30 s"
sleep 1
sx_shot tabla
# The table's area: what changed in the lower half of the window.
read -r TX TY TW TH < <(convert "$SX_SHOTS/sin_tabla.png" "$SX_SHOTS/tabla.png" -compose difference -composite \
  -crop 1280x674+0+350 +repage -threshold 10% -format '%@' info: | tr 'x+' '  ' | awk '{print $3, $4 + 350, $1, $2}')
echo "$SX_NAME: the table stands at $TX,$TY (${TW}x$TH)"
[ "${TH:-0}" -gt 60 ] || sx_fail "no table under the map"
# Rows 2 and 3 from the keyboard, then the marks on the map.
xdotool mousemove $((TX + TW / 2)) $((TY + TH - 10)) click 1
sleep 0.5
xdotool key ctrl+Home
sleep 0.3
xdotool key Down Down
sleep 0.3
sx_shot una_fila
xdotool key shift+Down
sleep 2
sx_shot dos_filas
# A marked point: a white 5-pixel square in a black 11-pixel one; each mark
# has 9 pixels whose neighbours 4 pixels away (straight and diagonal) are black.
marcas() {
  sx_py "$SX_SHOTS/$1.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def c(x, y):
    i = (y * w + x) * 3
    return p[i], p[i + 1], p[i + 2]
negro = lambda v: max(v) < 60
blanco = lambda v: min(v) > 200
n = 0
for y in range(5, h - 5):
    for x in range(5, w - 5):
        if blanco(c(x, y)) and all(negro(c(x + dx, y + dy)) for dx in (-4, 0, 4) for dy in (-4, 0, 4) if dx or dy):
            n += 1
print(n // 9)
PY
}
una=$(marcas una_fila)
dos=$(marcas dos_filas)
echo "$SX_NAME: marked points on the map: $una with one row, $dos with two"
[ "$una" -eq 1 ] && [ "$dos" -eq 2 ] || sx_fail "the selected rows are not marked on the map one mark each"
# The table's menu from the keyboard: its third entry deletes.
xdotool key Menu
sleep 1
sx_shot menu
xdotool key Down Down Down Return
sleep 2
sx_shot borrado
touch -d '2000-01-01' "$vuelo"
sx_port "I|752" "command 752 (save)"
for ((i = 0; i < 200; i++)); do
  [ "$(stat -c %Y "$vuelo" 2>/dev/null || echo 0)" -gt 946771200 ] && break
  sleep 0.1
done
sleep 0.5
cp "$vuelo" "$SX_SHOTS/guardado.igc"
sx_shot antes_tramos
sx_port "I|787" "command 787 (segment table)"
sx_wait_shot_change tramos antes_tramos 30 0 350 1280 1024 ||
  sx_fail "command 787 docked nothing under the map within 30 s"
sleep 1
sx_shot tramos
sx_port "I|2217" "command 2217 (roadbook)"
sx_wait_shot_change roadbook tramos 30 0 350 1280 1024 ||
  sx_fail "command 2217 changed nothing under the map within 30 s"
sleep 1
sx_shot roadbook
sx_stop

fijos() { grep -a '^B' "$1" | cut -c2-7; }
antes=$(fijos "$SX_TMP/original.igc" | wc -l)
despues=$(fijos "$SX_SHOTS/guardado.igc" | wc -l)
echo "$SX_NAME: $antes fixes opened, $despues saved"
perdidos=$(comm -23 <(fijos "$SX_TMP/original.igc" | sort) <(fijos "$SX_SHOTS/guardado.igc" | sort) | tr '\n' ' ')
echo "$SX_NAME: fixes gone: $perdidos"
[ "$perdidos" = "100020 100030 " ] || sx_fail "the saved flight did not lose exactly the fixes of rows 2 and 3"
[ "$despues" -eq $((antes - 2)) ] || sx_fail "the saved flight has $despues fixes"
sx_finish
