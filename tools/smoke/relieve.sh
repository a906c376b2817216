#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge)
# and checks on a screenshot that the tile is drawn as a relief map in
# hypsometric colours: green lowlands in the west, brown highlands in the
# east. Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/relieve.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_shoot_start relieve "$SX_TMP/N41E002.hgt"

# Lowland green (green well above red and blue) and highland brown (red above
# green above blue, dark), the green lying west of the brown.
comprueba() {
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, px = read(sys.argv[1])
cuenta = {"verde": 0, "marron": 0}
suma_x = {"verde": 0, "marron": 0}
for y in range(0, h, 2):
    for x in range(0, w, 2):
        i = (y * w + x) * 3
        r, g, b = px[i], px[i + 1], px[i + 2]
        k = None
        if g > 100 and g > r + 60 and g > b + 60:
            k = "verde"
        elif r > g + 20 and g > b + 20 and r < 160:
            k = "marron"
        if k:
            cuenta[k] += 1
            suma_x[k] += x
media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
ok = all(n > 1000 for n in cuenta.values()) and media["verde"] < media["marron"]
print(("ok" if ok else "bad"), cuenta, media)
PY
}
sx_first_good_shot comprueba "$SX_SHOTS"/relieve_*.png || sx_fail "the relief is not drawn in its colours"
sx_finish
