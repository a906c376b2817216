#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX file holding a track
# and two waypoints, selects a waypoint with a click on its cross and shows its
# properties (451): a double-click on the symbol row and on the text colour row
# must open each list over the grid (grabbed); a palette colour chosen in the
# colour list must reach the waypoints saved as WPT (406). A right click on the
# track and command 767 must open the stretch properties dialog (grabbed).
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/editores.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

sx_home
gpx=$SX_HOME/editores.gpx
sx_gpx_two_waypoints_and_track "$gpx"
guardado=$SX_HOME/guardado.wpt
# A few symbols in the waypoint symbol folder, for the symbol list.
mkdir -p "$SX_HOME/symbols/garmin"
for s in end marcha colision error; do
  cp "$SX_HOME/symbols/internal/$s.bmp" "$SX_HOME/symbols/garmin/"
done


# The rows with an edit marker (its dark blue) in the grid at the left, top to
# bottom: "x y" of each marker's top, one line per row.
marcas() {  # png
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
filas = []
for y in range(h):
    xs = [x for x in range(min(w, 500)) if tuple(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) == (0, 0, 160)]
    if xs and (not filas or y > filas[-1][2] + 1):
        filas.append([min(xs), y, y])
    elif xs:
        filas[-1][2] = y
for x, y, _ in filas:
    print(x, y)
PY
}

sx_screen
sx_start "$gpx"
sx_wait_map
sx_shot antes
# The track's (blue) pixel nearest the map's middle.
read -r TX TY < <(sx_py "$SX_SHOTS/antes.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
mejor = None
for y in range(100, h - 100):
    for x in range(60, w - 60):
        r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
        if b > 150 and r < 60 and g < 60:
            d = (x - w / 2) ** 2 + (y - h / 2) ** 2
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("0 0" if mejor is None else "%d %d" % (mejor[1], mejor[2]))
PY
)
read -r X Y < <(sx_waypoint_cross "$SX_SHOTS/antes.png")
[ "$X" -gt 0 ] || sx_fail "no waypoint cross drawn on the map"
xdotool mousemove "$X" "$Y" click 1
sleep 2
sx_port "I|451" "command 451 (properties)"
sleep 3
sx_shot propiedades
mapfile -t filas < <(marcas "$SX_SHOTS/propiedades.png")
# Editable rows of a waypoint: name, description, 722, font, symbol, position,
# scale, altitude, text colour ...
[ "${#filas[@]}" -ge 9 ] || sx_fail "the grid shows ${#filas[@]} edit markers, not the waypoint's rows"
read -r SX0 SY0 <<<"${filas[4]}"
read -r CX0 CY0 <<<"${filas[8]}"
echo "$SX_NAME: symbol row marker at $SX0 $SY0, text colour row marker at $CX0 $CY0"

xdotool mousemove $((SX0 - 60)) $((SY0 + 8)) click --repeat 2 --delay 80 1
sleep 2
sx_shot lista_simbolos
xdotool key Escape
sleep 1
xdotool key Escape
sleep 1
sx_shot sin_lista
xdotool mousemove $((CX0 - 60)) $((CY0 + 6)) click --repeat 2 --delay 80 1
sleep 2
sx_shot lista_colores
# The default text colour (0000FF) is the fifth palette colour: two items up is
# the third, "FF0000".
xdotool key Up
sleep 0.3
xdotool key Up
sleep 0.3
xdotool key Return
sleep 2
sx_shot color_elegido

# Save the waypoints (406) under a name of the check's own.
sx_save_through_dialog 406 "$guardado" guardado 20 ctrl+a
cp "$guardado" "$SX_SHOTS/guardado.wpt" 2>/dev/null

# The stretch dialog at the track point under a right click.
if [ "$TX" -gt 0 ]; then
  xdotool mousemove "$TX" "$TY" click 3
  sleep 2
  xdotool key Escape
  sleep 1
  sx_port "I|767" "command 767 (stretch properties)"
  sleep 3
  sx_shot tramo
  xdotool key Escape
  sleep 1
fi
sx_stop

sx_check "$(sx_differ sin_lista lista_simbolos 0 60 500 500)" -gt 3000 "pixels the symbol list changed" \
  "the double-click on the symbol row opened no list"
sx_check "$(sx_differ sin_lista lista_colores 0 60 500 500)" -gt 1500 "pixels the colour list changed" \
  "the double-click on the colour row opened no list"
# The palette's swatches in the open list: pure green, blue, yellow and magenta boxes.
for c in 0,255,0 0,0,255 255,255,0 255,0,255; do
  sx_check "$(sx_pixels count "$SX_SHOTS/lista_colores.png" $c --box 0 60 500 500)" -gt 40 \
    "pixels of the palette colour $c in the list" "the colour list shows no $c swatch"
done
[ -s "$SX_SHOTS/guardado.wpt" ] || sx_fail "command 406 wrote no WPT file"
grep -q '^w .*,16711680,' "$SX_SHOTS/guardado.wpt" ||
  sx_fail "the text colour chosen in the list (FF0000) is not in the saved file: $(grep '^w ' "$SX_SHOTS/guardado.wpt")"
[ "$TX" -gt 0 ] || sx_fail "no track drawn on the map"
sx_check "$(sx_differ color_elegido tramo 250 150 750 550)" -gt 5000 "pixels the stretch dialog changed" \
  "command 767 opened no stretch dialog"
sx_finish
