#!/usr/bin/env bash
# Starts the real program on a virtual screen with two generated IGC flights,
# the first through the map's middle and the second 3 km south of it. The
# first is selected with a click and its properties shown (451 through the
# port socket): the grid docks at the left at its own width (grabbed). The
# docked set's header menu floats it into a window of its own (grabbed).
# Full screen (136) hides the menu bar (grabbed) and 136 again brings it
# back. A route that runs along the first flight is opened and selected with
# a click; 863 cuts the open tracks along it and the statistics window lists
# one piece, the first flight's, in a single column of values (grabbed).
# 709 closes every track: no track is left on the map.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/frames.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home

uno=$SX_HOME/uno.igc
dos=$SX_HOME/dos.igc
ruta=$SX_HOME/ruta.gpx
python3 - "$uno" "$dos" "$ruta" <<'PY'
import sys
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
def igc(fichero, lat0):
    lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFPLTPILOTINCHARGE:Test Pilot",
              "HFDTMGPSDATUM:WGS-1984"]
    # West to east, a fix each 20 s and about 80 m.
    for i in range(120):
        s = 10 * 3600 + i * 20
        lat, lon = lat0 + i * 0.0002, 6.0 + i * 0.001
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                       1500, 1500))
    with open(fichero, "w") as f:
        f.write("\r\n".join(lineas) + "\r\n")
