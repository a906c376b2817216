#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map and the
# magnifier and the overview switched on in its settings, moves the mouse over
# the map and checks the two windows on their own screenshots: the magnifier
# shows the map enlarged (the picture's green disc round the pointer), the
# overview the whole map in miniature with the red view rectangle. Then the
# map print (504) without any printer installed: Qt's print dialog offers a
# PDF file (in the program's home folder, here one of the check's own), its
# Print button and then the map print dialog's OK (clicked as a user does)
# write it, and the page, rendered by pdftoppm, shows the picture: the green
# disc in the middle, yellow above it and blue below. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool or ImageMagick; the print part
# is left out where a printer is installed or pdftoppm is missing.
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
# Qt's print dialog proposes print.pdf in the home folder.
mkdir -p "$SX_TMP/casa"
HOME=$SX_TMP/casa sx_start "$SX_TMP/mapa.map"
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

PDF=$SX_TMP/casa/print.pdf
if command -v lpstat >/dev/null && lpstat -e 2>/dev/null | grep . >/dev/null; then
  echo "$SX_NAME: a printer is installed: the print without one is not looked at"
  PDF=
elif ! command -v pdftoppm >/dev/null; then
  echo "$SX_NAME: no pdftoppm: the print is not looked at"
  PDF=
fi
if [ -n "$PDF" ]; then
  antes=$(sx_windows | tr '\n' ' ')
  sx_port "I|504" "command 504 (print)"
  if sx_wait_new_window 20 $antes; then
    sleep 2
    W=$(sx_new_window $antes)
    sx_shot dialogo_impresion
    sx_key_on "$W" --clearmodifiers Return
    # The map print dialog, not modal: its OK button lies at the left of
    # its bottom row.
    F=
    for ((i = 0; i < 20; i++)); do
      sleep 0.5
      F=$(sx_new_window $antes)
      [ -n "$F" ] && [ "$F" != "$W" ] && break
      F=
    done
    if [ -n "$F" ]; then
      sleep 1
      sx_shot marcos_impresion
      eval "$(xdotool getwindowgeometry --shell "$F")"
      xdotool mousemove $((X + WIDTH * 27 / 100)) $((Y + HEIGHT - 22)) click 1
      for ((i = 0; i < 60; i++)); do
        [ -s "$PDF" ] && ! sx_windows | grep -x "$F" >/dev/null && break
        sleep 0.5
      done
      sleep 2
    else
      sx_fail "the print dialog's Print opened no map print dialog"
    fi
  else
    sx_fail "command 504 showed no print dialog"
  fi
fi
sx_stop

if [ -n "$PDF" ]; then
  if [ -s "$PDF" ] && pdftoppm -r 30 -png -singlefile "$PDF" "$SX_SHOTS/pagina_pdf"; then
    # The picture's colours on the page: within 40 in every channel.
    resultado=$(sx_py "$SX_SHOTS/pagina_pdf.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def cerca(i, c):
    return all(abs(p[i + k] - c[k]) <= 40 for k in range(3))
n = {"verde": [0, 0, 0], "amarillo": [0, 0, 0], "azul": [0, 0, 0]}
colores = {"verde": (34, 170, 34), "amarillo": (255, 204, 102), "azul": (51, 102, 204)}
for y in range(h):
    for x in range(w):
        i = (y * w + x) * 3
        for nombre, c in colores.items():
            if cerca(i, c):
                n[nombre][0] += 1
                n[nombre][1] += x
                n[nombre][2] += y
medio = {k: (v[1] / v[0] / w, v[2] / v[0] / h) if v[0] else (0, 0) for k, v in n.items()}
verde = n["verde"][0] / (w * h)
ok = (verde > 0.05 and abs(medio["verde"][0] - 0.5) < 0.08 and abs(medio["verde"][1] - 0.5) < 0.08
      and n["amarillo"][0] > 0 and n["azul"][0] > 0
      and medio["amarillo"][1] < medio["verde"][1] < medio["azul"][1])
print("ok" if ok else "bad", "green %.3f of the page at %.2f %.2f, yellow at y %.2f, blue at y %.2f" % (
    verde, medio["verde"][0], medio["verde"][1], medio["amarillo"][1], medio["azul"][1]))
PY
)
    echo "$SX_NAME: printed page: $resultado"
    case "$resultado" in ok*) ;; *) sx_fail "the printed PDF does not show the map" ;; esac
  else
    sx_fail "the print wrote no PDF file"
  fi
fi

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
