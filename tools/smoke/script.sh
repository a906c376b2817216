#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, selects the track
# with a click and hands it a script file through the port's open-file
# request (D): the script zooms to the selected track, creates a waypoint
# list with one waypoint at the track's start, saves it as a .wpt file in
# the scratch folder and echoes a text. The file must hold the waypoint and a
# screenshot must show it drawn. Then starts the program again with a script
# on the command line whose second line is wrong: the error box must show
# (its text read with tesseract when present) and the script's first line
# must not have run. Last, a script through the port opens a generated
# elevation tile with a hole (opened on the command line), cuts a sub-DEM of it, adds the cut to the
# document, fills its holes, saves it as HDR and writes and reads a
# configuration key: the grid must read in GDAL with the cut's size and
# corners and no hole, and gps.ini must hold the key's new value at once.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/script.sh path/to/senderix track [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

TRACK=$SX_TMP/ridge.trk
cp "$2" "$TRACK"
WPT=$SX_TMP/desde_script.wpt
cat >"$SX_TMP/crea.sxs" <<SXS
t = Senderix.Selected();
Senderix.ZoomTo(t, 0);
w = Senderix.CreateWpts();
b = w.CreateWpt();
c = Senderix.new("TCoord");
c.lon = 3.0046;
c.lat = 40.6525;
b.Coord = c;
w.SaveAs("$WPT");
Senderix.Repaint2D();
VetraScript.Echo("written");
SXS

# --- a script through the port, on the selected track
sx_home
sx_screen
sx_start "$TRACK"
sx_wait_map
sx_find_track
[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
sx_select_track
sleep 1
sx_shot seleccionado
sx_port "D|$SX_TMP/crea.sxs" "open-file request with the script"
for ((i = 0; i < 60; i++)); do
  [ -s "$WPT" ] && break
  sleep 0.5
done
sleep 2
sx_shot script
if [ ! -s "$WPT" ]; then
  sx_fail "the script wrote no waypoint file"
else
  echo "$SX_NAME: the script wrote $(wc -l <"$WPT") lines"
  grep -q "40.652" "$WPT" || grep -q "40,652" "$WPT" || sx_fail "the waypoint file holds no waypoint at 40.6525 N"
fi
# The waypoint is the only red of the map (its cross): none before the script.
rojos_antes=$(sx_pixels count "$SX_SHOTS/seleccionado.png" 255,0,0 --within 60 --box 40 90 1005 690)
rojos=$(sx_pixels count "$SX_SHOTS/script.png" 255,0,0 --within 60 --box 40 90 1005 690)
echo "$SX_NAME: red pixels of the map before and after the script: $rojos_antes, $rojos"
[ "$rojos_antes" -eq 0 ] || sx_fail "red on the map before the script"
sx_check "$rojos" -ge 5 "red pixels of the script's waypoint" "the waypoint is not drawn"
sx_stop "script"
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/script_stderr.txt"

# --- a wrong script on the command line
MAL_WPT=$SX_TMP/no_debe.wpt
printf 'w = Senderix.CreateWpts(); w.SaveAs("%s");\nv = Senderix.CreateWpts( ;\n' "$MAL_WPT" >"$SX_TMP/mal.sxs"
sx_home
sx_start "$TRACK" "$SX_TMP/mal.sxs"
sx_wait_map
PRINCIPAL=
caja=
for ((i = 0; i < 60; i++)); do
  for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    ancho=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ -n "$ancho" ] && [ "$ancho" -lt 700 ] && caja=$w
  done
  [ -n "$caja" ] && break
  sleep 0.5
done
if [ -z "$caja" ]; then
  sx_shot sin_caja
  sx_fail "no error box for the wrong script"
else
  sleep 1
  sx_shot error_caja "$caja"
  if command -v tesseract >/dev/null; then
    convert "$SX_SHOTS/error_caja.png" -resize 300% -colorspace Gray -threshold 60% "$SX_TMP/ocr.png"
    texto=$(OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null)
    echo "$SX_NAME: the error box reads: $(echo "$texto" | tr '\n' ' ')"
    grep -qi "syntax" <<<"$texto" || sx_fail "the error box does not say Syntax Error"
  fi
  sx_key_on "$caja" Return
  sleep 1
