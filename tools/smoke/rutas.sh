#!/usr/bin/env bash
# Starts the real program on a virtual screen with a waypoint file of three
# waypoints. A double click on a waypoint's cross opens the waypoint editor
# (grabbed, then cancelled). Command 803 docks the route editor (grabbed:
# the table with its totals line); its "add from list" button (Alt+L) opens
# the waypoint chooser, where all three waypoints are picked; the route is
# then drawn on the map (grabbed) and saved with command 374 (save the
# selected element: the new route asks its name, ruta.rte). Command 854
# reverses it, the table shows the last waypoint first (grabbed), and 374
# saves it again: the saved file must list the same three waypoints in the
# reverse order. Command 404 without a print destination says so in a box
# (grabbed) instead of printing. The editor's second button, "New waypoint",
# must show the waypoint's grid (rows of text), and a new route (803) made
# as the routes notice says, a click on the map and then two Ctrl+clicks,
# must save (374, clics.rte) with three waypoints in the order clicked: their
# longitudes grow by equal steps, as the clicks' x do, and their latitudes
# rank as the clicks' y do.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/rutas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
# From the top of the editor's first button to the middle of its second.
BOTON_PASO=18

sx_home
gpx=$SX_HOME/rutas.gpx
cat >"$gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="41.5300" lon="1.9800"><ele>812</ele><name>Cim</name></wpt>
<wpt lat="41.4700" lon="2.0200"><ele>450</ele><name>Pou</name></wpt>
<wpt lat="41.4400" lon="1.9400"><ele>380</ele><name>Mas</name></wpt>
</gpx>
GPX


sx_screen
sx_start "$gpx"
sx_wait_map
sx_shot antes
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')

# The waypoint editor from a double click on a waypoint of the map.
read -r X Y < <(sx_waypoint_cross "$SX_SHOTS/antes.png")
if [ "$X" -gt 0 ]; then
  xdotool mousemove "$X" "$Y" click --repeat 2 --delay 80 1
  if sx_wait_new_window 20 $SX_DIALOG_SEEN; then
    sleep 2
    sx_shot editor_baliza
    xdotool key Escape
    sleep 2
  else
    sx_fail "a double click on a waypoint opened no waypoint editor"
  fi
else
  sx_fail "no waypoint cross drawn on the map"
fi

SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_port "I|803" "command 803 (new route)"
# The routes notice, shown once while its setting is on.
sx_dialog_step "routes notice" true
sleep 3
sx_shot editor_ruta

