#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated zone map (ZNA,
# tools/smoke/zona.py) of three layers: on a screenshot the area is drawn in
# its layer's red and the road in its layer's blue, and the green path, whose
# layer hides above 1 metre per pixel, is absent. Then the pointer is put on
# the northern stretch of the road and the status bar, showing the address
# field, must read the road's name and its kilometre point (read with
# tesseract). Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick; the status bar is not read without tesseract.
#
#   tools/smoke/zona.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

python3 "$SX_DIR/zona.py" "$SX_TMP/zona.zna"
sx_home
# The status bar shows the address under the pointer first.
printf '[Campos]\r\nBarraStatus=45,0,\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/zona.zna"
sx_wait_map
sx_shot mapa

cuentas=$(sx_pixels count "$SX_SHOTS/mapa.png" 255,0,0 0,0,255 0,192,0 --within 8 --box 0 40 -1 -40)
read -r rojo azul verde <<<"$cuentas"
sx_check "$rojo" -gt 5000 "red area pixels" "the area is not drawn in its layer's red"
sx_check "$azul" -gt 300 "blue road pixels" "the road is not drawn in its layer's blue"
sx_check "$verde" -eq 0 "green path pixels" "the path is drawn although its layer hides at this zoom"

# A pixel of the road's northern stretch (its second segment): the middle of
# the top fifth of the blue pixels.
read -r X Y <<<"$(sx_py "$SX_SHOTS/mapa.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
azules = [(x, y) for y in range(40, h - 40) for x in range(w)
          if p[(y * w + x) * 3] < 30 and p[(y * w + x) * 3 + 1] < 30 and p[(y * w + x) * 3 + 2] > 220]
if not azules:
    print("0 0")
else:
    ys = sorted(y for _, y in azules)
    y = ys[len(ys) // 10]
    xs = sorted(x for x, yy in azules if yy == y)
    print(xs[len(xs) // 2], y)
PY
)"
[ "${X:-0}" -gt 0 ] || sx_fail "no road pixel to put the pointer on"
xdotool mousemove "$X" "$Y"
sleep 1
xdotool mousemove "$X" $((Y + 1))
sleep 2
sx_shot puntero
sx_stop

if command -v tesseract >/dev/null; then
  # The status bar: the last rows of the main window, whose height is the
  # last row that is not the screen's black.
  alto=$(sx_py "$SX_SHOTS/puntero.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
y = h - 1
while y > 0 and not any(p[(y * w + x) * 3] > 40 for x in range(0, w, 8)):
    y -= 1
print(y + 1)
PY
)
  convert "$SX_SHOTS/puntero.png" -crop "1000x22+0+$((alto - 22))" +repage -resize 300% -colorspace Gray \
    "$SX_TMP/barra.png"
  barra=$(OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/barra.png" - --psm 7 2>/dev/null | tr '\n' ' ')
  echo "$SX_NAME: status bar: $barra"
  # "N-II  1+665": the name (tesseract may read I as l or 1) and the kilometre point.
  grep -Eq 'N-[Il1|]{2}' <<<"$barra" || sx_fail "the status bar does not name the road"
  grep -Eq '1\+[0-9]{3}' <<<"$barra" || sx_fail "the status bar shows no kilometre point"
fi
sx_finish
