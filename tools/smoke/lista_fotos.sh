#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX track, then loads a
# folder of three photos (ImageMagick, one plain colour each, GPS positions
# along the track written by exiftool) with command 2301 through the port
# socket: the folder chooser is answered by typing the folder and Return.
# The three photos are drawn on the map as thumbnails and the docked photo
# list ("Lista Fotos", at the right) shows three rows, each with its
# thumbnail. Builds nothing; skipped (exit 0) without xvfb-run, xdotool,
# ImageMagick or exiftool.
#
#   tools/smoke/lista_fotos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert exiftool
export TZ=UTC

sx_home
sx_photos_and_track <<'LISTA'
amarillo #ffff00 10:00:50 41.42 2.03
cian #00ffff 10:02:30 41.46 2.09
magenta #ff00ff 10:04:10 41.50 2.15
LISTA

# Pixels of a colour inside a box of a screenshot.
cuenta() {  # png colour left top right bottom
  sx_pixels count "$SX_SHOTS/$1.png" "$2" --within 40 --box "$3" "$4" "$5" "$6"
}

sx_screen
sx_start "$SX_HOME/track.gpx"
sx_wait_map
PRINCIPAL=$(sx_windows | head -1)
sx_shot inicio
ANTES=$(sx_windows | tr '\n' ' ')
sx_port "I|2301" "command 2301"
if sx_wait_new_window 30 $ANTES; then
  sleep 3
  ELEGIR=$(sx_windows | grep -v -e "^$PRINCIPAL$" | head -1)
  sx_shot selector
  sx_key_on "$ELEGIR" --clearmodifiers ctrl+a
  xdotool type --delay 40 "$FOTOS"
  sleep 0.5
  xdotool key Return
else
  sx_fail "no folder chooser after command 2301"
fi
# The folder chooser closes and the list docks.
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  [ "$(sx_windows | grep -v -c -e "^$PRINCIPAL$")" = 0 ] && break
done
sleep 4
sx_shot lista
# The window is 1024 wide: the map at the left, the list docked at its right
# edge (300 wide).
for c in "255,255,0 amarillo" "0,255,255 cian" "255,0,255 magenta"; do
  set -- $c
  mapa=$(cuenta lista "$1" 0 60 715 760)
  lista=$(cuenta lista "$1" 720 60 1030 760)
  echo "$SX_NAME: $2: map $mapa list $lista"
  # 59 x 44 on the map; 160 x 120 in its row of the list.
  [ "$mapa" -ge 1500 ] && [ "$mapa" -le 3500 ] || sx_fail "the $2 photo is not drawn on the map ($mapa pixels)"
  [ "$lista" -ge 15000 ] || sx_fail "the $2 photo has no row in the list ($lista pixels)"
done
sx_stop
sx_finish
