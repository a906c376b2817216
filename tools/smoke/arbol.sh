#!/usr/bin/env bash
# Starts the real program on a virtual screen with two GPX files, each with a
# track, and switches the data tree on and off (command 126 through the port
# socket): the tree must dock at the left (pixels change there); unticking
# the first track's check box from the keyboard (the tree's root clicked,
# the tracks' node typed, Right opens it, Down, Space) takes that track's
# pixels off the map while the other stays; the choice is kept in [Vistas]
# Ver_Arbol; a waypoint dragged from the tree onto the map is drawn where it
# was dropped; and the second 126 closes the tree again. Then the track list
# (702) docks with its command buttons. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/arbol.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

sx_home
for n in 1 2; do
  cat >"$SX_HOME/track$n.gpx" <<GPX
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>Ruta $n</name><trkseg>
<trkpt lat="41.4${n}00" lon="1.9600"><ele>400</ele></trkpt>
<trkpt lat="41.5${n}00" lon="2.0000"><ele>600</ele></trkpt>
<trkpt lat="41.5${n}00" lon="2.0400"><ele>830</ele></trkpt>
</trkseg></trk>
</gpx>
GPX
done
cat >"$SX_HOME/cima.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="41.4500" lon="1.9700"><ele>812</ele><name>Cim</name></wpt>
</gpx>
GPX

# The centre of a waypoint's cross (red, arms of 2 pixels) nearest the point.
cruz() {  # png x y
  sx_py "$@" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
cx, cy = int(sys.argv[2]), int(sys.argv[3])
def rojo(x, y):
    if x < 0 or y < 0 or x >= w or y >= h:
        return False
    r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
    return r > 200 and g < 60 and b < 60
mejor = None
for y in range(95, h - 40):
    for x in range(300, w - 20):
        if rojo(x, y) and all(rojo(x + d, y) and rojo(x - d, y) and rojo(x, y + d) and rojo(x, y - d)
                             for d in (1, 2)) and not rojo(x + 1, y + 1) and not rojo(x - 1, y - 1):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("0 0" if mejor is None else "%d %d" % (mejor[1], mejor[2]))
PY
}

# The middle of the tree's selected row (the highlight's blue), "0 0" without one.
fila_elegida() {  # png
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
ys = [y for y in range(60, min(h, 740)) if all(
    abs(a - b) < 40 for a, b in zip(p[(y * w + 200) * 3:(y * w + 200) * 3 + 3], (48, 140, 198)))]
print("0 0" if not ys else "%d %d" % (140, (ys[0] + ys[-1]) // 2))
PY
}

sx_screen
sx_start "$SX_HOME/track1.gpx" "$SX_HOME/track2.gpx" "$SX_HOME/cima.gpx"
sx_wait_map
sx_shot antes
sx_port "I|126" "command 126 (data tree)"
sleep 3
sx_shot arbol
xdotool mousemove 120 78 click 1
sleep 1
# The tracks' node by typing its caption's start.
xdotool type --delay 50 Track
sleep 1
xdotool key Right
sleep 1
sx_shot abierto
sleep 1
xdotool key Down space
sleep 3
sx_shot oculto
# The waypoint's node: the lists typed, opened, the list opened, its waypoint.
xdotool mousemove 120 78 click 1
sleep 1
xdotool type --delay 50 Way
sleep 1
xdotool key Right Down Right Down
sleep 2
sx_shot baliza
read -r BX BY < <(fila_elegida "$SX_SHOTS/baliza.png")
[ "$BY" -gt 0 ] || sx_fail "no waypoint node selected in the tree"
# Dragged onto the map, in small steps as a hand would.
xdotool mousemove "$BX" "$BY" mousedown 1
for x in 150 200 300 400 500 600 650; do
  xdotool mousemove "$x" 400
  sleep 0.2
done
sleep 0.5
xdotool mouseup 1
sleep 3
sx_shot soltada
read -r CX CY < <(cruz "$SX_SHOTS/soltada.png" 650 400)
echo "$SX_NAME: the waypoint's cross after the drop: $CX $CY"
[ $(((CX - 650) * (CX - 650) + (CY - 400) * (CY - 400))) -le 16 ] ||
  sx_fail "the waypoint dragged from the tree is not where it was dropped"
sx_port "I|126" "command 126 again"
sleep 3
sx_shot cerrado
sx_port "I|702" "command 702 (track list)"
sleep 3
sx_shot lista
sx_stop

rojo() { sx_pixels count "$SX_SHOTS/$1.png" 255,0,0 --within 60 --box 300 90 1000 730; }
azul() { sx_pixels count "$SX_SHOTS/$1.png" 0,0,255 --within 60 --box 300 90 1000 730; }
r0=$(rojo arbol) a0=$(azul arbol) r1=$(rojo oculto) a1=$(azul oculto)
echo "$SX_NAME: track pixels red $r0 -> $r1, blue $a0 -> $a1"
[ "$r0" -gt 200 ] && [ "$a0" -gt 200 ] || sx_fail "both tracks are not drawn before the check box"
if [ "$r1" -lt $((r0 / 10)) ]; then
  sx_check "$a1" -gt $((a0 / 2)) "blue pixels after hiding the red track" "hiding one track hid both"
else
  sx_check "$a1" -lt $((a0 / 10)) "blue pixels after its check box" "the unticked track is still drawn"
  sx_check "$r1" -gt $((r0 / 2)) "red pixels after hiding the blue track" "hiding one track hid both"
fi
sx_check "$(sx_differ cerrado lista 0 60 290 500)" -gt 800 "pixels the track list changed at the left" \
  "command 702 showed no list"

sx_check "$(sx_differ antes arbol 0 60 240 500)" -gt 800 "pixels the tree changed at the left" \
  "command 126 showed no tree"
grep -qi '^Ver_Arbol=0' "$SX_HOME/gps.ini" || sx_fail "[Vistas] Ver_Arbol is not 0 after the second 126"
sx_finish
