#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated IGC flight,
# selects the track with a click and opens its point table (784 through the
# port socket): the table docks under the map with a row per point. Rows 2
# and 3 are selected from the keyboard (the second with Shift), which marks
# their points on the map; the table's menu deletes them, 752 saves, and the
# saved flight must have lost exactly those two fixes. Ctrl+Z twice puts them
# back (saved again: the opened fixes, in order); a double click on the
# current row opens the point editor, whose Position tab takes a typed
# latitude and longitude, and the flight saved after Close holds the point
# there. Then the segment table (787) and the roadbook (2217) dock in turn.
# Builds nothing;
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
# Saves the flight in place (752) into SX_SHOTS/name.igc.
guarda() {  # name
  touch -d '2000-01-01' "$vuelo"
  sx_port "I|752" "command 752 (save)"
  for ((i = 0; i < 200; i++)); do
    [ "$(stat -c %Y "$vuelo" 2>/dev/null || echo 0)" -gt 946771200 ] && break
    sleep 0.1
  done
  sleep 0.5
  cp "$vuelo" "$SX_SHOTS/$1.igc"
}
guarda guardado
# Ctrl+Z in the table, once a point, puts both fixes back.
xdotool key ctrl+z
sleep 0.5
xdotool key ctrl+z
sleep 1.5
sx_shot deshecho
guarda deshecho
# The selected row's middle, from its highlight across the table.
fila_elegida() {
  sx_py "$SX_SHOTS/$1.png" "$TX" "$TY" "$TW" "$TH" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
x0, y0, an, al = map(int, sys.argv[2:6])
filas = []
for y in range(y0, min(h, y0 + al)):
    azul = 0
    for x in range(x0, min(w, x0 + an), 2):
        i = (y * w + x) * 3
        r, g, b = p[i], p[i + 1], p[i + 2]
        azul += b > r + 50 and b > 120
    if azul * 2 > an // 2 * 0.6:
        filas.append(y)
print((filas[0] + filas[-1]) // 2 if filas else -1)
PY
}
fila=$(fila_elegida deshecho)
echo "$SX_NAME: the selected row's middle at y=$fila"
[ "$fila" -gt 0 ] || sx_fail "no selected row in the table after the undo"
# A double click on it opens the point editor.
antes=$(sx_windows | tr '\n' ' ')
xdotool mousemove $((TX + TW / 3)) "$fila" click --repeat 2 --delay 60 1
if sx_shoot_new_window editor 20 $antes; then
  echo "$SX_NAME: the point editor opened as window $SX_WINDOW"
  # Its Position tab: the minutes of the latitude, then of the longitude
  # (the entry's fixed places in the dialog), typed as 30.000'; then Close,
  # at the dialog's lower right corner.
  for y in 83 111; do
    xdotool mousemove --window "$SX_WINDOW" 136 "$y" click 1
    sleep 0.3
    sx_key_on "$SX_WINDOW" ctrl+a
    xdotool type --delay 40 "30.000"
    sleep 0.3
  done
  sx_shot ventana_editada "$SX_WINDOW"
  read -r AN AL < <(xdotool getwindowgeometry "$SX_WINDOW" | awk '/Geometry/ {sub("x", " ", $2); print $2}')
  xdotool mousemove --window "$SX_WINDOW" $((AN - 50)) $((AL - 22)) click 1
  for ((i = 0; i < 20; i++)); do
    sx_windows | grep -x "$SX_WINDOW" >/dev/null || break
    sleep 0.5
  done
  sx_windows | grep -x "$SX_WINDOW" >/dev/null && sx_fail "the point editor did not close on Close"
  guarda editado
else
  sx_fail "a double click on a row opened no window within 20 s"
fi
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
# After the two Ctrl+Z the fixes are back, in order, with their times.
fijos "$SX_SHOTS/deshecho.igc" | cmp -s - <(fijos "$SX_TMP/original.igc") ||
  sx_fail "after Ctrl+Z the saved flight's fixes are not the opened ones"
# The edited point (the row current after the undo, fix 10:00:40) stands at
# 46°30.000'N 006°30.000'E; every other fix is as opened.
editado=$(grep -a '^B100040' "$SX_SHOTS/editado.igc" | cut -c8-24)
echo "$SX_NAME: the edited fix is saved at $editado"
[ "$editado" = "4630000N00630000E" ] || sx_fail "the position typed in the point editor is not in the saved flight"
otros() { grep -a '^B' "$1" | grep -av '^B100040' | cut -c1-24; }
otros "$SX_SHOTS/editado.igc" | cmp -s - <(otros "$SX_TMP/original.igc") ||
  sx_fail "editing one point moved others in the saved flight"
sx_finish
