#!/usr/bin/env bash
# Starts the real program on a virtual screen with three flights and replays
# them through the port socket: play (command 706) shows an icon per flight
# and moves them, pause (707) holds them, stop (708) takes them off the map.
# The flights draw the shipped default icons: the orange paraglider while they
# fly, the blue fallen wing once a flight (Cai, five seconds long) has ended.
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
def igc(nombre, piloto, dlat, dlon, puntos=600, lat0=46.5, lon0=8.0):
    lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140723", "HFPLTPILOTINCHARGE:" + piloto,
              "HFDTMGPSDATUM:WGS-1984"]
    for i in range(puntos):
        s = 12 * 3600 + i
        lat = lat0 + dlat * i  # degrees
        lon = lon0 + dlon * i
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
igc("cai.igc", "Cai", 0.0, 0.00001, puntos=5, lat0=46.51, lon0=8.03)
PY

sx_screen
sx_start "$SX_TMP/ana.igc" "$SX_TMP/bea.igc" "$SX_TMP/cai.igc"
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

# The default icons' wing colours (tools/genera_iconos_vuelo.py), counted on
# the map above the status bar.
ala() { sx_pixels count "$SX_SHOTS/$1.png" 250,140,10 --within 12 --box 0 0 1280 -40; }
caida() { sx_pixels count "$SX_SHOTS/$1.png" 10,150,230 --within 12 --box 0 0 1280 -40; }
# A track line may share the flying wing's colour: count against the start.
ala0=$(ala antes)
sx_check "$(caida antes)" -lt 5 "fallen-wing pixels before play" "fallen-wing colour on the map before play"
sx_check "$(($(ala juega2) - ala0))" -gt 60 "flying-wing pixels while playing, beyond the start's" \
  "the flying default icon is not drawn"
sx_check "$(caida juega2)" -gt 30 "fallen-wing pixels after Cai ended" "the fallen default icon is not drawn"
sx_check "$(($(ala parado) - ala0))" -lt 5 "flying-wing pixels after stop, beyond the start's" \
  "flying icons left after stop"
sx_check "$(caida parado)" -lt 5 "fallen-wing pixels after stop" "fallen icons left after stop"
sx_finish
