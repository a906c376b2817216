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

# The options dialog: the program's window 639 wide (empty when none shows).
dialogo_opciones() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 639x'; then
      echo "$w"
      return
    fi
  done
}

abre_dialogo() {  # command
  local i w=
  sx_port "I|$1" "command $1" >/dev/null
  for ((i = 0; i < 60; i++)); do
    sleep 1
    w=$(dialogo_opciones)
    [ -n "$w" ] && break
  done
  echo "$w"
}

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
d=$(abre_dialogo 501)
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
  xdotool key --window "$d" Right
  sleep 0.3
  xdotool key --window "$d" Down
  sleep 1
  sx_shot cuadricula "$d"
  xdotool mousemove --window "$d" $LISTA_X $LISTA_Y click 1
  sleep 1
  xdotool type "1 K"
  sleep 0.3
  xdotool key Return
  sleep 3
  sx_shot elegido "$d"
  sx_shot con_rejilla "$ventana"
  grep -a '^Escala_Rejilla_UTM=' "$SX_HOME/gps.ini" | tail -1 | grep -q '=1.000000' ||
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
      xdotool key --window "$d" Right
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
  [ -z "$(dialogo_opciones)" ] || sx_fail "Escape did not close the options dialog"
fi
sx_stop
grep -a '^Pinta_Rejilla_UTM=' "$SX_HOME/gps.ini" | tail -1 | grep -q '=1' ||
  sx_fail "the projection grid is not switched on in gps.ini"
sx_finish
