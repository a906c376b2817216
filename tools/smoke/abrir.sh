#!/usr/bin/env bash
# Starts the real program on a virtual screen with two tracks named on one
# command line: the quoted address of a GPX on an HTTP server of 127.0.0.1
# (downloaded first) and a local GPX far east of it. Checks on a screenshot
# that both are drawn (the view fits both: one track in each half), that the
# log names the downloaded file in the temporary folder, and that the
# download is gone once the program has ended. Skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/abrir.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert python3

gpx() {  # file name lon0
  python3 - "$@" <<'PY'
import sys
f, nombre, lon0 = sys.argv[1], sys.argv[2], float(sys.argv[3])
pts = "".join('<trkpt lat="%.6f" lon="%.6f"><ele>%d</ele><time>2020-05-01T10:%02d:00Z</time></trkpt>\n'
              % (41.5 + 0.002 * i, lon0 + 0.003 * i, 500 + i, i) for i in range(40))
open(f, "w").write('<?xml version="1.0"?>\n<gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1">'
                   '<trk><name>%s</name><trkseg>\n%s</trkseg></trk></gpx>\n' % (nombre, pts))
PY
}

mkdir -p "$SX_TMP/web"
gpx "$SX_TMP/web/oeste.gpx" oeste 2.0
gpx "$SX_TMP/este.gpx" este 2.5
# A loopback server on a free port; it names the port once it listens.
python3 - "$SX_TMP/web" "$SX_TMP/port" <<'PY' &
import http.server, functools, sys
h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), h)
open(sys.argv[2] + ".tmp", "w").write(str(s.server_address[1]))
import os; os.rename(sys.argv[2] + ".tmp", sys.argv[2])
s.serve_forever()
PY
SERVER_PID=$!
for ((i = 0; i < 100; i++)); do [ -s "$SX_TMP/port" ] && break; sleep 0.1; done
[ -s "$SX_TMP/port" ] || { kill "$SERVER_PID"; sx_fail "no HTTP server"; sx_finish; }
URL="http://127.0.0.1:$(cat "$SX_TMP/port")/oeste.gpx"

sx_shots "${2:-}"
sx_home
sx_screen
sx_start
sx_wait_map
sx_shot vacio
sx_stop "no file"
sx_screen_end

sx_home
sx_screen
sx_start "\"$URL\"" "$SX_TMP/este.gpx"
sx_wait_map
sx_shot ambos
sx_stop "two tracks"
sx_screen_end
kill "$SERVER_PID" 2>/dev/null
wait "$SERVER_PID" 2>/dev/null

# The view fits both once: the west track in the map's left third, the east
# one in its right third (below the tool bars, above the scale bar).
sx_check "$(sx_differ vacio ambos 40 90 360 690)" -gt 50 "pixels drawn in the west third" \
  "the downloaded track is not drawn"
sx_check "$(sx_differ vacio ambos 680 90 1000 690)" -gt 50 "pixels drawn in the east third" \
  "the local track is not drawn"
sx_check "$(sx_differ vacio ambos 420 90 620 690)" -lt 20 "pixels drawn between them" \
  "the view does not show both tracks side by side"
LOG=$SX_HOME/senderix.log
grep -a "Open .*/oeste.gpx" "$LOG" | grep -v "http" >/dev/null || sx_fail "the log names no downloaded oeste.gpx"
grep -aq "Open $SX_TMP/este.gpx" "$LOG" || sx_fail "the log names no local este.gpx"
DESCARGA=$(grep -a "Open .*/oeste.gpx" "$LOG" | grep -v http | head -1 | sed 's/.*Open //' | tr -d '\r')
[ -n "$DESCARGA" ] && [ ! -e "$DESCARGA" ] || sx_fail "the download $DESCARGA is left after the end"
sx_finish
