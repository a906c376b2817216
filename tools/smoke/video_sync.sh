#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX track and sends
# command 2357 through the port socket: the video synchronisation wizard
# shows its first page (one window); a second 2357 while it is shown opens
# no other. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick's import.
#
#   tools/smoke/video_sync.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool
export TZ=UTC

sx_home
sx_py "$SX_HOME/track.gpx" <<'PY'
import sys
pts = []
for i in range(31):
    pts.append('<trkpt lat="%.6f" lon="%.6f"><ele>%d</ele><time>2024-05-01T10:%02d:%02dZ</time></trkpt>'
               % (41.40 + 0.004 * i, 2.00 + 0.006 * i, 100 + i, (i * 10) // 60, (i * 10) % 60))
open(sys.argv[1], "w").write('<?xml version="1.0" encoding="UTF-8"?>\n'
    '<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">\n'
    '<trk><name>Excursion</name><trkseg>\n' + "\n".join(pts) + '\n</trkseg></trk>\n</gpx>\n')
PY

# The caption in either language ("synchronisation", "sincronización").
TITULO="ncroni"
sx_runtime
sx_screen
sx_start "$SX_HOME/track.gpx"
sx_wait_map
sx_port "I|2357"
visto=0
sx_wait_windows 30 "$TITULO" && visto=1
sleep 1
sx_shot asistente
sx_port "I|2357"
sleep 3
ventanas=$(xdotool search --onlyvisible --name "$TITULO" 2>/dev/null | wc -l)
sx_shot asistente_otra_vez
sx_stop "video_sync: "
sx_screen_end
sx_check "$visto" -eq 1 "the wizard's window" "command 2357 showed no video synchronisation wizard"
sx_check "$ventanas" -le 1 "wizard windows after a second 2357" "a second 2357 opened another wizard"
sx_finish
