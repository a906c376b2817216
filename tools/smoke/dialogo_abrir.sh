#!/usr/bin/env bash
# Starts the real program on a virtual screen with a waypoint file in the
# recent waypoint list and the track folder holding one GPX track, sends 701
# (open a track) through the port socket and, in the open dialog, makes the
# track the current file from the keyboard. Checks on a screenshot that the
# dialog's preview (the 240 px band at its right) draws the track's line.
# Skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/dialogo_abrir.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert python3

TRACKS=$SX_TMP/tracks
mkdir -p "$TRACKS" "$SX_TMP/wpts"
python3 - "$TRACKS/vuelta.gpx" <<'PY'
import math, sys
# A ring of 200 points: its line crosses the whole preview.
pts = "".join('<trkpt lat="%.6f" lon="%.6f"><ele>%d</ele><time>2020-05-01T%02d:%02d:00Z</time></trkpt>\n'
              % (41.5 + 0.05 * math.sin(i / 31.8), 2.0 + 0.07 * math.cos(i / 31.8), 500 + i, 10 + i // 60, i % 60)
              for i in range(200))
open(sys.argv[1], "w").write('<?xml version="1.0"?>\n<gpx version="1.1" creator="x" '
                             'xmlns="http://www.topografix.com/GPX/1/1"><trk><name>vuelta</name><trkseg>\n'
                             + pts + '</trkseg></trk></gpx>\n')
PY
printf '<?xml version="1.0"?>\n<gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="41.5" lon="2.0"><name>UNO</name></wpt></gpx>\n' >"$SX_TMP/wpts/puntos.gpx"

sx_home
printf '[Directorios]\r\nVuelos=%s\r\n[Files]\r\nRecent_Wpts=%s\r\nRecent_Tracks=%s\r\n' \
  "$TRACKS" "$SX_TMP/wpts/puntos.gpx" "$TRACKS/vuelta.gpx" >>"$SX_HOME/gps.ini"

sx_screen
sx_start
sx_wait_map
sx_wait_socket 30 || sx_fail "no port socket"
sx_shot principal
PRINCIPAL=$(sx_windows | tr '\n' ' ')

sx_port "I|701" "command 701 (open a track)"
if ! sx_wait_new_window 60 $PRINCIPAL; then
  sx_fail "701 shows no open dialog"
  sx_stop
  sx_finish
fi
sleep 3
DIALOGO=""
for w in $(sx_windows); do
  [[ " $PRINCIPAL " == *" $w "* ]] || DIALOGO=$w
done
eval "$(xdotool getwindowgeometry --shell "$DIALOGO")"
echo "$SX_NAME: open dialog $DIALOGO at $X,$Y size ${WIDTH}x$HEIGHT"
sx_shot dialogo_vacio "$DIALOGO"
# The file list lies left of the preview band: a click on its empty lower
# part gives it the focus, Home makes its first (only) file current.
xdotool mousemove "$((X + (WIDTH - 240) * 6 / 10))" "$((Y + HEIGHT * 6 / 10))" click 1
sleep 1
xdotool key Home
# The preview's paint box: under its bar of buttons, in the band at the
# dialog's right; a loaded machine opens and draws the track late. The
# square at the box's centre is left out: the waiting picture is drawn there
# while the file opens, the ring of the track passes around it.
LINEA=0
for ((i = 0; i < 30; i++)); do
  sleep 1
  sx_shot dialogo "$DIALOGO"
  read -r LINEA < <(sx_py "$SX_SHOTS/dialogo.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
n = 0
for y in range(75, min(h, 230)):
    for x in range(max(0, w - 232), w - 16):
        if abs(x - (w - 125)) < 30 and abs(y - 146) < 30:
            continue
        i = (y * w + x) * 3
        r, g, b = p[i:i + 3]
        if max(r, g, b) - min(r, g, b) > 60 or max(r, g, b) < 60:
            n += 1
print(n)
PY
)
  [ "${LINEA:-0}" -gt 150 ] && break
done
sx_shot pantalla_dialogo
sx_check "${LINEA:-0}" -gt 150 "coloured or dark pixels in the preview" "the preview does not draw the track"
xdotool key Escape
sleep 2
sx_alive || sx_fail "the program ended with the open dialog"
sx_stop
sx_finish
