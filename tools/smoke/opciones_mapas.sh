#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map, opens the
# options dialog through the port interface (I|501), goes to the 2D view page
# and the grid page under it in the tree with keys, and chooses "1 Km" in
# its projection grid list: grey grid lines ([Colores] Color_Malla_UTM,
# RGB(128, 128, 128)) must cross the map at once, while the dialog is still
# open, and gps.ini must hold the spacing. A grab of the dialog is kept on
# each page of the group (map page and map folders, 2D view and grid, 3D,
# coordinates, folders, navigation, international). Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/opciones_mapas.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert

# Grey grid pixels over the map (the window's middle, away from the bars).
gris() {
  sx_pixels count "$SX_SHOTS/$1.png" 128,128,128 --within 12 --box 40 80 -40 -60
}

# The projection grid list of the grid page, in the dialog.
LISTA_X=300
LISTA_Y=24

sx_home
# The tree's nodes are found by their English texts.
printf '[General]\r\nnum_idioma=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_map_red_green "$SX_TMP"
sx_start "$SX_TMP/a.map"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
ventana=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
[ -n "$ventana" ] || { sx_fail "no main window"; sx_stop; sx_finish; }
sx_shot antes "$ventana"
sx_open_options
d=$SX_OPTIONS
if [ -z "$d" ]; then
  sx_fail "command 501 did not open the options dialog"
else
  sleep 1
  sx_shot vista_2d "$d"
  # The tree: the 2D view node by its text, opened, and the grid under it.
  xdotool mousemove --window "$d" 40 12 click 1
  sleep 0.3
  xdotool type --window "$d" "2D"
  sleep 0.5
  sx_key_on "$d" Right
  sleep 0.3
  sx_key_on "$d" Down
  sleep 1
  sx_shot cuadricula "$d"
  # The page area stands right of the tree, as much further right as the
  # dialog is wider than 639.
  ancho=$(xdotool getwindowgeometry "$d" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  xdotool mousemove --window "$d" $((LISTA_X + ${ancho:-639} - 639)) $LISTA_Y click 1
  sleep 1
  xdotool type "1 K"
  sleep 0.3
  xdotool key Return
  sleep 3
  sx_shot elegido "$d"
  sx_shot con_rejilla "$ventana"
  grep -a '^Escala_Rejilla_UTM=' "$SX_HOME/gps.ini" | tail -1 | grep '=1.000000' >/dev/null ||
    sx_fail "the grid spacing was not written at once: $(grep -a '^Escala_Rejilla_UTM=' "$SX_HOME/gps.ini")"
  antes=$(gris antes)
  despues=$(gris con_rejilla)
  sx_check "$((despues - antes))" -gt 300 "grey grid pixels added over the map with the dialog open" \
    "no grid lines appeared over the map"
  # Every page of the group, by its tree node's text; a page under another
  # ("parent>page") is found once its parent is opened.
  for pagina in Maps "Maps>Map folders" "2D view" "2D view>Grid" 3D Coordinates Folders \
                "Moving map>Navigation" International; do
    xdotool mousemove --window "$d" 40 12 click 1
    sleep 0.3
    xdotool type --window "$d" "${pagina%%>*}"
    sleep 1
    if [ "${pagina#*>}" != "$pagina" ]; then
      sx_key_on "$d" Right
      sleep 1
      xdotool type --window "$d" "${pagina#*>}"
      sleep 1
    fi
    nombre=${pagina#*>}
    sx_shot "pagina_${nombre// /_}" "$d"
  done
  # Each page shows something of its own: no two grabs alike.
  previa=
  for nombre in Maps Map_folders 2D_view Grid 3D Coordinates Folders Navigation International; do
    if [ -n "$previa" ]; then
      sx_check "$(sx_differ "pagina_$previa" "pagina_$nombre")" -gt 200 "pixels changed from $previa to $nombre" \
        "the tree did not show the $nombre page"
    fi
    previa=$nombre
  done
  sx_key_on "$d" Escape
  sleep 2
  [ -z "$(sx_options_dialog)" ] || sx_fail "Escape did not close the options dialog"
fi
sx_stop
grep -a '^Pinta_Rejilla_UTM=' "$SX_HOME/gps.ini" | tail -1 | grep '=1' >/dev/null ||
  sx_fail "the projection grid is not switched on in gps.ini"
sx_finish
