#!/usr/bin/env bash
# Builds a fast vector map (MPVF) of two levels from a generated road grid
# with the program's own builder (crea_mpvf, beside the program), starts the
# real program on a virtual screen with it and checks on screenshots that the
# detailed level draws the main roads (red) and the minor ones (blue), and
# that after zooming out (command 102) the coarse level draws the main roads
# alone. Skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/mpvf.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

CREA=$(dirname "$SX_EXE")/crea_mpvf
[ -x "$CREA" ] || { sx_fail "no crea_mpvf beside the program"; sx_finish; }

# A 3 km square in UTM 31N: main roads every 1000 m, minor roads every 250 m
# between them.
python3 - "$SX_TMP/roads.dxf" <<'PY'
import sys
x0, y0, lado = 430000, 4580000, 3000
out = ["0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER"]
for nombre, color in (("MAIN", 1), ("MINOR", 5)):
    out += ["0", "LAYER", "2", nombre, "70", "0", "62", str(color), "6", "CONTINUOUS"]
out += ["0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"]
def linea(capa, a, b):
    global out
    out += ["0", "LINE", "8", capa, "10", str(a[0]), "20", str(a[1]), "30", "0",
            "11", str(b[0]), "21", str(b[1]), "31", "0"]
for k in range(0, lado + 1, 250):
    capa = "MAIN" if k % 1000 == 0 else "MINOR"
    linea(capa, (x0 + k, y0), (x0 + k, y0 + lado))
    linea(capa, (x0, y0 + k), (x0 + lado, y0 + k))
out += ["0", "ENDSEC", "0", "EOF"]
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
SENDERIX_HOME=$(dirname "$SX_EXE") "$CREA" --utm 31N --niveles 4x4:8,1x1:1000 --ancho 3 --oculta MINOR:6 \
  "$SX_TMP/roads.dxf" "$SX_TMP/roads.mpvf" || sx_fail "crea_mpvf failed"
[ -s "$SX_TMP/roads.mpvf" ] || { sx_fail "no MPVF file built"; sx_finish; }

sx_home
sx_screen
sx_start "$SX_TMP/roads.mpvf"
sx_wait_map
sx_shot detallado
for i in 1 2 3 4 5 6; do
  sx_port "I|102" "zoom out"
  sleep 1
done
sleep 2
sx_shot grueso
sx_stop

read -r rojo1 azul1 < <(sx_pixels count "$SX_SHOTS/detallado.png" 255,0,0 0,0,255 --within 40)
read -r rojo2 azul2 < <(sx_pixels count "$SX_SHOTS/grueso.png" 255,0,0 0,0,255 --within 40)
sx_check "$rojo1" -gt 1000 "red pixels of the detailed level" "the main roads are not drawn"
sx_check "$azul1" -gt 1000 "blue pixels of the detailed level" "the minor roads are not drawn"
sx_check "$rojo2" -gt 200 "red pixels of the coarse level" "the coarse level draws no main road"
sx_check "$azul2" -lt $((azul1 / 10)) "blue pixels of the coarse level" "minor roads still drawn after zooming out"
sx_finish