fi
[ -e "$MAL_WPT" ] && sx_fail "the wrong script ran its first line"
sx_stop "wrong script"
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/mal_stderr.txt"
# --- a sub-DEM cut, added, repaired and saved; a configuration key
HGT=$SX_TMP/N41E002.hgt
sx_hgt "$HGT" 0 2500
# A hole of 3 x 3 voids at the middle of the tile (rows and columns 599-601).
python3 - "$HGT" <<'PY'
import struct, sys
with open(sys.argv[1], "r+b") as f:
    for fila in range(599, 602):
        f.seek((fila * 1201 + 599) * 2)
        f.write(struct.pack(">hhh", -32768, -32768, -32768))
PY
SUB=$SX_TMP/sub.hdr
VALOR=$SX_TMP/valor.txt
cat >"$SX_TMP/subdem.sxs" <<SXS
s = Senderix;
// The document lists the photos, the maps, then the reliefs.
rs = s.Elem(2);
r = rs.Elem(0);
r2 = r.CreateSubDem(2.4, 41.4, 2.6, 41.6);
s.Add(r2);
r2.FixDemHoles();
r2.SaveAs("$SUB");
Senderix.Config.TiempoReal.Radio_Anillo_Variable = 1234;
v = Senderix.Config.TiempoReal.Radio_Anillo_Variable;
v.SaveAs("$VALOR");
SXS
sx_home
sx_start "$HGT"
sx_wait_map
sx_port "D|$SX_TMP/subdem.sxs" "open-file request with the sub-DEM script"
for ((i = 0; i < 60; i++)); do
  [ -s "$VALOR" ] && break
  sleep 0.5
done
[ -s "$VALOR" ] || sx_fail "the sub-DEM script did not reach its end"
echo "$SX_NAME: the configuration key reads '$(cat "$VALOR")'"
grep -aq '^Radio_Anillo_Variable=1234\.0*' "$SX_HOME/gps.ini" ||
  sx_fail "gps.ini does not hold Radio_Anillo_Variable=1234: $(grep -a '^Radio_Anillo_Variable' "$SX_HOME/gps.ini")"
case "$(cat "$VALOR")" in 1234*) ;; *) sx_fail "the key read back as '$(cat "$VALOR")'" ;; esac
# The header keeps the name given (its extension in capitals); the cells go
# beside it with the extension DEM.
SUB=$(ls "$SX_TMP"/sub.[hH][dD][rR] 2>/dev/null | head -1)
BIL=$(ls "$SX_TMP"/sub.[dD][eE][mM] "$SX_TMP"/sub.[bB][iI][lL] 2>/dev/null | head -1)
if [ -z "$SUB" ] || [ -z "$BIL" ]; then
  sx_fail "the sub-DEM was not saved as a header and its cells: $(ls "$SX_TMP")"
else
  info=$(gdalinfo "$BIL" 2>&1)
  echo "$info" | grep -E "^Size is|Upper Left|Lower Right"
  # 0.2 degrees of 3-second cells: about 240 cells a side, from 2.4 E 41.6 N
  # to 2.6 E 41.4 N within two cells, rising from 1000 m to 1500 m like the
  # tile, the hole filled.
  python3 - "$BIL" "$SUB" <<'PY' || sx_fail "the sub-DEM's size, corners or cells are wrong"
import re, struct, subprocess, sys
info = subprocess.run(["gdalinfo", sys.argv[1]], capture_output=True, text=True).stdout
w, h = map(int, re.search(r"Size is (\d+), (\d+)", info).groups())
def esquina(nombre):
    m = re.search(nombre + r"\s*\(\s*([-\d.]+),\s*([-\d.]+)\)", info)
    return float(m.group(1)), float(m.group(2))
ul, lr = esquina("Upper Left"), esquina("Lower Right")
celda = 3 / 3600
ok = 239 <= w <= 244 and 239 <= h <= 244
ok = ok and abs(ul[0] - 2.4) < 2 * celda and abs(ul[1] - 41.6) < 2 * celda
ok = ok and abs(lr[0] - 2.6) < 2 * celda and abs(lr[1] - 41.4) < 2 * celda
datos = open(sys.argv[1], "rb").read()
cabecera = open(sys.argv[2], errors="replace").read()
orden = ">" if re.search(r"(?im)^\s*byteorder\s+m", cabecera) else "<"
valores = struct.unpack(orden + "%dh" % (len(datos) // 2), datos)
huecos = sum(1 for v in valores if v < -1000)
print("size", w, h, "corners", ul, lr, "holes", huecos, "range", min(valores), max(valores))
ok = ok and 990 <= min(valores) and max(valores) <= 1510
sys.exit(0 if ok and len(valores) == w * h and huecos == 0 else 1)
PY
fi
sx_shot subdem
sx_stop "sub-DEM script"
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/subdem_stderr.txt"
sx_finish
