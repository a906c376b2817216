#!/usr/bin/env bash
# Starts the real program on a virtual screen with a folder of four photos
# (ImageMagick, one plain colour each, dated along a track by exiftool; three
# of them carry GPS tags) and the track: the three positioned photos are drawn
# as thumbnails (Thumbnail 2: 59 x 44) and the fourth is not. Then the track
# is dragged in the data tree onto the photo folder: the geotagging wizard is
# walked with the keys (positions, synchronised clocks) and its count box
# answered, the photos take the track's positions at their times, and closing the
# program with Yes to saving writes those positions into the four files,
# which exiftool reads back. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool, xprop, ImageMagick or exiftool.
#
#   tools/smoke/fotos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool xprop convert exiftool
export TZ=UTC

sx_home
# The track's points every 10 s from 10:00:00 UTC along a line to the
# north-east; photos: name colour time lat lon (no lat: no GPS tags).
sx_photos_and_track <<'LISTA'
amarillo #ffff00 10:00:50 41.45 2.05
cian #00ffff 10:02:30 41.44 2.14
naranja #ff8000 10:04:10 41.50 2.10
magenta #ff00ff 10:03:20 - -
LISTA

cuenta() {  # png colour
  sx_pixels count "$SX_SHOTS/$1.png" "$2" --within 40 --box 300 60 1280 900
}
# The middle of the tree's selected row (the highlight's blue), "0 0" without one.
fila_elegida() {  # png
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
ys = [y for y in range(60, min(h, 740)) if all(
    abs(a - b) < 40 for a, b in zip(p[(y * w + 200) * 3:(y * w + 200) * 3 + 3], (48, 140, 198)))]
print("0 0" if not ys else "%d %d" % (140, (ys[0] + ys[-1]) // 2))
PY
}
ventanas() {
  xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null
}
responde() {  # window key
  sx_key_on "$1" --clearmodifiers "$2"
}

sx_screen
sx_start "$FOTOS" "$SX_HOME/track.gpx"
sx_wait_map
PRINCIPAL=$(ventanas | head -1)
sx_shot fotos
r=$(cuenta fotos 255,255,0) v=$(cuenta fotos 0,255,255) a=$(cuenta fotos 255,128,0) m=$(cuenta fotos 255,0,255)
echo "$SX_NAME: thumbnail pixels yellow $r cyan $v orange $a magenta $m"
# 59 x 44 each inside a frame 2 pixels wide: about 2300 of its colour.
for c in "$r yellow" "$v cyan" "$a orange"; do
  set -- $c
  [ "$1" -ge 1800 ] && [ "$1" -le 2700 ] || sx_fail "the $2 photo is not drawn as a 59 x 44 thumbnail ($1 pixels)"
done
[ "$m" -lt 50 ] || sx_fail "the photo without GPS tags is drawn"

# The data tree: the photo folder's row, then the track's (below it).
sx_port "I|126" "command 126 (data tree)"
sleep 3
xdotool mousemove 120 78 click 1
sleep 1
xdotool type --delay 50 Foto
sleep 1
xdotool key Right Down
sleep 2
sx_shot carpeta
read -r CX CY < <(fila_elegida "$SX_SHOTS/carpeta.png")
xdotool mousemove 120 78 click 1
sleep 1
xdotool type --delay 50 Track
sleep 1
xdotool key Right Down
sleep 2
sx_shot track
read -r TX TY < <(fila_elegida "$SX_SHOTS/track.png")
echo "$SX_NAME: track row $TX $TY, folder row $CX $CY"
[ "$TY" -gt 0 ] && [ "$CY" -gt 0 ] || sx_fail "no track or photo folder row in the tree"
ANTES=$(ventanas | tr '\n' ' ')
xdotool mousemove "$TX" "$TY" mousedown 1
for x in 150 160 170; do
  xdotool mousemove "$x" "$TY"
  sleep 0.2
done
for ((k = 1; k <= 8; k++)); do
  xdotool mousemove 170 $((TY + (CY - TY) * k / 8))
  sleep 0.2
done
xdotool mousemove 160 "$CY"
sleep 0.5
xdotool mouseup 1
sx_shot soltado
if sx_wait_new_window 20 $ANTES; then
  sleep 1
  sx_shot asistente
  ASISTENTE=$(ventanas | grep -v -e "^$PRINCIPAL$" | head -1)
  sx_key_on "$ASISTENTE"
  sleep 0.5
  # Next; the second box (the photos take the track's positions); Next; the
  # clocks are synchronised; Next; Finish.
  for k in Return Tab space Return space Return; do
    xdotool key --clearmodifiers "$k"
    sleep 0.7
  done
  sx_shot asistente_fin
  xdotool key --clearmodifiers Return
  if sx_wait_new_window 30 $ANTES $ASISTENTE; then
    sleep 1
    sx_shot recuento
    CAJA=$(ventanas | grep -v -e "^$PRINCIPAL$" -e "^$ASISTENTE$" | head -1)
    responde "$CAJA" Return
  else
    sx_fail "no count box at the end of the geotagging wizard"
  fi
else
  sx_fail "no geotagging wizard after dropping the track on the folder"
fi
sleep 4
sx_shot geoposicionadas
m=$(cuenta geoposicionadas 255,0,255)
echo "$SX_NAME: magenta pixels after the drop: $m"
[ "$m" -ge 1800 ] || sx_fail "the photo without GPS tags is not drawn after the drop"

# Closing: Yes to the close confirmation, then to saving.
python3 "$SX_DIR/wm_close.py" "$PRINCIPAL" || sx_fail "the close request was not sent"
for ((i = 0; i < 60 && $(sx_alive && echo 1 || echo 0) == 1; i++)); do
  sleep 0.5
  AVISO=$(ventanas | grep -v -e "^$PRINCIPAL$" | head -1)
  if [ -n "$AVISO" ]; then
    sleep 1
    responde "$AVISO" Return
  fi
done
if sx_alive; then
  sx_fail "the program still runs 30 s after closing"
  sx_stop
else
  wait "$SX_PID"
  status=$?
  [ $status -eq 0 ] || sx_fail "exit status $status after closing (expected 0)"
  sx_sanitizers "" "$SX_ERR"
  SX_PID=
fi

# Each photo now holds the track's position at its time (interpolated).
while read -r nombre lat lon; do
  read -r la lo < <(exiftool -n -s3 -GPSLatitude -GPSLongitude "$FOTOS/$nombre.jpg" | tr '\n' ' ')
  echo "$SX_NAME: $nombre at ${la:-none} ${lo:-none} (track: $lat $lon)"
  sx_py "${la:-0}" "${lo:-0}" "$lat" "$lon" <<'PY' || sx_fail "$nombre is not at the track's position"
import sys
a, b, c, d = map(float, sys.argv[1:])
sys.exit(0 if abs(a - c) < 1e-5 and abs(b - d) < 1e-5 else 1)
PY
done <<'LISTA'
amarillo 41.420 2.030
cian 41.460 2.090
naranja 41.500 2.150
magenta 41.480 2.120
LISTA
sx_finish
