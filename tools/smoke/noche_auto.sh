#!/usr/bin/env bash
# Automatic night vision ([Windows] Vision_Nocturna_Auto=1) in the real
# program on a virtual screen: started with a track on the equator where the
# sun is now overhead, the status bar keeps its day colour; started with the
# same track on the other side of the earth, where it is now midnight, the
# status bar turns RGB(40, 40, 40) and the line between the rows of bars is
# dark, without any command. The tracks are written for the moment the check
# runs (the sun stands over the longitude 15 degrees west per hour after
# 12:00 UTC, within 4 degrees). Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/noche_auto.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert

# A GPX track of a few points around longitude lon on the equator.
pista() {  # file lon
  python3 - "$1" "$2" <<'PY'
import sys
f, lon = sys.argv[1], float(sys.argv[2])
pts = "".join('<trkpt lat="%.5f" lon="%.5f"><ele>10</ele><time>2026-03-20T10:%02d:00Z</time></trkpt>'
              % (0.002 * i, lon + 0.003 * i, i) for i in range(8))
open(f, "w").write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="check" '
                   'xmlns="http://www.topografix.com/GPX/1/1"><trk><name>sun</name><trkseg>'
                   + pts + '</trkseg></trk></gpx>\n')
PY
}

# Longitude under the sun now, and its antipode.
read -r SOL NOCHE < <(python3 -c '
import time
t = time.gmtime()
h = t.tm_hour + t.tm_min / 60 + t.tm_sec / 3600
sol = ((12 - h) * 15 + 540) % 360 - 180
print("%.3f %.3f" % (sol, (sol + 360) % 360 - 180))')

gris() {
  sx_pixels count "$SX_SHOTS/$1.png" 40,40,40 --within 2 --box 0 -16 -1 -4
}

# Starts with the track at lon, waits for the map and shoots the window.
arranca() {  # name lon
  local i ventana
  sx_home
  printf 'Vision_Nocturna_Auto=1\r\n' >>"$SX_HOME/gps.ini"
  pista "$SX_TMP/$1.gpx" "$2"
  sx_screen
  sx_start "$SX_TMP/$1.gpx"
  sx_wait_map
  ventana=$(sx_windows | head -1)
  [ -n "$ventana" ] || { sx_fail "$1: no main window"; sx_stop; return 1; }
  # The look comes with the start continuation; a loaded machine draws late.
  for ((i = 0; i < 20; i++)); do
    sx_shot "$1" "$ventana"
    [ "$1" = dia ] && [ $i -ge 4 ] && break
    [ "$1" = noche ] && [ "$(gris "$1")" -gt 2000 ] && break
    sleep 1
  done
  sx_stop "$1"
}

echo "$SX_NAME: sun over longitude $SOL, midnight at $NOCHE"
arranca dia "$SOL"
sx_check "$(gris dia)" -lt 100 "day: status bar pixels RGB(40,40,40)" "night vision on where the sun is up"
arranca noche "$NOCHE"
sx_check "$(gris noche)" -gt 2000 "night: status bar pixels RGB(40,40,40)" \
  "automatic night vision did not switch on at midnight"
sx_check "$(sx_pixels tally "$SX_SHOTS/noche.png" --crop 500x44+700+17 "max(r, g, b) > 40")" -lt 20 \
  "night: light pixels between the bar rows" "the lines between the bar rows are light at night"
grep -q '^Vision_Nocturna=1' "$SX_HOME/gps.ini" || sx_fail "gps.ini does not hold the night switched on"
sx_finish
