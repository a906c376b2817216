#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, falling from 2500 m on its west edge to 100 m on its east
# edge), centres the view on the tile's south-east corner (3 E 41 N) at 256 m
# a pixel through the port interface and checks on a screenshot that the
# coloured relief ends at the tile's thin grey frame line: on the east edge
# and on the south edge no relief colour lies more than 1 pixel past the
# line, nor stops more than 2 pixels short of it. Builds nothing; skipped
# (exit 0) without xvfb-run, ImageMagick and xdotool.
#
#   tools/smoke/relieve_recuadro.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool

# Prints "ok" (else "bad") and what was measured: the frame's east line (the
# rightmost column holding a run of 100 pixels of its grey, 0x777777) and
# south line (the lowest such row), and along each, how far the relief's
# colours (saturated pixels) reach past it or stop short of it.
borde() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
G = [abs(r - 0x77) <= 8 and abs(g - 0x77) <= 8 and abs(b - 0x77) <= 8 for r, g, b in zip(p[0::3], p[1::3], p[2::3])]
C = [max(r, g, b) - min(r, g, b) > 40 for r, g, b in zip(p[0::3], p[1::3], p[2::3])]
def run(cells):
    best = cur = 0
    for c in cells:
        cur = cur + 1 if c else 0
        best = max(best, cur)
    return best
xf = next((x for x in range(w - 1, -1, -1) if run(G[x::w]) >= 100), None)
# The south line is a parallel, a little bent in the projection: a run of
# 100 along the row is enough.
yf = next((y for y in range(h - 1, -1, -1) if run(G[y * w:(y + 1) * w]) >= 100), None)
if xf is None or yf is None:
    print("bad: no frame line found", xf, yf)
    sys.exit()
def sobra_falta(puntos, linea, en):
    """Along the line: the farthest relief pixel past it (1..15) and the
    greatest gap before it (the last relief pixel within 15 of it)."""
    sobra, falta, n = 0, 0, 0
    for a in puntos:
        # Where the line crosses here: the grey pixel nearest its place.
        cruce = next((s for d in range(4) for s in (linea + d, linea - d) if en(G, a, s)), None)
        if cruce is None:
            continue
        n += 1
        sobra = max(sobra, max([k for k in range(1, 16) if en(C, a, cruce + k)], default=0))
        falta = max(falta, min([k for k in range(1, 16) if en(C, a, cruce - k)], default=99) - 1)
    return sobra, falta, n
def en_col(m, y, x):  # along the east line
    return 0 <= x < w and m[y * w + x]
def en_fila(m, x, y):  # along the south line
    return 0 <= y < h and m[y * w + x]
# Along each line, away from the corner and the other lines.
este = sobra_falta(range(max(0, yf - 200), yf - 10), xf, en_col)
sur = sobra_falta(range(max(0, xf - 250), xf - 10), yf, en_fila)
ok = este[2] > 50 and sur[2] > 50 and max(este[0], sur[0]) <= 1 and max(este[1], sur[1]) <= 2
print("ok" if ok else "bad", "east line x=%d, south line y=%d;" % (xf, yf),
      "east: past %d short %d over %d rows; south: past %d short %d over %d columns" % (este + sur))
PY
}

# The tile falls eastwards so that its east edge is lowland green, not the
# light colours of the heights.
sx_hgt "$SX_TMP/N41E002.hgt" 2500 100
sx_home
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sx_wait_map 10
sx_shot inicio
sx_port "O|3,41,256" "centring on the south-east corner at 256 m a pixel"
# The relief is drawn again at the new scale; a loaded machine draws late:
# up to 60 s for the picture to change, then up to five looks 3 s apart for
# one with both lines where the relief ends at them.
sx_wait_shot_change esquina inicio 60 40 90 1000 730 || sx_fail "the view did not change at 256 m a pixel"
for ((i = 0; i < 5; i++)); do
  sleep 3
  sx_shot esquina
  resultado=$(borde "$SX_SHOTS/esquina.png")
  case "$resultado" in ok*) break ;; esac
done
echo "$SX_NAME: $resultado"
case "$resultado" in
  ok*) ;;
  *) sx_fail "the relief does not end at its frame line on the east and south edges" ;;
esac
sx_stop
sx_finish