# The box of what changed in the lower half between two screenshots:
# "left top right bottom", "0 0 0 0" when nothing did.
cambio_abajo() {  # a b
  sx_py "$SX_SHOTS/$1.png" "$SX_SHOTS/$2.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
x0 = y0 = 10 ** 9
x1 = y1 = -1
for y in range(h // 2, h):
    for x in range(w):
        i = (y * w + x) * 3
        if a[i:i + 3] != b[i:i + 3]:
            x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
print("0 0 0 0" if x1 < 0 else "%d %d %d %d" % (x0, y0, x1, y1))
PY
}

# The top of the editor's first button ("add from list"): the first row below
# the map's middle where a border line starts at the button panel's left edge
# (the panel is 317 pixels wide at the window's right edge) and runs across it.
# "x y" of a point inside the button, "0 0" when none is found.
boton_lista() {  # png right_edge
  sx_py "$1" "$2" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
x1 = int(sys.argv[2])
def px(x, y):
    return tuple(p[(y * w + x) * 3:(y * w + x) * 3 + 3])
for y in range(h // 2, h - 10):
    linea = [px(x, y) for x in range(x1 - 300, x1 - 10)]
    oscuro = all(sum(c) < 600 for c in linea)
    if oscuro and len(set(linea)) <= 3 and sum(px(x1 - 330, y)) > 600:
        print(x1 - 158, y + 8)
        break
else:
    print("0 0")
PY
}

# The chooser from the editor's "add from list" button: its Alt key in the
# main window first, else a click on the button found in the screenshot.
abre_selector() {
  local w
  sx_key_on "$(sx_windows | tr '\n' ' ')" alt+l
  sx_wait_windows 5 "Choose a waypoint|Elija una baliza" && return 0
  xdotool key Escape
  read -r EX0 EY0 EX1 EY1 < <(cambio_abajo antes editor_ruta)
  [ "$EX1" -gt 0 ] || return 1
  read -r BX BY < <(boton_lista "$SX_SHOTS/editor_ruta.png" "$EX1")
  echo "$SX_NAME: the add-from-list button found at $BX $BY"
  [ "$BX" -gt 0 ] || return 1
  xdotool mousemove "$BX" "$BY" click 1
  sx_wait_windows 5 "Choose a waypoint|Elija una baliza"
}
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
if abre_selector; then
  sx_dialog_step "waypoint chooser" xdotool key ctrl+a
else
  sx_fail "the route editor's add-from-list button opened no waypoint chooser"
fi
sleep 3
sx_shot ruta

# Saves the selected route with command 374 into ruta.rte and keeps a copy;
# waits up to 40 s for the file to be written again. A new route asks its
# name first: with "nombra", the name is typed into the first window that
# shows (the save dialog; the save's wait window comes after it).
rte=$SX_HOME/ruta.rte
guarda_ruta() {  # copy [nombra]
  local i w vistas nombra=${2:-}
  [ -e "$rte" ] && touch -d '2000-01-01' "$rte"
  vistas=$(sx_windows | tr '\n' ' ')
  sx_port "I|374" "command 374 (save the route)"
  for ((i = 0; i < 400; i++)); do
    [ "$(stat -c %Y "$rte" 2>/dev/null || echo 0)" -gt 946771200 ] && break
    for w in $(sx_windows); do
      [ -n "$nombra" ] || break
      [[ " $vistas " == *" $w "* ]] && continue
      nombra=
      sleep 1
      sx_key_on "$w" --clearmodifiers ctrl+a
      xdotool type --delay 20 "$rte"
      xdotool key --clearmodifiers Return
    done
    sleep 0.1
  done
  if [ "$i" -ge 400 ]; then
    sx_fail "$1: command 374 wrote no route file"
    return 1
  fi
  sleep 0.5
  cp "$rte" "$SX_SHOTS/$1.rte"
}
# The waypoint names of a saved route, in file order, on one line.
nombres_rte() {  # file
  awk '/^W  / { printf "%s%s", (n++ ? " " : ""), $2 } END { print "" }' "$1"
}
guarda_ruta ruta_guardada nombra
# The save fits the view to the route: the reverse is looked for after it.
sleep 2
sx_shot guardada
sx_port "I|854" "command 854 (reverse the route)"
sleep 3
sx_shot invertida
guarda_ruta ruta_invertida
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_port "I|404" "command 404 (print the waypoints)"
if sx_wait_new_window 20 $SX_DIALOG_SEEN; then
  sleep 2
  sx_shot imprimir
  xdotool key Escape
  sleep 1
else
  sx_fail "command 404 showed neither a print dialog nor the no-printer box"
fi

# The editor's "New waypoint" (the button under "add from list") shows the
# new waypoint's grid: a window with rows of text, cancelled with Escape.
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_shot antes_nueva
read -r EX0 EY0 EX1 EY1 < <(cambio_abajo antes editor_ruta)
BX=0
[ "${EX1:-0}" -gt 0 ] && read -r BX BY < <(boton_lista "$SX_SHOTS/editor_ruta.png" "$EX1")
FILAS=0
if [ "$BX" -gt 0 ]; then
  xdotool mousemove "$BX" $((BY + BOTON_PASO)) click 1
  if sx_wait_new_window 20 $SX_DIALOG_SEEN; then
    sleep 2
    W=$(sx_new_window $SX_DIALOG_SEEN)
    sx_shot baliza_nueva "$W"
    # The grid's rows: bands of dark text in the window's left half, between
    # its title row and its buttons.
    FILAS=$(sx_py "$SX_SHOTS/baliza_nueva.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
filas, antes = 0, False
for y in range(30, h - 50):
    oscura = any(max(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 90 for x in range(4, w // 2))
    if oscura and not antes:
        filas += 1
    antes = oscura
print(filas)
PY
)
    sx_key_on "$W" Escape
    sleep 2
  else
    sx_fail "the route editor's New waypoint opened no window"
  fi
else
  sx_fail "the route editor's buttons were not found"
fi

# A route by clicks, as the routes notice says: a click on the empty map for
# its first waypoint, then a Ctrl+click for each next one. Saved (374), it
# holds the three in the order clicked.
sx_port "I|803" "command 803 (new route)"
sleep 3
for w in $(sx_windows); do
  [[ " $SX_DIALOG_SEEN " == *" $w "* ]] || { sx_key_on "$w" Return; sleep 1; }
done
sx_shot ruta_nueva
xdotool mousemove 300 200 click 1
sleep 1.5
xdotool mousemove 420 260 keydown ctrl click 1 keyup ctrl
sleep 1.5
xdotool mousemove 540 220 keydown ctrl click 1 keyup ctrl
sleep 2
sx_shot ruta_clics
rte=$SX_HOME/clics.rte
guarda_ruta ruta_clics nombra
sx_stop

[ -s "$SX_SHOTS/editor_baliza.png" ] &&
  sx_check "$(sx_differ antes editor_baliza)" -gt 5000 "pixels the waypoint editor changed" \
    "the double click showed no waypoint editor"
sx_check "$(sx_differ antes editor_ruta)" -gt 5000 "pixels the route editor changed" \
  "command 803 docked no route editor"
sx_check "$(sx_differ editor_ruta ruta)" -gt 500 "pixels the picked waypoints changed" \
  "the waypoints picked in the chooser changed neither the table nor the map"
sx_check "$(sx_differ guardada invertida)" -gt 50 "pixels the reverse changed" \
  "command 854 changed nothing on the screen"
echo "$SX_NAME: the new waypoint's window shows $FILAS rows"
[ "$FILAS" -ge 5 ] || sx_fail "the route editor's New waypoint shows no grid rows ($FILAS)"
clics=$( [ -s "$SX_SHOTS/ruta_clics.rte" ] && nombres_rte "$SX_SHOTS/ruta_clics.rte")
echo "$SX_NAME: the route made by clicks holds: $clics"
[ "$(echo "$clics" | wc -w)" -eq 3 ] || sx_fail "a click and two Ctrl+clicks did not make a route of three waypoints"
# The clicks were at x 300, 420, 540 and y 200, 260, 220: east by two equal
# steps; the first the northernmost, the second the southernmost.
if [ -s "$SX_SHOTS/ruta_clics.rte" ]; then
  orden=$(python3 - "$SX_SHOTS/ruta_clics.rte" <<'PY'
import re, sys
puntos = []
for linea in open(sys.argv[1], encoding="latin-1"):
    m = re.match(r"W\s+\S+\s+\S+\s+([0-9.]+)\S*?([NS])\s+([0-9.]+)\S*?([EW])", linea)
    if m:
        lat = float(m.group(1)) * (1 if m.group(2) == "N" else -1)
        lon = float(m.group(3)) * (1 if m.group(4) == "E" else -1)
        puntos.append((lat, lon))
if len(puntos) != 3:
    print("not three waypoints: %d" % len(puntos))
    sys.exit()
(la, oa), (lb, ob), (lc, oc) = puntos
if not (oa < ob < oc):
    print("longitudes not growing: %.6f %.6f %.6f" % (oa, ob, oc))
elif abs((ob - oa) - (oc - ob)) > 0.1 * (oc - oa):
    print("longitude steps not equal: %.6f %.6f" % (ob - oa, oc - ob))
elif not (la > lc > lb):
    print("latitudes not ranked as the clicks: %.6f %.6f %.6f" % (la, lb, lc))
else:
    print("ok")
PY
)
  echo "$SX_NAME: the route made by clicks against the clicks: $orden"
  [ "$orden" = ok ] || sx_fail "the route made by a click and two Ctrl+clicks is not in the order clicked: $orden"
fi
if [ -s "$SX_SHOTS/ruta_guardada.rte" ] && [ -s "$SX_SHOTS/ruta_invertida.rte" ]; then
  antes=$(nombres_rte "$SX_SHOTS/ruta_guardada.rte")
  despues=$(nombres_rte "$SX_SHOTS/ruta_invertida.rte")
  esperado=$(echo "$antes" | tr ' ' '\n' | tac | paste -sd ' ')
  echo "$SX_NAME: saved route: $antes; saved after 854: $despues"
  [ "$(echo "$antes" | wc -w)" -eq 3 ] || sx_fail "the saved route holds not the three picked waypoints: $antes"
  [ "$despues" = "$esperado" ] || sx_fail "the route saved after 854 is not reversed: $despues, not $esperado"
else
  sx_fail "no route file saved before and after command 854"
fi
sx_finish
