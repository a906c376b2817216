#!/usr/bin/env bash
# Starts the real program on a virtual screen with a folder of four photos
# (ImageMagick, one plain colour each, dated along a track by exiftool; three
# of them carry GPS tags) and the track: the three positioned photos are drawn
# as thumbnails (Thumbnail 2: 59 x 44) and the fourth is not. The track is an
# IGC file signed by another recorder. It is dragged in the data tree onto the
# photo folder: the geotagging wizard is walked with the keys (attach the
# photos to the track and give them its positions, synchronised clocks), the
# question about the signature answered Yes and the count box answered; the
# photos take the track's positions at their times, and closing the program
# with Yes to saving (the save-all list) writes those positions into the four
# files, which exiftool reads back, and the IGC file holds one attachment
# record for each photo after the fix at its time, the fixes as written and
# no longer the signature. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool, xprop, ImageMagick or exiftool.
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
# The same fixes as an IGC file signed by another recorder (the program
# cannot check that signature and keeps the file's text as read).
sx_py "$SX_HOME/track.igc" <<'PY'
import sys
def grados(v, ancho):
    mil = int(round(v * 60000))
    return "%0*d%02d%03d" % (ancho, mil // 60000, mil % 60000 // 1000, mil % 1000)
b = ["B10%02d%02d%sN%sEA%05d%05d" % ((i * 10) // 60, (i * 10) % 60, grados(41.40 + 0.004 * i, 2),
                                   grados(2.00 + 0.006 * i, 3), 100 + i, 100 + i) for i in range(31)]
open(sys.argv[1], "wb").write(("\r\n".join(["AXXXABC Logger", "HFDTE010524", "HFPLTPILOT:Someone"] + b +
                                           ["GREJNGJPPQEZJIIUW", "GQQFJSHHYUQHGLKJ"]) + "\r\n").encode())
PY
cp "$SX_HOME/track.igc" "$SX_TMP/leido.igc"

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
sx_start "$FOTOS" "$SX_HOME/track.igc"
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
  # Next; both boxes (attach the photos to the track, the photos take the
  # track's positions); Next; the clocks are synchronised; Next; Finish.
  for k in Return space Tab space; do
    xdotool key --clearmodifiers "$k"
    sleep 0.7
  done
  sx_shot asistente_casillas
  for k in Return space Return; do
    xdotool key --clearmodifiers "$k"
    sleep 0.7
  done
  sx_shot asistente_fin
  xdotool key --clearmodifiers Return
  # Attaching drops the other recorder's signature: asked first (Yes), then
  # the counts.
  VISTAS="$ANTES $ASISTENTE"
  for caja in firma recuento; do
    if sx_wait_new_window 30 $VISTAS; then
      sleep 1
      sx_shot "$caja"
      CAJA=$(sx_new_window $VISTAS)
      VISTAS="$VISTAS $CAJA"
      responde "$CAJA" Return
    else
      sx_fail "no $caja box at the end of the geotagging wizard"
    fi
  done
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

# The saved flight: the fixes as they were written, one attachment record
# after the fix at each photo's time, naming the photo, and no signature.
sx_py "$SX_TMP/leido.igc" "$SX_HOME/track.igc" "$FOTOS" <<'PY' || sx_fail "the saved IGC does not hold the attachments"
import os, sys
leido = open(sys.argv[1], "rb").read().decode().split("\r\n")
guardado = open(sys.argv[2], "rb").read().decode().replace("\r\n", "\n").split("\n")
fijos = [l for l in guardado if l.startswith("B")]
ok = fijos == [l for l in leido if l.startswith("B")]
if not ok:
    print("fixes changed")
adjuntos = {}
for i, l in enumerate(guardado):
    if l.startswith("LXSX     TRA"):
        adjuntos.setdefault(guardado[i - 1][:7], []).append(l[12:])
esperados = {"B100050": "amarillo", "B100230": "cian", "B100410": "naranja", "B100320": "magenta"}
for b, nombre in esperados.items():
    r = adjuntos.pop(b, [])
    foto = os.path.join(sys.argv[3], nombre + ".jpg")
    bien = len(r) == 1 and r[0].endswith(",0") and os.path.exists(r[0][:-2]) and os.path.samefile(r[0][:-2], foto)
    print("%s after %s: %s" % (nombre, b, r))
    ok = ok and bien
if adjuntos:
    print("more records:", adjuntos)
    ok = False
if any(l.startswith("G") for l in guardado):
    print("a G record is left")
    ok = False
sys.exit(0 if ok else 1)
PY
sx_finish
