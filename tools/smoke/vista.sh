#!/usr/bin/env bash
# Starts the real program in English on a virtual screen with one flight in
# the Pyrenees and works its view as a user does (xdotool): View all (the
# View all button of the bar) must show the flight as the start-up fit does,
# at the same size within 1 % and inside the map; six wheel notches over the
# map must give six zoom steps of 1.25; Ctrl+O then opens, through the open
# dialog, a file of two flights in the Alps, 500 and 700 km away: the view
# must show all three (three track colours), inside the map; after two
# notches in, View all must fit the three as that open did, within 1 %,
# their tighter side filling 90 % of the map.
# Sizes are read on the screenshots: the box of the coloured pixels (the
# tracks; the scale bar is black). The command trace
# (SENDERIX_TRACE_COMMANDS) tells where the map and the bar's button are. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/vista.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

DOC=$SX_TMP/doc
mkdir -p "$DOC"
# A flight: a loop of points around the centre, 30 km across.
vuelo() {  # name lat lon
  python3 - "$@" <<'PY'
import math, sys
nombre, lat, lon = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
pts = []
for i in range(41):
    a = 2 * math.pi * i / 40
    pts.append('<trkpt lat="%.5f" lon="%.5f"><ele>%d</ele><time>2024-06-01T10:%02d:%02dZ</time></trkpt>'
               % (lat + 0.13 * math.sin(a), lon + 0.2 * math.cos(a), 1500 + i * 10, i // 6, (i * 10) % 60))
print('<trk><name>%s</name><trkseg>%s</trkseg></trk>' % (nombre, "\n".join(pts)))
PY
}
gpx() {  # file, then "name lat lon" lines on standard input
  local nombre lat lon
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">'
    while read -r nombre lat lon; do vuelo "$nombre" "$lat" "$lon"; done
    echo '</gpx>'
  } >"$1"
}
gpx "$DOC/pirineo.gpx" <<<"Pirineo 42.50 1.20"
gpx "$DOC/alpes.gpx" <<'EOF'
Ecrins 44.90 6.40
Bernina 46.40 9.90
EOF

sx_home
printf '[General]\r\nnum_idioma=0\r\n' >>"$SX_HOME/gps.ini"
TRAZA=$SX_TMP/traza.txt
export SENDERIX_TRACE_COMMANDS=$TRAZA
sx_screen
sx_start "$DOC/pirineo.gpx"
sx_wait_map 9
principal=
for ((i = 0; i < 60; i++)); do
  [ -n "$principal" ] && break
  principal=$(sx_windows | head -1)
  [ -n "$principal" ] || sleep 1
done
[ -n "$principal" ] || { grep -m1 -A40 ERROR "$SX_ERR"; sx_fail "no main window"; sx_finish; }

# The last snapshot's lines of a kind ("map", "button", "node").
ultimo() {  # kind
  awk -F'\t' -v k="$1" '
    $0 == "snapshot" { dentro = 1; n = 0; next }
    $0 == "end" && dentro { dentro = 0; m = n; for (i = 0; i < n; i++) u[i] = l[i]; next }
    dentro && $1 == k { l[n++] = $0 }
    END { for (i = 0; i < m; i++) print u[i] }' "$TRAZA"
}
# The map's box on the screen, "x0 y0 x1 y1", once the trace has it.
MAPA=
for ((i = 0; i < 40; i++)); do
  read -r _ MX MY MW MH < <(ultimo map | tail -1)
  [ -n "${MW:-}" ] && { MAPA="$MX $MY $((MX + MW)) $((MY + MH))"; break; }
  sleep 0.5
done
[ -n "$MAPA" ] || { cp "$TRAZA" "$SX_SHOTS/traza.txt"; sx_fail "the trace names no map"; sx_finish; }
echo "$SX_NAME: the map lies at $MAPA"

# The box of the flights drawn on the map in a screenshot: "x0 y0 x1 y1 width
# height colours", the pixels of a colour (the scale bar and its texts are
# black and grey) and how many colours of 100 pixels or more they have.
caja() {  # name
  sx_py "$SX_SHOTS/$1.png" $MAPA <<'PY'
import sys
from collections import Counter
from pixels import read
w, h, p = read(sys.argv[1])
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
bx0 = by0 = 10 ** 9
bx1 = by1 = -1
colores = Counter()
for y in range(y0, y1):
    fila = p[(y * w + x0) * 3:(y * w + x1) * 3]
    for k in range(0, len(fila), 3):
        r, g, b = fila[k], fila[k + 1], fila[k + 2]
        if max(r, g, b) - min(r, g, b) > 60:
            x = x0 + k // 3
            bx0, by0, bx1, by1 = min(bx0, x), min(by0, y), max(bx1, x), max(by1, y)
            colores[(r // 32, g // 32, b // 32)] += 1
n = sum(1 for v in colores.values() if v >= 100)
print("0 0 0 0 0 0 0" if bx1 < 0 else "%d %d %d %d %d %d %d" % (bx0, by0, bx1, by1, bx1 - bx0 + 1, by1 - by0 + 1, n))
PY
}
# Fails unless the box lies inside the map, 2 pixels clear of its edges.
dentro() {  # what x0 y0 x1 y1
  read -r m0 n0 m1 n1 <<<"$MAPA"
  if [ "$4" -le 0 ] || [ "$2" -lt $((m0 + 2)) ] || [ "$3" -lt $((n0 + 2)) ] || [ "$4" -gt $((m1 - 3)) ] ||
    [ "$5" -gt $((n1 - 3)) ]; then
    sx_fail "$1: the drawn box $2 $3 $4 $5 is not inside the map $MAPA"
  fi
}
# Whether a / b lies within pct % of ratio: 1 or 0.
cerca() {  # a b ratio pct
  python3 -c "import sys; a, b, r, t = map(float, sys.argv[1:]); print(1 if b > 0 and abs(a / b / r - 1) <= t / 100 else 0)" "$@"
}
# The tighter side's share of the map, in thousandths.
relleno() {  # width height
  read -r m0 n0 m1 n1 <<<"$MAPA"
  python3 -c "import sys; w, h, W, H = map(float, sys.argv[1:]); print(int(round(1000 * max(w / W, h / H))))" \
    "$1" "$2" $((m1 - m0)) $((n1 - n0))
}

sx_shot inicio
read -r A0 B0 A1 B1 AW AH _ < <(caja inicio)
echo "$SX_NAME: at start the flight spans $AW x $AH at $A0 $B0"
dentro "at start" "$A0" "$B0" "$A1" "$B1"

# View all with the bar's button (its left part: the right one drops its menu).
ver_todo() {  # shot
  local bx by bw bh
  read -r _ _ bx by bw bh _ < <(ultimo button | awk -F'\t' '$2 == 106' | tail -1 | tr '\t' ' ')
  if [ -z "${bw:-}" ]; then
    sx_fail "$1: no View all button in the bar"
    return 1
  fi
  xdotool mousemove $((bx + bw / 3)) $((by + bh / 2)) click 1
  sleep 3
  sx_shot "$1"
}
# Moved and zoomed away first: two notches in off the middle, a drag.
read -r m0 n0 m1 n1 <<<"$MAPA"
CX=$(((m0 + m1) / 2)) CY=$(((n0 + n1) / 2))
xdotool mousemove $((CX + 120)) $((CY + 60)) click 5
sleep 1.5
xdotool click 5
sleep 1.5
xdotool mousedown 1 mousemove $((CX + 140)) $((CY + 70)) mousemove $((CX + 200)) $((CY + 100)) mouseup 1
sleep 2
sx_shot movido
ver_todo ver_todo
read -r C0 D0 C1 D1 CW CH _ < <(caja ver_todo)
echo "$SX_NAME: after View all the flight spans $CW x $CH at $C0 $D0"
[ "$(cerca "$CW" "$AW" 1 1)" = 1 ] && [ "$(cerca "$CH" "$AH" 1 1)" = 1 ] ||
  sx_fail "View all shows the flight at $CW x $CH, the start-up fit at $AW x $AH"
dentro "View all" "$C0" "$D0" "$C1" "$D1"

# Six notches away from the user over the map's middle: six steps out.
xdotool mousemove "$CX" "$CY"
anterior=$CW
pasos=0
for n in 1 2 3 4 5 6; do
  xdotool click 4
  sleep 2
  sx_shot "rueda_$n"
  read -r _ _ _ _ RW _ _ < <(caja "rueda_$n")
  echo "$SX_NAME: notch $n: the flight spans $RW"
  if [ "$(cerca "$anterior" "$RW" 1.25 4)" = 1 ]; then
    pasos=$((pasos + 1))
  else
    sx_fail "notch $n: the flight went from $anterior to $RW pixels, not a step of 1.25"
  fi
  anterior=$RW
done
sx_check "$pasos" -ge 6 "zoom steps of six notches" "six notches did not give six zoom steps"

# Ctrl+O: the open dialog, the two Alpine flights' file typed in.
antes=$(sx_windows | tr '\n' ' ')
sx_key_on "$principal" ctrl+o
if sx_wait_new_window 30 $antes; then
  sleep 1.5
  sx_shot dialogo
  xdotool type --delay 20 "$DOC/alpes.gpx"
  xdotool key Return
else
  sx_fail "Ctrl+O showed no open dialog"
fi
sleep 4
sx_shot segundo
read -r E0 F0 E1 F1 EW EH NC < <(caja segundo)
echo "$SX_NAME: after the open the flights span $EW x $EH at $E0 $F0, drawn in $NC colours"
# Each track has a colour of its own: the Pyrenean one and both of the file.
[ "$NC" -eq 3 ] || sx_fail "the map does not show the three flights after opening the two-flight file ($NC colours)"
dentro "the second file opened" "$E0" "$F0" "$E1" "$F1"

# Two notches in, then View all: the fit of the open again.
xdotool mousemove $((CX - 100)) $((CY - 50)) click 5
sleep 1.5
xdotool click 5
sleep 2
ver_todo ver_todo_dos
read -r G0 H0 G1 H1 GW GH _ < <(caja ver_todo_dos)
echo "$SX_NAME: after View all the flights span $GW x $GH at $G0 $H0"
[ "$(cerca "$GW" "$EW" 1 1)" = 1 ] && [ "$(cerca "$GH" "$EH" 1 1)" = 1 ] ||
  sx_fail "View all shows the flights at $GW x $GH, the open's fit at $EW x $EH"
dentro "View all of the three" "$G0" "$H0" "$G1" "$H1"
r=$(relleno "$GW" "$GH")
echo "$SX_NAME: their tighter side fills $r thousandths of the map"
[ "$r" -ge 885 ] && [ "$r" -le 915 ] || sx_fail "View all fills $r thousandths of the map, not 900"
sx_stop
sx_finish
