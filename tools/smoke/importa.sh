#!/usr/bin/env bash
# Starts the real program on a virtual screen and imports an image map as a
# user does: command 316 through the port socket, the file dialog answered by
# typing the name of a red JPEG that gdal_translate wrote with its world file,
# the projection dialog and the save dialog confirmed with Return. Checks that
# the IMP is written beside the picture and that the map is drawn (red on a
# screenshot). Builds nothing; skipped (exit 0) without xvfb-run, xdotool,
# ImageMagick or gdal_translate.
#
#   tools/smoke/importa.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool gdal_translate

mkdir -p "$SX_TMP/img"
convert -size 400x300 xc:'rgb(255,0,0)' -type TrueColor "PNG24:$SX_TMP/img/rojo.png"
# In UTM zone 31 north (metres): the projection dialog is given the zone.
gdal_translate -q -of JPEG -a_srs EPSG:32631 -a_ullr 430000 4620000 434000 4617000 -co WORLDFILE=YES \
  "$SX_TMP/img/rojo.png" "$SX_TMP/img/mapa.jpg" 2>/dev/null || { sx_fail "gdal_translate failed"; sx_finish; }
mv "$SX_TMP/img/mapa.wld" "$SX_TMP/img/mapa.jgw"
rm -f "$SX_TMP/img/rojo.png" "$SX_TMP/img/mapa.jpg.aux.xml"

sx_shots "${2:-}"
sx_home
# The notice before the import would wait for its button.
printf 'Mostrar_Aviso_Importar_Mapas=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start
sx_wait_map
sx_wait_socket
principal=$(sx_windows)
sx_port "I|316" "command 316"
# Each dialog in turn: the file dialog takes the typed name; the projection
# and datum dialog its UTM zone and its default button; the save dialog its
# default button.
SX_DIALOG_SEEN=$principal
# The file name row has the keyboard when the dialog opens: a click could
# land on the file list of a dialog not yet laid out.
nombre() {
  xdotool key ctrl+a type --delay 20 "$SX_TMP/img/mapa.jpg"
}
# The zone row, from the dialog's own corner.
zona() {
  local w
  for w in $SX_DIALOG; do
    xdotool mousemove --window "$w" 133 253 click --repeat 3 1 key ctrl+a type 31
  done
}
sx_dialog_step "file dialog" nombre
sx_dialog_step "projection dialog" zona
sx_shot proyeccion_hecha
sx_dialog_step "save dialog" true
for ((i = 0; i < 60; i++)); do [ -s "$SX_TMP/img/mapa.IMP" ] && break; sleep 1; done
[ -s "$SX_TMP/img/mapa.IMP" ] || sx_fail "no IMP beside the picture"
grep -q '^Projection=0,UTM,31,N,' "$SX_TMP/img/mapa.IMP" 2>/dev/null || sx_fail "the IMP is not in UTM zone 31"
sleep 3
sx_shot mapa
sx_stop "import"
sx_screen_end
sx_check "$(sx_pixels count "$SX_SHOTS/mapa.png" 255,0,0 --within 60 | awk '{print $1}')" -gt 20000 \
  "red pixels of the imported map" "the imported map is not drawn"
sx_finish