igc(sys.argv[1], 46.0)
igc(sys.argv[2], 45.97)
# Three waypoints within 100 m of the first flight, none near the second.
with open(sys.argv[3], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">\n<rte><name>Along</name>\n')
    for i, n in ((20, "R1"), (60, "R2"), (100, "R3")):
        f.write('<rtept lat="%.6f" lon="%.6f"><name>%s</name></rtept>\n' % (46.0 + i * 0.0002 + 0.0007, 6.0 + i * 0.001, n))
    f.write("</rte>\n</gpx>\n")
PY



sx_screen
sx_start "$uno" "$dos"
sx_wait_map
sleep 2
principal=$(sx_windows | tr '\n' ' ')

# ---- the properties of the selected track dock at the left
sx_find_track
[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the map's middle"
sx_select_track || sx_fail "the click selected no track"
sx_shot sin_propiedades
sx_port "I|451" "command 451 (properties)"
sx_wait_shot_change propiedades sin_propiedades 30 0 0 640 900 ||
  sx_fail "command 451 docked nothing at the left within 30 s"
sleep 2
sx_shot propiedades
# The docked set's header: the first row of the left half carrying the
# header's gradient, from (218, 214, 182) at its top down to white; it spans
# the set's width.
read -r HX0 HX1 HY < <(sx_py "$SX_SHOTS/propiedades.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
for y in range(30, h):
    xs = [x for x in range(min(w, 640)) if all(abs(c - e) < 6 for c, e in zip(p[(y * w + x) * 3:(y * w + x) * 3 + 3], (218, 214, 182)))]
    if len(xs) > 80:
        print(xs[0], xs[-1], y)
        break
else:
    print(0, 0, 0)
PY
)
echo "$SX_NAME: the docked set's header runs from x $HX0 to $HX1 at y $HY"
if [ "${HY:-0}" -gt 0 ]; then
  # At the left, after the vertical tool bar, at the grid's own width (not the window's half).
  [ "$HX0" -le 60 ] || sx_fail "the properties are not docked at the left"
  ancho=$((HX1 - HX0))
  [ "$ancho" -ge 150 ] && [ "$ancho" -le 520 ] || sx_fail "the docked properties are $ancho pixels wide"
else
  sx_fail "no header on the docked properties"
fi

# ---- the set's header menu floats the grid
xdotool mousemove $((${HX0:-40} + 20)) $((${HY:-60} + 6)) click 3
sleep 1.5
sx_shot menu_cabecera
# Maximise, minimise, vertical, right, horizontal, float.
xdotool key Down Down Down Down Down Down Return
if sx_wait_new_window 30 $principal; then
  sleep 2
  sx_shot flotante
  for w in $(sx_windows); do
    [[ " $principal " == *" $w "* ]] && continue
    g=$(xdotool getwindowgeometry --shell "$w")
    echo "$SX_NAME: floating window \"$(xdotool getwindowname "$w")\" $(sed -n 's/^WIDTH=//p' <<<"$g")x$(sed -n 's/^HEIGHT=//p' <<<"$g")"
  done
  # The map takes the place the grid left: its tool bar moves to the window's left.
  sx_check "$(sx_differ propiedades flotante 340 55 640 90)" -gt 200 "pixels of the map's tool bar that moved" \
    "the map did not take the grid's place"
else
  sx_shot flotante
  sx_fail "the header menu floated no window within 30 s"
fi

# ---- full screen and back
sx_shot normal
sx_port "I|136" "command 136 (full screen)"
sleep 4
sx_shot completa
# The menu bar goes: the strip under the window's top changes.
sx_check "$(sx_differ normal completa 0 0 1280 24)" -gt 200 "pixels of the menu bar changed by full screen" \
  "full screen left the menu bar"
sx_port "I|136" "command 136 (back)"
sleep 4
sx_shot de_vuelta
sx_check "$(sx_differ normal de_vuelta 0 0 1280 24)" -lt 200 "pixels of the menu bar changed after coming back" \
  "the menu bar did not come back"

# ---- the route, selected with a click, cuts the open tracks
for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
  [[ " $principal " == *" $w "* ]] || xdotool windowclose "$w" 2>/dev/null
done
sleep 2
sx_shot sin_ruta
sx_port "D|$ruta" "open the route"
sleep 5
sx_shot con_ruta
# A pixel of the route's line: coloured, not on the map before, away from
# the waypoints' marks (halfway between two of them is where the line runs).
read -r RX RY < <(sx_py "$SX_SHOTS/sin_ruta.png" "$SX_SHOTS/con_ruta.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
mejor = None
for y in range(100, h - 100):
    for x in range(250, w - 50):
        i = (y * w + x) * 3
        r, g, bl = b[i], b[i + 1], b[i + 2]
        if max(r, g, bl) - min(r, g, bl) > 150 and sum(abs(b[i + k] - a[i + k]) for k in range(3)) > 150:
            d = abs(x - 640) + abs(y - 450)
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("0 0" if mejor is None else "%d %d" % (mejor[1], mejor[2]))
PY
)
echo "$SX_NAME: a route pixel at $RX,$RY"
if [ "${RX:-0}" -gt 0 ]; then
  xdotool mousemove "$RX" "$RY" click 1
  sleep 3
  sx_shot ruta_seleccionada
  antes=$(sx_windows | tr '\n' ' ')
  sx_port "I|863" "command 863 (cut along the route)"
  if sx_wait_new_window 30 $antes; then
    sleep 3
    sx_shot estadisticas
    # One piece, one column of values: the table's column lines (199, 199, 199)
    # run the window's height, one more than its value columns.
    for w in $(sx_windows); do
      [[ " $antes " == *" $w "* ]] && continue
      g=$(xdotool getwindowgeometry --shell "$w")
      EX=$(sed -n 's/^X=//p' <<<"$g") EY=$(sed -n 's/^Y=//p' <<<"$g")
      EW=$(sed -n 's/^WIDTH=//p' <<<"$g") EH=$(sed -n 's/^HEIGHT=//p' <<<"$g")
    done
    columnas=$(sx_py "$SX_SHOTS/estadisticas.png" "${EX:-0}" "${EY:-0}" "${EW:-1}" "${EH:-1}" <<'PY'
import sys
from collections import Counter
from pixels import read
w, h, p = read(sys.argv[1])
x0, y0, ancho, alto = (int(v) for v in sys.argv[2:6])
y1 = min(h, y0 + alto - 50)
y0 += 10
n = 0
for x in range(max(0, x0), min(w, x0 + ancho)):
    c = Counter(tuple(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) for y in range(y0, y1))
    if c and c.most_common(1)[0][0] == (199, 199, 199) and c.most_common(1)[0][1] > 0.9 * (y1 - y0):
        n += 1
print(max(n - 1, 0))
PY
)
    sx_check "$columnas" -eq 1 "piece columns in the statistics window" \
      "the statistics window does not list the first flight's piece alone"
    xdotool key Escape
    sleep 2
  else
    sx_shot estadisticas
    sx_fail "command 863 showed no statistics window within 30 s"
  fi
else
  sx_fail "no route drawn on the map"
fi

# ---- 709 closes every track
for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
  [[ " $principal " == *" $w "* ]] || xdotool windowclose "$w" 2>/dev/null
done
sleep 1
sx_port "I|709" "command 709 (close every track)"
sleep 4
sx_shot sin_tracks
# The map's area, inside the window of 1024 x 768: the first flight's black
# pixels, and the second's blue ones in the lower part, away from the route
# (blue as well), before and after.
oscuros() {
  echo "$(sx_pixels tally "$SX_SHOTS/$1.png" --crop 900x540+60+150 'r < 60 and g < 60 and b < 60')" \
    "$(sx_pixels tally "$SX_SHOTS/$1.png" --crop 900x240+60+440 'r < 60 and g < 60 and b > 200')"
}
read -r negros azules < <(oscuros sin_ruta)
echo "$SX_NAME: track pixels before 709: $negros black, $azules blue"
[ "$negros" -gt 300 ] && [ "$azules" -gt 300 ] || sx_fail "the two tracks were not on the map before 709"
read -r negros azules < <(oscuros sin_tracks)
echo "$SX_NAME: track pixels after 709: $negros black, $azules blue"
[ "$negros" -lt 50 ] && [ "$azules" -lt 50 ] || sx_fail "709 left a track on the map"
sx_stop
sx_finish
