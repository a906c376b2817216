#!/usr/bin/env bash
# Starts the real program on a virtual screen with two generated IGC flights,
# the first through the map's middle and the second 3 km south of it. The
# first is selected with a click and its properties shown (451 through the
# port socket): the grid docks at the left at its own width (grabbed). The
# docked set's header menu floats it into a window of its own (grabbed).
# Full screen (136) hides the menu bar (grabbed) and 136 again brings it
# back. A route that runs along the first flight is opened and selected with
# a click; 863 cuts the open tracks along it and the statistics window lists
# one piece, the first flight's (grabbed; names read with tesseract when
# present). 709 closes every track: no track is left on the map.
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

lee_texto() {  # png
  command -v tesseract >/dev/null || return 0
  convert "$1" -resize 300% -colorspace Gray "$SX_TMP/ocr.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null
}

# The box that changed between two screenshots inside a region: "x y w h".
cambio() {  # a b WxH+X+Y
  local x0=${3#*+}
  local y0=${x0#*+}
  x0=${x0%+*}
  convert "$SX_SHOTS/$1.png" "$SX_SHOTS/$2.png" -compose difference -composite -crop "$3" +repage \
    -threshold 10% -format '%@' info: | tr 'x+' '  ' | awk -v x0="$x0" -v y0="$y0" '{print $3 + x0, $4 + y0, $1, $2}'
}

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
read -r PX PY PW PH < <(cambio sin_propiedades propiedades 640x850+0+50)
echo "$SX_NAME: the properties stand at $PX,$PY (${PW}x$PH)"
# Docked at the left edge, at the grid's own width (not the window's half).
[ "${PX:-999}" -le 8 ] || sx_fail "the properties are not docked at the left edge"
[ "${PW:-0}" -ge 150 ] && [ "${PW:-0}" -le 500 ] || sx_fail "the properties are ${PW:-0} pixels wide"
[ "${PH:-0}" -ge 300 ] || sx_fail "the properties are ${PH:-0} pixels high"

# ---- the set's header menu floats the grid
# The header: the first row of the left panel carrying the header's
# gradient, from (218, 214, 182) at its top down to white.
read -r HX HY < <(sx_py "$SX_SHOTS/propiedades.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
for y in range(30, h):
    xs = [x for x in range(min(w, 640)) if all(abs(c - e) < 6 for c, e in zip(p[(y * w + x) * 3:(y * w + x) * 3 + 3], (218, 214, 182)))]
    if len(xs) > 80:
        print(xs[0] + 20, y + 6)
        break
else:
    print(0, 0)
PY
)
[ "${HX:-0}" -gt 0 ] || sx_fail "no header on the docked properties"
xdotool mousemove "${HX:-30}" "${HY:-$((PY + 6))}" click 3
sleep 1.5
sx_shot menu_cabecera
# Maximise, minimise, vertical, right, horizontal, float.
xdotool key Down Down Down Down Down Down Return
if sx_wait_new_window 30 $principal; then
  sleep 2
  sx_shot flotante
  sx_check "$(sx_differ propiedades flotante 0 0 200 800)" -gt 2000 "pixels changed where the grid was docked" \
    "the grid stays docked after the header's float"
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
    texto=$(lee_texto "$SX_SHOTS/estadisticas.png")
    if [ -n "$texto" ]; then
      echo "$texto" | grep -qi "uno" || sx_fail "the statistics window does not list the first flight's piece"
      echo "$texto" | grep -qi "dos" && sx_fail "the statistics window lists a piece of the second flight"
    fi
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
sx_check "$(sx_pixels tally "$SX_SHOTS/sin_tracks.png" --crop 1000x650+250+150 'r < 60 and g < 60 and b < 60')" \
  -lt 50 "black track pixels on the map after 709" "709 left a track on the map"
sx_stop
sx_finish
