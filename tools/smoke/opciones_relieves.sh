#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising evenly from 0 m on its west edge to 2500 m on its east
# edge, drawn in hypsometric colours), opens the options dialog through the
# port interface (I|501), picks the reliefs page in the tree (the fourth node
# from the end) and ticks its stepped colours: the relief must turn into
# bands at once, while the dialog is still open (a row across the map holds
# few colours, each over a long run), and gps.ini must hold the step of 100 m.
# Grabs of the dialog on the reliefs page and on the other pages of its group
# (moving map, tracks, graphs, photos, video) are kept. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/opciones_relieves.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert

# "colours longest_run" of the relief's pixels along one row of a picture:
# how many colours the row holds and the longest run of one colour.
bandas() {  # picture y x0 x1
  PYTHONPATH=$SX_DIR python3 - "$@" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
y, x0, x1 = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
fila = [tuple(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(x0, x1)]
largo = mayor = 1
for a, b in zip(fila, fila[1:]):
    largo = largo + 1 if a == b else 1
    mayor = max(mayor, largo)
print(len(set(fila)), mayor)
PY
}

# The stepped-colours box of the reliefs page, in the dialog.
CAJA_X=183
CAJA_Y=132

sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
# The moving map's node is found by its English text.
printf '[General]\r\nnum_idioma=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
ventana=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
[ -n "$ventana" ] || { sx_fail "no main window"; sx_stop; sx_finish; }
# A loaded machine draws the relief late: the dialog opens once it shows.
for ((i = 0; i < 30; i++)); do
  sx_shot inicio "$ventana"
  read -r colores_inicio _ < <(bandas "$SX_SHOTS/inicio.png" 200 320 720)
  [ "${colores_inicio:-0}" -gt 100 ] && break
  sleep 1
done
sx_open_options
d=$SX_OPTIONS
if [ -z "$d" ]; then
  sx_fail "command 501 did not open the options dialog"
else
  # The dialog aside, off the map's upper band that is read.
  xdotool windowmove "$d" 600 420
  sleep 1
  # The reliefs page: graphs, photos and video follow it at the end of the tree.
  xdotool mousemove --window "$d" 40 12 click 1
  sleep 0.3
  sx_key_on "$d" End
  sleep 0.3
  for ((i = 0; i < 3; i++)); do sx_key_on "$d" Up; sleep 0.3; done
  sleep 1
  sx_shot relieves "$d"
  sx_shot antes "$ventana"
  # The page area stands right of the tree, as much further right as the
  # dialog is wider than 639.
  ancho=$(xdotool getwindowgeometry "$d" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  xdotool mousemove --window "$d" $((CAJA_X + ${ancho:-639} - 639)) $CAJA_Y click 1
  sleep 3
  sx_shot escalonado "$d"
  sx_shot bandas "$ventana"
  grep -a '^Salto_Color_Todo_DEM=' "$SX_HOME/gps.ini" | tail -1 | grep '=100' >/dev/null ||
    sx_fail "the step was not written at once: $(grep -a '^Salto_Color_Todo_DEM=' "$SX_HOME/gps.ini")"
  # A row across the tile (drawn over x 306-740 of the window, above the
  # dialog): 2500 m over 434 pixels give 25 bands of 100 m, some 17 pixels wide.
  read -r colores_antes tramo_antes < <(bandas "$SX_SHOTS/antes.png" 200 320 720)
  read -r colores tramo < <(bandas "$SX_SHOTS/bandas.png" 200 320 720)
  sx_check "${colores_antes:-0}" -gt 100 "colours along a row of the smooth relief" "the relief is not drawn smooth at first"
  sx_check "${tramo_antes:-99}" -lt 8 "pixels of the longest run of one colour in it" "the relief is not drawn smooth at first"
  sx_check "${colores:-999}" -lt 30 "colours along the same row in bands" "the relief is not drawn in bands"
  sx_check "${tramo:-0}" -gt 10 "pixels of the longest band" "the bands are not wide"
  # The other pages of the group, kept: graphs, photos and video after the
  # reliefs, tracks three nodes before them, the moving map's four pages by its name.
  paso() {  # grab key...
    local nombre=$1 k
    shift
    xdotool mousemove --window "$d" 40 12 click 1
    sleep 0.3
    for k in "$@"; do
      case $k in
        '"'*) xdotool type --window "$d" "${k//\"/}" ;;
        *) sx_key_on "$d" "$k" ;;
      esac
      sleep 0.4
    done
    sleep 1
    sx_shot "pagina_$nombre" "$d"
  }
  paso graficas End Up Up
  paso fotos End Up
  paso video End
  paso tracks End Up Up Up Up Up Up
  paso movingmap '"Moving map"'
  paso movingmap_track '"Moving map"' Right Down
  paso movingmap_icono '"Moving map"' Down Down
  paso movingmap_registro '"Moving map"' Down Down Down
  previa=relieves
  for nombre in graficas fotos video tracks movingmap movingmap_track movingmap_icono movingmap_registro; do
    sx_check "$(sx_differ "$previa" "pagina_$nombre")" -gt 200 "pixels changed from $previa to $nombre" \
      "the tree did not show the $nombre page"
    previa=pagina_$nombre
  done
  sx_key_on "$d" Escape
  sleep 2
fi
sx_stop
sx_finish
