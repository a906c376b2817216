#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map and the
# magnifier and the overview switched on in its settings, moves the mouse over
# the map and checks the two windows on their own screenshots: the magnifier
# shows the map enlarged (the picture's green disc round the pointer), the
# overview the whole map in miniature with the red view rectangle. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/herramientas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert

# An 800 x 600 picture over 8 x 6 km of UTM zone 31: a yellow-to-blue
# gradient, a green disc in the middle.
convert -size 800x600 gradient:'#ffcc66-#3366cc' -fill '#22aa22' -draw 'circle 400,300 400,150' "PNG24:$SX_TMP/mapa.png"
sx_ozi_map "$SX_TMP/mapa.map" Prueba mapa.png 800 600 430000 4600000 438000 4594000
sx_home
printf '[Vistas]\r\nVer_Mapa_Miniatura=1\r\nVer_Vista_Lupa=1\r\nPos_X_Lupa=1050\r\nPos_Y_Lupa=40\r\n' >> "$SX_HOME/gps.ini"
printf 'Pos_X_Mapa_Miniatura=700\r\nPos_Y_Mapa_Miniatura=420\r\n' >> "$SX_HOME/gps.ini"

sx_screen
sx_start "$SX_TMP/mapa.map"
sx_wait_windows 40 "^(Overview|Vista general)$" "^(Magnifier|Lupa)$"
sleep 3
# The pointer over the middle of the map, then the windows on their own.
xdotool mousemove 400 300; sleep 0.5; xdotool mousemove 523 410; sleep 0.5
# Two wheel notches towards the user zoom in: the view becomes a part of the map.
xdotool click 5; sleep 1; xdotool click 5; sleep 1; xdotool mousemove 520 400; sleep 2
sx_shot pantalla
lupa=$(xdotool search --name "^(Magnifier|Lupa)$" | head -1)
total=$(xdotool search --name "^(Overview|Vista general)$" | head -1)
[ -n "$lupa" ] && sx_shot lupa "$lupa"
[ -n "$total" ] && sx_shot total "$total"
sx_stop

for f in lupa total; do
  [ -f "$SX_SHOTS/$f.png" ] || sx_fail "no $f window"
done
# Pixels of a colour (within 40 in every channel).
cuenta() {
  sx_pixels count "$SX_SHOTS/$1.png" "$2" --within 40
}
if [ -f "$SX_SHOTS/lupa.png" ]; then
  sx_check "$(cuenta lupa 34,170,34)" -gt 10000 "magnifier: green pixels" "the magnifier shows no enlarged map"
fi
if [ -f "$SX_SHOTS/total.png" ]; then
  sx_check "$(cuenta total 34,170,34)" -gt 500 "overview: green pixels" "the overview shows no map"
  sx_check "$(cuenta total 255,0,0)" -gt 100 "overview: red pixels" "the overview shows no view rectangle"
fi
sx_finish
