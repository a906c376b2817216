#!/usr/bin/env bash
# Starts the real program on a virtual screen with an IGC flight and a GPX
# file of one waypoint, then opens a damaged shapefile through the port
# socket: its table claims six records and holds three, and its settings
# file names a column, so reading the names warns. The warning must show
# in the docked "Warnings..." list under the map (grabbed; its text read
# with tesseract when present). Then the waypoint is selected with a click,
# 457 opens the project-waypoint window, 1000 and 90 are typed into it, and
# a black arrow must be drawn east of the waypoint (grabbed).
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/avisos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home

vuelo=$SX_HOME/vuelo.igc
puntos=$SX_HOME/puntos.gpx
roto=$SX_HOME/roto
python3 - "$vuelo" "$puntos" "$roto" <<'PY'
import struct, sys
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFDTMGPSDATUM:WGS-1984"]
for i in range(60):
    s = 10 * 3600 + i * 20
    lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(46.0 + i * 0.0005, 2),
                                                   dm(6.0 + i * 0.0005, 3), 1500, 1500))
with open(sys.argv[1], "w") as f:
    f.write("\r\n".join(lineas) + "\r\n")
# The waypoint lies west of the flight's middle, with room east of it.
with open(sys.argv[2], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">\n'
            '<wpt lat="46.0150" lon="6.0050"><name>Base</name></wpt>\n</gpx>\n')
# Six roads across the flight's area.
base = sys.argv[3]
roads = []
for i in range(3):
    y = 46.0 + 0.007 * (i + 1)
    roads.append([(6.0, y), (6.03, y)])
    x = 6.0 + 0.007 * (i + 1)
    roads.append([(x, 46.0), (x, 46.03)])
recs = index = b""
offset = 50
for n, pts in enumerate(roads):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    content = struct.pack("<i4d2i", 3, min(xs), min(ys), max(xs), max(ys), 1, len(pts)) + struct.pack("<i", 0)
    for p in pts:
        content += struct.pack("<2d", *p)
    recs += struct.pack(">2i", n + 1, len(content) // 2) + content
    index += struct.pack(">2i", offset, len(content) // 2)
    offset += 4 + len(content) // 2
def header(words):
    return struct.pack(">7i", 9994, 0, 0, 0, 0, 0, words) + struct.pack("<2i8d", 1000, 3, 6.0, 46.0, 6.03, 46.03, 0, 0, 0, 0)
with open(base + ".shp", "wb") as f:
    f.write(header(50 + len(recs) // 2) + recs)
with open(base + ".shx", "wb") as f:
    f.write(header(50 + len(index) // 2) + index)
# The table says six records and ends after three.
width = 10
hdr = struct.pack("<4BIHH20x", 3, 126, 1, 1, len(roads), 32 + 32 + 1, 1 + width)
field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
rows = b"".join(b" " + ("R%d" % i).encode().ljust(width) for i in range(3))
with open(base + ".dbf", "wb") as f:
    f.write(hdr + field + b"\r" + rows)
# The settings file makes the reader take each road's name from the table.
with open(base + ".prt", "w") as f:
    f.write("roads\n*.name=NAME\n")
PY

# The new warning's row is selected, white on blue: the lower half is read
# once more, also negated, so the code is read on either background.
lee_texto() {  # png
  command -v tesseract >/dev/null || return 0
  local v=0 arg
  for arg in "" "-crop 1280x450+0+450 +repage" "-crop 1280x450+0+450 +repage -negate"; do
    # shellcheck disable=SC2086
    convert "$1" $arg -resize 300% -colorspace Gray "$SX_TMP/ocr$v.png"
    OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr$v.png" - --psm 6 2>/dev/null
    v=$((v + 1))
  done
}


sx_screen
sx_start "$vuelo" "$puntos"
sx_wait_map
sleep 2
principal=$(sx_windows | tr '\n' ' ')

# ---- a damaged file warns into the docked list
sx_shot sin_aviso
sx_port "D|$roto.shp" "open the damaged shapefile"
sx_wait_shot_change aviso sin_aviso 30 0 450 1280 900 ||
  sx_fail "nothing docked under the map within 30 s of opening the damaged file"
sleep 2
sx_shot aviso
grep -a "Error reading DBF data" "$SX_HOME/senderix.log" >/dev/null ||
  sx_fail "the warning is not in the program's log"
texto=$(lee_texto "$SX_SHOTS/aviso.png")
if [ -n "$texto" ]; then
  grep -qi "DBF data" <<<"$texto" || sx_fail "the warnings list does not show the DBF warning"
  grep -q "17001" <<<"$texto" || sx_fail "the warnings list does not show the warning's code"
fi
# Any dialog the damaged file raised goes before the clicks below.
for w in $(sx_windows); do
  [[ " $principal " == *" $w "* ]] || xdotool windowclose "$w" 2>/dev/null
done

# ---- 457 on the selected waypoint draws its arrow east of it
sleep 1
sx_shot antes_proyeccion
read -r X Y < <(sx_waypoint_cross "$SX_SHOTS/antes_proyeccion.png")
echo "$SX_NAME: the waypoint's cross at $X,$Y"
if [ "$X" -gt 0 ]; then
  xdotool mousemove "$X" "$Y" click 1
  sleep 2
  ventanas=$(sx_windows | tr '\n' ' ')
  sx_port "I|457" "command 457 (project waypoint)"
  if sx_wait_new_window 30 $ventanas; then
    sleep 2
    sx_shot ventana_proyeccion
    # No window manager gives it the keyboard: focused and clicked into, the
    # distance edit at its top, the bearing edit below it.
    for w in $(sx_windows); do
      [[ " $ventanas " == *" $w "* ]] && continue
      g=$(xdotool getwindowgeometry --shell "$w")
      VX=$(sed -n 's/^X=//p' <<<"$g")
      VY=$(sed -n 's/^Y=//p' <<<"$g")
      sx_key_on "$w"
    done
    xdotool mousemove $((${VX:-0} + 130)) $((${VY:-0} + 21)) click 1
    sleep 0.5
    xdotool type --delay 50 "1000"
    xdotool mousemove $((${VX:-0} + 130)) $((${VY:-0} + 49)) click 1
    sleep 0.5
    xdotool type --delay 50 "90"
    sleep 3
    sx_shot flecha
    # Black pixels in a band east of the waypoint, before and after.
    negros() {
      sx_pixels tally "$SX_SHOTS/$1.png" --crop "150x16+$((X + 25))+$((Y - 8))" 'r < 60 and g < 60 and b < 60'
    }
    a=$(negros antes_proyeccion)
    b=$(negros flecha)
    echo "$SX_NAME: black pixels east of the waypoint: $a before, $b with the projection"
    [ "$b" -gt $((a + 20)) ] || sx_fail "no arrow drawn east of the waypoint"
  else
    sx_fail "command 457 opened no window within 30 s"
  fi
else
  sx_fail "no waypoint cross drawn on the map"
fi
sx_stop
sx_finish
