#!/usr/bin/env bash
# Two runs of the real program on a virtual screen. First, with a generated
# vector map of a road grid (tools/smoke/red.py): command 318 (vector-map
# editing, one map: no question) and 1605 (new polygon) through the port
# socket, then three clicks on the map (xdotool) must draw the new polygon,
# and 1901 (undo) must take its last point away again. Second, with a flight
# that climbs from 200 m in the west to 2600 m in the east: command 711 must
# colour the track by its altitude, so that its west and east ends take
# different colours. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool or ImageMagick.
#
#   tools/smoke/capas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

# --- a polygon drawn on the edited vector map
python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
sx_home
sx_screen
sx_start "$SX_TMP/carreteras.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
xdotool mousemove 1000 120
sleep 1
sx_shot antes
sx_port "I|318" "command 318 (edit the vector map)"
sleep 2
sx_port "I|1605" "command 1605 (new polygon)"
sleep 2
sx_shot editando
# Inside the map, away from the roads' crossings.
for p in "330 300" "700 330" "520 600"; do
  xdotool mousemove $p click 1
  sleep 0.8
done
xdotool mousemove 1000 120
sleep 1.5
sx_shot poligono
sx_port "I|1901" "command 1901 (undo)"
sleep 1.5
sx_shot deshecho
sx_alive || sx_fail "the program ended while the polygon was drawn"
sx_stop mapa
# The first side runs from (330, 300) to (700, 330), the second from there to
# (520, 600); undo takes the last point, and with it the second side.
sx_check "$(sx_differ editando poligono 360 290 670 340)" -gt 60 "pixels the first side changed" \
  "the polygon's first side is not drawn"
sx_check "$(sx_differ editando poligono 560 400 680 540)" -gt 60 "pixels the second side changed" \
  "the polygon's second side is not drawn"
sx_check "$(sx_differ poligono deshecho 560 400 680 540)" -gt 60 "pixels of the second side undo changed" \
  "undo did not take the polygon's last point away"

# --- a flight coloured by its altitude
python3 - "$SX_TMP/subida.gpx" <<'PY'
import sys
puntos = []
for i in range(241):
    lon = 2.0 + 0.0005 * i
    alt = 200 + 10 * i
    puntos.append('<trkpt lat="41.5" lon="%.4f"><ele>%d</ele><time>2026-07-01T%02d:%02d:%02d Z</time></trkpt>'
                  % (lon, alt, 10 + i // 3600, (i // 60) % 60, i % 60))
texto = ('<?xml version="1.0"?>\n<gpx version="1.1" creator="smoke"><trk><name>subida</name><trkseg>\n'
         + "\n".join(p.replace(" Z", "Z") for p in puntos) + "\n</trkseg></trk></gpx>\n")
open(sys.argv[1], "w").write(texto)
PY
sx_home
grep -q '^\[Windows\]' "$SX_HOME/gps.ini" 2>/dev/null || printf '[Windows]\r\n' >>"$SX_HOME/gps.ini"
printf 'Mostrar_Aviso_Tracks_Cntr=0\r\n' >>"$SX_HOME/gps.ini"
sx_start "$SX_TMP/subida.gpx"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
xdotool mousemove 1000 120
sleep 1
sx_shot sin_color
sx_port "I|711" "command 711 (colour by field)"
sx_wait_shot_change con_color sin_color 30 40 90 1005 730 || sx_fail "command 711 changed nothing on the map"
sleep 1.5
sx_shot con_color
sx_stop vuelo
# The track's pixels are those 711 recoloured; the mean colour of its west
# quarter against that of its east quarter.
read -r PIXELES DISTANCIA < <(sx_py "$SX_SHOTS/sin_color.png" "$SX_SHOTS/con_color.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
_, _, b = read(sys.argv[2])
cambiados = []
for y in range(90, min(h, 730)):
    for x in range(40, min(w, 1005)):
        i = (y * w + x) * 3
        if sum(abs(a[i + k] - b[i + k]) for k in range(3)) > 60:
            cambiados.append((x, b[i], b[i + 1], b[i + 2]))
if len(cambiados) < 50:
    print(len(cambiados), 0)
else:
    xs = sorted(c[0] for c in cambiados)
    x0, x1 = xs[0], xs[-1]
    def media(sel):
        sel = list(sel)
        return [sum(c[k] for c in sel) / len(sel) for k in (1, 2, 3)]
    oeste = media(c for c in cambiados if c[0] < x0 + (x1 - x0) / 4)
    este = media(c for c in cambiados if c[0] > x1 - (x1 - x0) / 4)
    print(len(cambiados), int(sum(abs(oeste[k] - este[k]) for k in range(3))))
PY
)
sx_check "${PIXELES:-0}" -gt 200 "track pixels 711 recoloured" "command 711 does not colour the track"
sx_check "${DISTANCIA:-0}" -gt 80 "colour distance between the track's west and east quarters" \
  "the track's colour does not follow its altitude"
sx_finish
