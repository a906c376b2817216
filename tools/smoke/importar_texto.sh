#!/usr/bin/env bash
# Starts the real program on a virtual screen and imports a track from a
# delimited text file as a user does: command 722 through the port socket,
# the file dialog answered by typing the name of a CSV of 200 points
# (lon;lat;alt with a header line and one blank line between two legs), the
# text import dialog given the two coordinate columns from the keyboard, the
# projection dialog (degrees) and the closing box confirmed with Return.
# Checks on screenshots that both legs are drawn where their points lie and
# that nothing is drawn over the gap between them. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/importar_texto.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool

# Leg 1 from 2.000 to 2.099 east, leg 2 from 2.150 to 2.249, on one parallel.
mkdir -p "$SX_TMP/txt"
csv=$SX_TMP/txt/registro.csv
{
  printf 'lon;lat;alt\n'
  for ((i = 0; i < 200; i++)); do
    [ $i = 100 ] && printf '\n'
    if [ $i -lt 100 ]; then lon=$((2000 + i)); else lon=$((2050 + i)); fi
    printf '%d.%03d;41.500;%d\n' $((lon / 1000)) $((lon % 1000)) $((300 + i))
  done
} >"$csv"

sx_shots "${2:-}"
sx_home
sx_screen
sx_start
sx_wait_map
sx_wait_socket
principal=$(sx_windows)
sx_shot antes
sx_port "I|722" "command 722"
# Each dialog in turn, waited for once the previous one has gone; a dialog
# that stays open (keys lost on a loaded machine) is answered again.
SX_DIALOG_SEEN=$principal
nombre() {
  xdotool key ctrl+a type --delay 20 "$csv"
}
# The field lists come last in the focus chain, after the separator boxes
# where the focus starts: back from the first box to the last list, then to
# the first. Down moves a closed list one field on: the 5th field is the
# first coordinate (2502), the 6th the second (2503); the third column
# stays skipped.
columnas() {
  sx_shot importar
  xdotool key shift+Tab shift+Tab shift+Tab
  xdotool key Down Down Down Down
  xdotool key Tab Down Down Down Down Down
  sx_shot importar_elegido
}
sx_dialog_step "file dialog" nombre
sx_dialog_step "text import dialog" columnas
sx_dialog_step "projection dialog" true
# The header line was skipped: the closing box says so.
sx_dialog_step "closing box" true
sleep 3
sx_shot track
sx_stop "import"
sx_screen_end
# The rows and columns that changed: the track runs along one row; the legs'
# columns must change and the gap's must not.
resultado=$(sx_py "$SX_SHOTS/antes.png" "$SX_SHOTS/track.png" <<'PY'
import sys
from pixels import read
w, h, a = read(sys.argv[1])
w2, h2, b = read(sys.argv[2])
if (w, h) != (w2, h2):
    print("bad: screenshots of different sizes"); sys.exit()
def changed(x, y):
    i = (y * w + x) * 3
    return max(abs(a[i + k] - b[i + k]) for k in range(3)) > 60
# The map: right of the side toolbar, between the toolbars and the status bar.
x0, x1, y0, y1 = 45, w - 20, 95, h - 60
filas = [sum(changed(x, y) for x in range(x0, x1)) for y in range(y0, y1)]
fila = y0 + max(range(len(filas)), key=lambda i: filas[i])
cols = [x for x in range(x0, x1) if any(changed(x, y) for y in range(fila - 3, fila + 4))]
if len(cols) < 50:
    print("bad: no track row (%d columns)" % len(cols)); sys.exit()
izq, der = min(cols), max(cols)
ancho = der - izq
def frac(p, q):
    xs = range(izq + int(ancho * p), izq + int(ancho * q))
    return sum(x in set(cols) for x in xs) / max(1, len(xs))
leg1, hueco, leg2 = frac(0.05, 0.35), frac(0.44, 0.56), frac(0.65, 0.95)
ok = leg1 > 0.9 and leg2 > 0.9 and hueco < 0.1
print("%s row %d from x %d to %d: leg 1 %.2f, gap %.2f, leg 2 %.2f" % ("ok" if ok else "bad", fila, izq, der, leg1, hueco, leg2))
PY
)
echo "$SX_NAME: $resultado"
case "$resultado" in ok*) ;; *) sx_fail "the two legs are not drawn where their points lie" ;; esac
sx_finish
