#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated IGC flight (a
# closed triangle of about 30 km legs), the data tree docked at the left (as
# gps.ini keeps it) and the warnings list docked under the map (a script's
# warning), and sends command 766 through the port socket: the contest
# optimisation frame opens under the map in front of the warnings, the
# optimised triangle is drawn over the track inside the map, and the frame's
# report shows a distance in km, in a text at least 300 pixels wide (read
# with tesseract where installed). Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/olc.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import convert
sx_home
# A pilot who has set the logger code, with the flight stored under its IGC
# short name (14 June 2026, logger XABC, first flight): the command asks for
# the code, and saves the track under that name, otherwise.
printf '[Tracks]\r\nDefault_IGC_Name=XABC\r\n' >>"$SX_HOME/gps.ini"
# The data tree was left open: it docks at the left at start.
printf '[Vistas]\r\nVer_Arbol=1\r\n' >>"$SX_HOME/gps.ini"
printf 'Senderix.Warning("Look at this", 1);\n' >"$SX_TMP/aviso.sxs"
# Where the frames and the map stand.
TRAZA=$SX_TMP/traza.txt
export SENDERIX_TRACE_COMMANDS=$TRAZA

python3 - "$SX_TMP" <<'PY'
import sys, os
esquinas = [(46.0, 6.0), (46.0, 6.4), (46.25, 6.2), (46.0, 6.0)]
lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140626", "HFPLTPILOTINCHARGE:Ana_Maria Ruiz",
          "HFDTMGPSDATUM:WGS-1984"]
s = 10 * 3600
def dm(v, ancho):
    g = int(v)
    return "%0*d%05d" % (ancho, g, int(round((v - g) * 60000)))
for k in range(3):
    (a, b), (c, d) = esquinas[k], esquinas[k + 1]
    for i in range(600):
        f = i / 600.0
        lat, lon = a + (c - a) * f, b + (d - b) * f
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                      1500, 1500))
        s += 1
with open(os.path.join(sys.argv[1], "66EXABC1.igc"), "w") as f:
    f.write("\r\n".join(lineas) + "\r\n")
PY

sx_screen
sx_start "$SX_TMP/66EXABC1.igc"
sx_wait_map
# A script run through the port's open-file request warns: the warnings list
# docks under the map.
sx_port "D|$SX_TMP/aviso.sxs" "the warning script"
for ((i = 0; i < 20; i++)); do
  grep -a "^frame.TFrame_Warnings" "$TRAZA" >/dev/null && break
  sleep 0.5
done
grep -a "^frame.TFrame_Arbol_Datos" "$TRAZA" >/dev/null || sx_fail "the data tree is not docked"
grep -a "^frame.TFrame_Warnings" "$TRAZA" >/dev/null || sx_fail "the warnings list is not docked"
sx_shot antes
sx_port "I|766" "command 766"
sleep 6
sx_shot optimizado
# The map's place once the frame has docked: "x y width height".
mapa=$(grep -a "^map" "$TRAZA" | tail -1 | cut -f2-5)
sx_stop

# The route's legs are drawn in the route colour (green) over the black track
# line; before the command nothing on the map is green.
read -r MX MY MW MH <<<"${mapa:-0 0 0 0}"
[ "${MW:-0}" -gt 0 ] || { sx_fail "the map's place is not in the trace"; sx_finish; }
verde() { sx_pixels tally "$SX_SHOTS/$1.png" --crop "${MW}x${MH}+$MX+$MY" "g > 120 and r < 90 and b < 90"; }
sx_check "$(verde antes)" -lt 50 "green pixels before the command" "the map is green before any route"
sx_check "$(verde optimizado)" -gt 300 "green pixels of the optimised route" "no optimised route drawn over the track"
# The course and its turnpoints' red names stand clear of the map's edges:
# nothing of them within 4 pixels of an edge.
borde=$(sx_py "$SX_SHOTS/optimizado.png" $MX $MY $MW $MH <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
x0, y0, mw, mh = map(int, sys.argv[2:6])
cerca = 0
for y in range(y0, y0 + mh):
    for x in range(x0, x0 + mw):
        if min(x - x0, y - y0, x0 + mw - 1 - x, y0 + mh - 1 - y) >= 4:
            continue
        i = (y * w + x) * 3
        r, g, b = p[i], p[i + 1], p[i + 2]
        if (g > 120 and r < 90 and b < 90) or (r > 180 and g < 80 and b < 80):
            cerca += 1
print(cerca)
PY
)
sx_check "${borde:-1}" -eq 0 "course pixels at the map's edges" "the course or a turnpoint's name is cut at the map's edge"
# The frame docks under the map; its report reads the course's distances.
sx_check "$(sx_differ antes optimizado 0 500 1024 760)" -gt 2000 "pixels of the optimisation frame" \
  "no optimisation frame under the map"
# Read under the map: the report's words in front (not the warnings behind
# it), and the white text box round its "km" words at least 300 pixels wide.
if command -v tesseract >/dev/null; then
  abajo=$((MY + MH))
  convert "$SX_SHOTS/optimizado.png" -crop "1280x$((900 - abajo))+0+$abajo" +repage -resize 200% -colorspace Gray \
    "$SX_TMP/frame.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/frame.png" - --psm 6 tsv >"$SX_TMP/frame.tsv" 2>/dev/null
  medida=$(sx_py "$SX_SHOTS/optimizado.png" "$SX_TMP/frame.tsv" $abajo <<'PY'
import re, sys
from pixels import read
w, h, p = read(sys.argv[1])
arriba = int(sys.argv[3])
lineas, kms = {}, []
for fila in open(sys.argv[2], encoding="utf-8", errors="replace").read().splitlines()[1:]:
    c = fila.split("\t")
    if len(c) < 12 or not c[11].strip():
        continue
    lineas.setdefault((c[2], c[3], c[4]), []).append(c[11])
    if re.search("km", c[11], re.I):
        x, y, ancho, alto = (int(v) // 2 for v in c[6:10])
        kms.append((x + ancho // 2, arriba + y, arriba + y + alto))
# The text box is pure white; the panels round it are near white (251).
def blanco(x, y):
    i = (y * w + x) * 3
    return min(p[i], p[i + 1], p[i + 2]) >= 254
def claro(x, y0, y1):
    return sum(blanco(x, y) for y in range(y0, y1)) * 10 >= 3 * (y1 - y0)
# The widest run of white columns through a "km" word, over its rows and
# those round it: the box's edge line and its scroll bar end it.
mejor = 0
for xc, y0, y1 in kms:
    y0, y1 = max(0, y0 - 12), min(h, y1 + 12)
    if not claro(xc, y0, y1):
        continue
    a = b = xc
    while a > 0 and claro(a - 1, y0, y1):
        a -= 1
    while b < w - 1 and claro(b + 1, y0, y1):
        b += 1
    mejor = max(mejor, b - a + 1)
print(mejor)
for k in sorted(lineas):
    print(" ".join(lineas[k]))
PY
)
  texto=$(tail -n +2 <<<"$medida")
  echo "$SX_NAME: the frame reads: $(echo "$texto" | tr '\n' ' ')"
  grep -Eqi "[0-9]+[.,][0-9]+ ?km" <<<"$texto" || sx_fail "the frame shows no distance in km"
  sx_check "$(head -1 <<<"$medida")" -ge 300 "width of the report's text in pixels" \
    "the report's text is narrower than 300 pixels"
fi
sx_finish
