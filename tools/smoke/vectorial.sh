#!/usr/bin/env bash
# Starts the real program on a virtual screen with an OpenAir airspace file
# and a shapefile of roads over the same area (tools/smoke/vectorial.py):
# both open as vector maps; on a screenshot the class C airspace with its low
# floor is drawn in its layer's red and the road grid in dark lines. A map
# file that names only the shapefile opens fitted in the view, and its layer
# manager (364) shows the layers dialog; 314 makes and saves a new vector
# map under the name typed in its file dialog. Then a
# synthetic SRTM tile (a west-to-east slope) is opened, selected with a click
# and its contours made (command 661 through the port socket): the save
# dialog gets the file name typed, the contour lines go into that new vector
# map, which is saved, and a new start with the saved file draws the lines.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/vectorial.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

python3 "$SX_DIR/vectorial.py" "$SX_TMP/air.txt" "$SX_TMP/roads"
sx_home
sx_screen
sx_start "$SX_TMP/air.txt" "$SX_TMP/roads.shp"
sx_wait_map
sx_shot mapa
sx_stop

cuentas=$(sx_pixels count "$SX_SHOTS/mapa.png" 255,0,0 0,0,0 --within 60 --box 40 90 1005 730)
read -r rojo negro <<<"$cuentas"
sx_check "$rojo" -gt 300 "red airspace pixels" "the airspace outline is not drawn in its layer's red"
sx_check "$negro" -gt 2000 "dark road pixels" "the roads of the shapefile are not drawn"

# --- a map file naming only the shapefile: loaded and fitted in the view
printf 'Senderix MAP File\r\n<Header>\r\n</Header>\r\n<Map>\r\nVectorMap=roads.shp\r\n</Map>\r\n' \
  >"$SX_TMP/roads.imp"
sx_home
sx_screen
sx_start "$SX_TMP/roads.imp"
sx_wait_map
sx_shot mapa_imp
# The layer manager (364) of the one vector map: the layers dialog.
antes=$(sx_windows | tr '\n' ' ')
sx_port "I|364" "command 364"
sx_wait_new_window 30 $antes || sx_fail "command 364 showed no layers dialog"
sleep 1
dialogo=
for w in $(sx_windows); do [[ " $antes " == *" $w "* ]] || dialogo=$w; done
sx_shot capas
titulo=$(xdotool getwindowname "$dialogo")
# Its title is [Mapas] line 119 of the language file, English or Spanish.
case "$titulo" in
  "Layer manager" | "Gestor de capas") ;;
  *) sx_fail "the layers dialog is titled '$titulo'" ;;
esac
sx_key_on "$dialogo" Escape
sleep 1
# A new vector map (314): the file dialog gets the name typed; the map is saved.
sx_save_through_dialog 314 "$SX_TMP/nuevo.mpv" nuevo 30
sx_stop
[ -s "$SX_TMP/nuevo.mpv" ] || sx_fail "command 314 saved no new vector map"
negro=$(sx_pixels count "$SX_SHOTS/mapa_imp.png" 0,0,0 --within 60 --box 40 90 1005 730)
sx_check "$negro" -gt 2000 "dark road pixels of the map file" "a map file naming only a shapefile is not shown"

# --- contours of a relief into a new vector map (661)
sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sx_wait_map 14
xdotool mousemove 640 450 click 1
sleep 2
sx_save_through_dialog 661 "$SX_TMP/curvas.mpv" curvas 60
sx_stop curvas
[ -s "$SX_TMP/curvas.mpv" ] || sx_fail "the contour map was not saved"

sx_home
sx_screen
sx_start "$SX_TMP/curvas.mpv"
sx_wait_map
sx_shot curvas_abiertas
sx_stop
lineas=$(sx_pixels count "$SX_SHOTS/curvas_abiertas.png" 255,255,255 --within 30 --box 40 90 1005 730)
total=$(( (1005 - 40) * (730 - 90) ))
sx_check $((total - lineas)) -gt 2000 "contour line pixels" "the saved contour map draws no lines"
sx_finish
