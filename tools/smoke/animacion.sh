#!/usr/bin/env bash
# Starts the real program on a virtual screen with two flights and replays
# them through the port socket: play (command 706) shows an icon per flight
# and moves them, pause (707) holds them, stop (708) takes them off the map.
# Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke/animacion.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import
sx_home

# Two ten-minute flights from one take-off, one a point a second: Ana flies
# north-east, Bea east; 3 km in all.
python3 - "$SX_TMP" <<'PY'
import sys, os
def igc(nombre, piloto, dlat, dlon):
    lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140723", "HFPLTPILOTINCHARGE:" + piloto,
              "HFDTMGPSDATUM:WGS-1984"]
    for i in range(600):
        s = 12 * 3600 + i
        lat = 46.5 + dlat * i  # degrees
        lon = 8.0 + dlon * i
        def dm(v, ancho):
            g = int(v)
            m = (v - g) * 60
            return "%0*d%05d" % (ancho, g, int(round(m * 1000)))
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                      1500 + i, 1500 + i))
    with open(os.path.join(sys.argv[1], nombre), "w") as f:
        f.write("\r\n".join(lineas) + "\r\n")
igc("ana.igc", "Ana", 0.00003, 0.00004)
igc("bea.igc", "Bea", 0.0, 0.00007)
PY

sx_screen
sx_start "$SX_TMP/ana.igc" "$SX_TMP/bea.igc"
sx_wait_map
sx_shot antes
sx_port "I|706"
sleep 2
sx_shot juega1
sleep 2
sx_shot juega2
sx_port "I|707"
sleep 1
sx_shot pausa1
sleep 2
sx_shot pausa2
sx_port "I|708"
sleep 2
sx_shot parado
sx_stop

# Outside the status bar.
sx_check "$(sx_differ antes juega1 0 0 1280 -40)" -gt 300 "pixels play drew" "no icons after play"
sx_check "$(sx_differ juega1 juega2 0 0 1280 -40)" -gt 300 "pixels the icons moved" "the icons do not move"
sx_check "$(sx_differ pausa1 pausa2 0 0 1280 -40)" -lt 50 "pixels changed while paused" "the icons move while paused"
sx_check "$(sx_differ antes parado 0 0 1280 -40)" -lt 50 "pixels after stop that differ from the start" \
  "icons left after stop"
sx_finish
