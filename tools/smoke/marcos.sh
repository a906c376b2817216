#!/usr/bin/env bash
# Starts the real program on a virtual screen with two generated tracks and a
# route that runs along the first, 150 m north of it. A click selects the
# first track and command 451 (port socket) docks its properties at the left;
# the frame's header menu floats it in a window of its own. Command 136 turns
# the window to full screen (it asks for it, the menu bar gone) and a
# second 136 brings it back as it was. A click on the route and command 863
# show the statistics window of the piece cut from the first track; 709
# closes both tracks (no black track pixel left). Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/marcos.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert xprop
sx_home
export TZ=UTC

# The tracks (black, the default colour): 61 points 100 m apart eastwards,
# the second 3 km north of the first; the route (blue) 150 m north of the first.
python3 - "$SX_TMP" <<'PY'
import sys, os
for nombre, norte in (("uno", 4600000), ("dos", 4603000)):
    with open(os.path.join(sys.argv[1], nombre + ".trk"), "w", newline="") as f:
        f.write("N  %s\r\n" % nombre)
        for m in range(61):
            f.write("T  31T %d.0 %d.0 14-JUL-23 %02d:%02d:00 s 500\r\n" % (500000 + 100 * m, norte, 10 + m // 60, m % 60))
# UTM 31 at easting 500000 is longitude 3; 100 m is about 0.0012 degrees of
# longitude at 41.55 N, 150 m about 0.00135 degrees of latitude.
import math
lat0 = 41.55224
def lat_de(norte):
    return lat0 + (norte - 4600000) / 111100.0
with open(os.path.join(sys.argv[1], "ruta.gpx"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke"><rte><name>corte</name>')
    for i, m in enumerate((10, 30, 50)):
        f.write('<rtept lat="%.6f" lon="%.6f"><name>W%d</name></rtept>' % (lat_de(4600150), 3.0 + m * 100 / (111320 * math.cos(math.radians(41.55))), i + 1))
    f.write('</rte></gpx>\n')
PY

# Of a screenshot: the topmost and bottommost rows holding more than 150
# pixels of a colour inside the map ("top bottom count", 0 0 0 without).
filas() {  # picture python-condition-on-r-g-b
  sx_py "$1" "$2" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
cond = eval("lambda r, g, b: " + sys.argv[2])
rows = []
for y in range(100, h - 60):
    n = sum(1 for x in range(0, w, 2) if cond(*p[(y * w + x) * 3:(y * w + x) * 3 + 3]))
    if n > 75:
        rows.append((y, n))
print(("%d %d %d" % (rows[0][0], rows[-1][0], len(rows))) if rows else "0 0 0")
PY
}
# The x of the first pixel of the colour on the row, from the middle of the row out.
columna() {  # picture row python-condition
  sx_py "$1" "$2" "$3" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
y = int(sys.argv[2])
cond = eval("lambda r, g, b: " + sys.argv[3])
xs = [x for x in range(w) if cond(*p[(y * w + x) * 3:(y * w + x) * 3 + 3])]
print(xs[len(xs) // 2] if xs else 0)
PY
}
NEGRO="r < 60 and g < 60 and b < 60"
AZUL="b > 150 and r < b // 2 and g < b // 2"
geometria() {  # window: "x y width height"
  local g
  g=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)
  echo "$(sed -n 's/^X=//p' <<<"$g") $(sed -n 's/^Y=//p' <<<"$g") $(sed -n 's/^WIDTH=//p' <<<"$g") $(sed -n 's/^HEIGHT=//p' <<<"$g")"
}

sx_screen
sx_start "$SX_TMP/uno.trk" "$SX_TMP/dos.trk" "$SX_TMP/ruta.gpx"
sx_wait_map
PRINCIPAL=$(sx_windows | head -1)
for w in $(sx_windows); do
  read -r _ _ ww _ < <(geometria "$w")
  [ "${ww:-0}" -gt 700 ] && PRINCIPAL=$w
done
read -r GX0 GY0 GW0 GH0 < <(geometria "$PRINCIPAL")
echo "$SX_NAME: main window $GW0 x $GH0 at $GX0,$GY0"
sx_shot antes
# The lower track is the first: its bottommost black row.
read -r _ YUNO NUNO < <(filas "$SX_SHOTS/antes.png" "$NEGRO")
[ "${YUNO:-0}" -gt 0 ] || { sx_fail "no track drawn"; sx_stop; sx_finish; }
# A tenth along it, before the route's first waypoint.
XUNO=$(sx_py "$SX_SHOTS/antes.png" "$YUNO" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
y = int(sys.argv[2])
xs = [x for x in range(w) if max(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 60]
print(xs[len(xs) // 10] if xs else 0)
PY
)

# --- properties docked at the left, then floated
xdotool mousemove "$XUNO" "$YUNO" click 1
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  sx_shot seleccion
  [ "$(sx_differ antes seleccion 0 90 1000 740)" -gt 100 ] && break
done
sx_port "I|451" "command 451 (properties)"
sleep 4
sx_shot propiedades
sx_check "$(sx_differ antes propiedades 0 100 300 700)" -gt 3000 "pixels the left side changed" \
  "command 451 docks no properties at the left"
# The docked set's header: its first row of the header gradient.
read -r hx hy < <(sx_py "$SX_SHOTS/propiedades.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
for y in range(30, h):
    xs = [x for x in range(min(w, 500)) if all(abs(c - e) < 6 for c, e in zip(p[(y * w + x) * 3:(y * w + x) * 3 + 3], (218, 214, 182)))]
    if len(xs) > 80:
        print(xs[0] + 20, y + 6)
        break
else:
    print(0, 0)
PY
)
if [ "${hx:-0}" = 0 ]; then
  sx_fail "no header over the docked properties"
else
  ANTES=$(sx_windows)
  xdotool mousemove "$hx" "$hy" click 3
  sleep 1
  sx_shot menu_cabecera
  # "Float": below Maximise, Minimise and the three sides.
  xdotool key Down Down Down Down Down Down Return
  if sx_wait_new_window 15 $ANTES; then
    sleep 2
    for w in $(sx_windows); do [[ " $ANTES " == *" $w "* ]] || FLOTANTE=$w; done
    sx_shot flotante "$FLOTANTE"
    sx_shot flotante_pantalla
    read -r _ _ fw fh < <(geometria "$FLOTANTE")
    echo "$SX_NAME: floating properties $fw x $fh"
    [ "${fw:-0}" -gt 100 ] && [ "${fw:-0}" -lt 700 ] || sx_fail "the floating window is not the frame's size"
    sx_check "$(sx_differ propiedades flotante_pantalla 0 100 300 700)" -gt 1000 "pixels the left side changed" \
      "the left side still shows the docked properties"
  else
    sx_fail "the properties did not float"
  fi
fi

# --- full screen and back
xdotool mousemove 600 400
sx_shot normal
sx_port "I|136" "command 136 (full screen)"
sleep 3
sx_shot completa
# Without a window manager the screen's size is not given: the window asks for it.
xprop -id "$PRINCIPAL" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN ||
  sx_fail "the window does not ask for full screen"
# The menu bar's row: the window's top 20 rows differ once it is gone.
sx_check "$(sx_differ normal completa "$GX0" "$GY0" $((GX0 + GW0)) $((GY0 + 20)))" -gt 300 \
  "pixels of the menu bar's rows changed" "the menu bar still shows in full screen"
sx_port "I|136" "command 136 (back)"
sleep 3
sx_shot vuelta
read -r x y ww hh < <(geometria "$PRINCIPAL")
echo "$SX_NAME: back to $ww x $hh at $x,$y"
[ "$ww" = "$GW0" ] && [ "$hh" = "$GH0" ] || sx_fail "the window is not back at its size ($ww x $hh)"
sx_check "$(sx_differ normal vuelta "$GX0" "$GY0" $((GX0 + GW0)) $((GY0 + 20)))" -lt 100 \
  "pixels of the menu bar's rows unlike before" "the menu bar did not come back"

# --- the route cut: a click on the route, 863
sx_shot ruta_antes
read -r YR _ _ < <(filas "$SX_SHOTS/ruta_antes.png" "$AZUL")
if [ "${YR:-0}" = 0 ]; then
  sx_fail "no route drawn"
else
  XR=$(columna "$SX_SHOTS/ruta_antes.png" "$YR" "$AZUL")
  xdotool mousemove "$XR" "$((YR + 1))" click 1
  sleep 2
  ANTES=$(sx_windows)
  sx_port "I|863" "command 863 (cut along the route)"
  if sx_wait_new_window 30 $ANTES; then
    sleep 3
    for w in $(sx_windows); do [[ " $ANTES " == *" $w "* ]] || ESTADISTICAS=$w; done
    sx_shot estadisticas "$ESTADISTICAS"
    echo "$SX_NAME: statistics window \"$(xdotool getwindowname "$ESTADISTICAS" 2>/dev/null)\""
    xdotool windowfocus "$ESTADISTICAS" 2>/dev/null
    sleep 0.5
    xdotool key Escape
    sleep 2
  else
    sx_fail "command 863 shows no statistics window"
  fi
fi

# --- closing every track
sx_port "I|709" "command 709 (close all tracks)"
sleep 4
sx_shot cerrados
read -r _ _ N < <(filas "$SX_SHOTS/cerrados.png" "$NEGRO")
sx_check "${N:-0}" -lt 1 "rows of black track pixels after 709 (before: $NUNO)" "command 709 left a track drawn"
sx_alive || sx_fail "the program ended"
sx_stop
sx_finish
