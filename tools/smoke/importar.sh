#!/usr/bin/env bash
# Starts the real program on a virtual screen and opens a DXF drawing written
# by ogr2ogr (three west-to-east polylines in degrees, evenly spaced from
# south to north) through the port socket's open-file request, as a dropped
# file is opened: the projection and datum dialog (degrees, set as the
# default projection in gps.ini) is answered with Return, the save dialog
# with the vector map's name typed. The vector map file must
# be written, and on a screenshot the three lines are drawn as three dark
# rows, the middle one halfway between the outer two. A new start with the
# saved vector map draws them again. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool, ImageMagick or ogr2ogr.
#
#   tools/smoke/importar.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool ogr2ogr

mkdir -p "$SX_TMP/dxf"
python3 - "$SX_TMP/lineas.geojson" <<'PY'
import json, sys
lineas = [[[2.0 + 0.01 * k, lat] for k in range(31)] for lat in (42.0, 42.05, 42.1)]
json.dump({"type": "FeatureCollection",
           "features": [{"type": "Feature", "properties": {},
                         "geometry": {"type": "LineString", "coordinates": l}} for l in lineas]},
          open(sys.argv[1], "w"))
PY
dxf=$SX_TMP/dxf/lineas.dxf
mpv=$SX_TMP/dxf/lineas.mpv
ogr2ogr -q -f DXF "$dxf" "$SX_TMP/lineas.geojson" 2>/dev/null || { sx_fail "ogr2ogr wrote no DXF"; sx_finish; }

# Three dark rows in the map's box, the middle one halfway: "ok" and their y.
filas() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, px = read(sys.argv[1])
x0, x1, y0, y1 = 40, 1005, 90, 730
def oscura(x, y):
    i = (y * w + x) * 3
    return px[i] < 90 and px[i + 1] < 90 and px[i + 2] < 90
cuenta = [sum(oscura(x, y) for x in range(x0, x1)) for y in range(y0, y1)]
largas = [y0 + i for i, n in enumerate(cuenta) if n > (x1 - x0) // 3]
grupos = []
for y in largas:
    if grupos and y - grupos[-1][-1] <= 2:
        grupos[-1].append(y)
    else:
        grupos.append([y])
centros = [sum(g) / len(g) for g in grupos]
# The northern and southern lines bound the drawing; the middle one lies halfway.
ok = len(centros) >= 3 and centros[-1] - centros[0] > 60 and \
    any(abs(c - (centros[0] + centros[-1]) / 2) <= 3 for c in centros[1:-1])
print("ok" if ok else "bad", [round(c) for c in centros])
PY
}

sx_home
printf '[Coordenadas]\r\nDefault_Projection=1\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
sx_shot antes
sx_port "D|$dxf" "open-file request with the drawing"
sx_dialog_step "projection dialog" true
nombre() {
  xdotool key ctrl+a type --delay 20 "$mpv"
}
sx_dialog_step "save dialog" nombre
for ((i = 0; i < 120; i++)); do
  [ -s "$mpv" ] && break
  sleep 0.5
done
sleep 3
sx_shot importado
sx_stop "import"
sx_screen_end
[ -s "$mpv" ] || sx_fail "the vector map was not written"
resultado=$(filas "$SX_SHOTS/importado.png")
echo "$SX_NAME: imported lines: $resultado"
[[ $resultado == ok* ]] || sx_fail "the imported drawing's three lines are not drawn"

# The saved vector map opens and draws the same lines.
sx_home
sx_screen
sx_start "$mpv"
sx_wait_map
sleep 2
sx_shot reabierto
sx_stop "reopen"
resultado=$(filas "$SX_SHOTS/reabierto.png")
echo "$SX_NAME: reopened lines: $resultado"
[[ $resultado == ok* ]] || sx_fail "the saved vector map does not draw the three lines"
sx_finish
