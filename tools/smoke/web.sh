#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated flight, selects
# the track with a click and asks for its HTML report (794) through the port
# socket: the docked web frame (Chromium, unsandboxed as CI runs as root) must
# show the report's heading band and the graph's picture, and the page the
# program generated must hold the flight's name (its file's) and the
# picture's file. Then 704 in a folder without a logbook: the creation
# question, answered Yes, makes LOGBOOK.MDB and opens the logbook frame on it.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool, import or convert.
#
#   tools/smoke/web.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert
sx_shots "${2:-}"
sx_home
export TZ=UTC QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu

python3 - "$SX_TMP/vuelo.gpx" <<'PY'
import sys
pts = []
for k in range(121):
    t = 10 * 60 + k
    pts.append('<trkpt lat="%.5f" lon="%.5f"><ele>%d</ele><time>2026-07-01T%02d:%02d:00Z</time></trkpt>'
               % (42.0 + k * 0.0005, 2.0 + k * 0.0007, 1000 + (k % 40) * 25, t // 60, t % 60))
open(sys.argv[1], 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke" '
    'xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Report Ridge</name><trkseg>%s</trkseg></trk></gpx>\n'
    % ''.join(pts))
PY

sx_screen
# The web engine's own sized deletes mismatch (inside Chromium, at its end).
export ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0"
sx_start "$SX_TMP/vuelo.gpx"
sx_wait_map
sx_wait_socket
# The track is drawn in its colour (blue): the pixel of it nearest the map's middle.
sx_shot antes
cat >"$SX_TMP/azul.py" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
mejor, xy = None, (0, 0)
for y in range(100, h - 150):
    for x in range(40, w - 40):
        i = (y * w + x) * 3
        r, g, b = d[i], d[i + 1], d[i + 2]
        if b > 150 and r < 80 and g < 80:
            dist = (x - w // 2) ** 2 + (y - h // 2) ** 2
            if mejor is None or dist < mejor:
                mejor, xy = dist, (x, y)
print(*xy)
PY
read -r SX_X SX_Y < <(sx_py "$SX_SHOTS/antes.png" <"$SX_TMP/azul.py")
[ "$SX_X" != 0 ] || sx_fail "no track drawn"
sx_select_track || sx_fail "the track could not be selected"
sx_port "I|794" "command 794"

# Inside the web frame (right of the map, x 362 to 1022 of the 1024 x 768
# window): the heading band (#1e6fb4) and the graph picture's shaded
# background, greys that the map under it (white, the blue track) lacks.
medida() {  # shot
  sx_pixels tally "$SX_SHOTS/$1.png" --crop 660x660+362+70 \
    "abs(r-30)<12 and abs(g-111)<12 and abs(b-180)<12" \
    "abs(r-g)<6 and abs(g-b)<6 and 120<r<235"
}
banda=0 grafica=0
for ((i = 0; i < 40; i++)); do
  sleep 1
  sx_shot informe
  read -r banda grafica < <(medida informe | tr '\n' ' ')
  [ "${banda:-0}" -gt 15000 ] && [ "${grafica:-0}" -gt 30000 ] && break
done
pagina=$SX_HOME/temp/track.htm
[ -s "$pagina" ] || sx_fail "no report page in the program's temp folder"
if [ -s "$pagina" ]; then
  # The report is named after the track's file.
  grep -q "<h1>vuelo.gpx</h1>" "$pagina" || sx_fail "the page does not hold the flight's name"
  imagen=$(grep -o 'src="file://[^"]*"' "$pagina" | sed 's/^src="file:\/\///; s/"$//')
  [ -s "$imagen" ] || sx_fail "the graph's picture is missing: '$imagen'"
fi

# 704 in a program folder without a logbook asks to create one; Yes makes
# LOGBOOK.MDB there and opens the logbook frame on it.
libro=$SX_HOME/LOGBOOK.MDB
ventanas=$(sx_windows)
sx_port "I|704" "command 704"
if sx_wait_new_window 30 $ventanas; then
  sleep 1
  sx_shot pregunta_libro
  xdotool key --clearmodifiers Return
  for ((i = 0; i < 300; i++)); do
    grep -aq "Logbook: frame opened on $libro" "$SX_HOME/senderix.log" 2>/dev/null && break
    sleep 0.1
  done
  [ "$i" -lt 300 ] || sx_fail "command 704 opened no logbook frame on $libro after Yes"
  sleep 1
  sx_shot libro
  [ -s "$libro" ] || sx_fail "Yes created no $libro"
  command -v sqlite3 >/dev/null && { sqlite3 "$libro" 'SELECT COUNT(*) FROM TablaVuelos' >/dev/null 2>&1 ||
    sx_fail "the new logbook has no flights table"; }
else
  sx_fail "command 704 asked nothing in a folder without a logbook"
fi
sx_stop "report"
sx_screen_end
sx_check "${banda:-0}" -gt 15000 "pixels of the report's heading band" "the web frame does not show the report"
sx_check "${grafica:-0}" -gt 30000 "shaded pixels of the graph" "the report shows no graph picture"
sx_finish
