#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated IGC flight (a
# closed triangle of about 30 km legs) and sends command 766 through the port
# socket: the contest optimisation frame opens under the map, the optimised
# triangle is drawn over the track, and the frame's report shows a distance
# in km (read with tesseract where installed). Builds nothing; skipped (exit
# 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/olc.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import convert
sx_home
# A pilot who has set the logger code, with the flight stored under its IGC
# short name (14 June 2026, logger XABC, first flight): the command asks for
# the code, and saves the track under that name, otherwise.
printf '[Tracks]\r\nDefault_IGC_Name=XABC\r\n' >>"$SX_HOME/gps.ini"

python3 - "$SX_TMP" <<'PY'
import sys, os
esquinas = [(46.0, 6.0), (46.0, 6.4), (46.25, 6.2), (46.0, 6.0)]
lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFPLTPILOTINCHARGE:Ana_Maria Ruiz",
          "HFDTMGPSDATUM:WGS-1984"]
s = 10 * 3600
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
for k in range(3):
    (a, b), (c, d) = esquinas[k], esquinas[k + 1]
    for i in range(600):
        f = i / 600.0
        lat, lon = a + (c - a) * f, b + (d - b) * f
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                      1500, 1500))
        s += 1
with open(os.path.join(sys.argv[1], "66EXABC1.igc"), "w") as f:
    f.write("\r\n".join(lineas) + "\r\n")
PY

sx_screen
sx_start "$SX_TMP/66EXABC1.igc"
sx_wait_map
sx_shot antes
sx_port "I|766" "command 766"
sleep 6
sx_shot optimizado
sx_stop

# The route's legs are drawn in the route colour (green) over the black track
# line; before the command nothing on the map is green.
verde() { sx_pixels tally "$SX_SHOTS/$1.png" --crop 1000x600+36+90 "g > 120 and r < 90 and b < 90"; }
sx_check "$(verde antes)" -lt 50 "green pixels before the command" "the map is green before any route"
sx_check "$(verde optimizado)" -gt 300 "green pixels of the optimised route" "no optimised route drawn over the track"
# The frame docks under the map; its report reads the course's distances.
sx_check "$(sx_differ antes optimizado 0 500 1024 760)" -gt 2000 "pixels of the optimisation frame" \
  "no optimisation frame under the map"
if command -v tesseract >/dev/null; then
  convert "$SX_SHOTS/optimizado.png" -crop 1024x300+0+460 +repage -resize 200% -colorspace Gray "$SX_TMP/frame.png"
  texto=$(OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/frame.png" - --psm 6 2>/dev/null)
  echo "$SX_NAME: the frame reads: $(echo "$texto" | tr '\n' ' ')"
  grep -Eqi "[0-9]+[.,][0-9]+ ?km" <<<"$texto" || sx_fail "the frame shows no distance in km"
fi
sx_finish
