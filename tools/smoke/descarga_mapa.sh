#!/usr/bin/env bash
# Starts the real program on a virtual screen over a track at 2.0-2.2 E,
# 41.0-41.2 N and downloads a catalogue map there as a script does it: the
# port's open-file request (D) hands it a script calling DownloadMap with the
# entry's MAPLIST text. A loopback HTTPS server (python3, a certificate made
# by openssl, accepted through [Internet] Accept_Invalid_Certificates) serves
# the download plug-in (the test plug-in, which the program installs), the
# Arc/Info ASCII grid the plug-in fetches and its import script (IMPORTDEM,
# PROYECTION, DATUM, CLEANDEMHOLES). The save dialog is answered with Return
# (the proposed name in the elevation folder). Checks the HDR grid there
# (read with gdalinfo), the counter [Mapa] Num_Map_Download raised by one
# and, on a screenshot, the new relief drawn in hypsometric colours, green
# in the west and brown in the east. Then the same download with an HTML
# page and with a cut grid: a box each, the kept grid's hashes unchanged.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool, ImageMagick,
# openssl or gdalinfo.
#
#   tools/smoke/descarga_mapa.sh path/to/senderix path/to/VetraPlugIn_Descarga.so [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix plugin [out_dir]" "$@"
sx_need xvfb-run import convert xdotool openssl gdalinfo python3

WEB=$SX_TMP/web
RELIEVES=$SX_TMP/relieves
mkdir -p "$WEB/download/plugins" "$WEB/mapas" "$RELIEVES" "$SX_TMP/tmp"
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "subjectAltName=IP:127.0.0.1" -days 2 \
  -keyout "$SX_TMP/clave.pem" -out "$SX_TMP/cert.pem" >/dev/null 2>&1 || { sx_fail "openssl made no certificate"; sx_finish; }
python3 - "$2" "$WEB" <<'PY'
import sys, zipfile
plugin, web = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(web + "/download/plugins/VetraPlugIn_Descarga.so.zip", "w") as z:
    z.write(plugin, "VetraPlugIn_Descarga.so")
# 200 x 200 cells of 0.001 degrees from 2 E 41 N, rising from 0 m in the west
# to 2500 m in the east, with a hole of 3 x 3 cells in the middle.
filas = ["ncols 200", "nrows 200", "xllcorner 2.0", "yllcorner 41.0", "cellsize 0.001", "NODATA_value -9999"]
for r in range(200):
    fila = []
    for c in range(200):
        fila.append("-9999" if 99 <= r <= 101 and 99 <= c <= 101 else str(c * 2500 // 199))
    filas.append(" ".join(fila))
open(web + "/mapas/valle.asc", "w").write("\n".join(filas) + "\n")
open(web + "/mapas/valle.asc.script", "w").write(
    "IMPORTDEM=1\r\nPROYECTION=geographic\r\nDATUM=WGS 84\r\nCLEANDEMHOLES=1\r\n")
PY
timeout 900 python3 "$SX_DIR/servidor_https.py" "$WEB" "$SX_TMP/cert.pem" "$SX_TMP/clave.pem" "$SX_TMP/puerto" \
  "$SX_TMP/peticiones" &
SERVIDOR=$!
for ((i = 0; i < 100; i++)); do [ -s "$SX_TMP/puerto" ] && break; sleep 0.2; done
[ -s "$SX_TMP/puerto" ] || { sx_fail "the HTTPS server did not start"; kill "$SERVIDOR"; sx_finish; }
BASE=https://127.0.0.1:$(cat "$SX_TMP/puerto")
# The test plug-in checks the server against this authority.
export SENDERIX_PRUEBA_CA=$SX_TMP/cert.pem

# A track over the entry's area puts the view there.
cat >"$SX_TMP/zona.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>zona</name><trkseg>
<trkpt lat="41.01" lon="2.01"></trkpt><trkpt lat="41.19" lon="2.01"></trkpt>
<trkpt lat="41.19" lon="2.19"></trkpt><trkpt lat="41.01" lon="2.19"></trkpt>
</trkseg></trk>
</gpx>
GPX
MAPLIST="Tipo=0|DLLDownload=VetraPlugIn_Descarga.so|DLLDownloadVersion=5|DLLDownloadParam=$BASE/mapas/valle.asc|VersionVetra=600"
printf 'Senderix.DownloadMap("%s");\n' "$MAPLIST" >"$SX_TMP/descarga.sxs"

sx_shots "${3:-}"
sx_home
printf '[Internet]\r\nDownload_Server=%s\r\nAccept_Invalid_Certificates=1\r\n' "$BASE" >>"$SX_HOME/gps.ini"
printf '[Directorios]\r\nRelieves=%s\r\nTemporal=%s\r\n' "$RELIEVES" "$SX_TMP/tmp" >>"$SX_HOME/gps.ini"
printf '[Mapa]\r\nNum_Map_Download=41\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/zona.gpx"
sx_wait_map
sx_wait_socket
principal=$(sx_windows)
sx_shot antes
sx_port "D|$SX_TMP/descarga.sxs" "open-file request with the download script"
# The save dialog proposes the grid's name in the elevation folder; Return
# takes it. A dialog that stays open (keys lost on a loaded machine) is
# answered again.
guardado=0
for ((vez = 0; vez < 3 && !guardado; vez++)); do
  sx_wait_new_window 120 $principal || { sx_fail "no save dialog"; break; }
  sleep 3
  sx_key_on "$(sx_new_window $principal)" Return
  for ((i = 0; i < 40; i++)); do
    [ -s "$RELIEVES/valle.HDR" ] && guardado=1 && break
    sleep 0.5
  done
done
[ -s "$RELIEVES/valle.HDR" ] || sx_fail "no HDR grid in the elevation folder: $(ls "$RELIEVES" "$SX_TMP/tmp" | tr '\n' ' ')"
[ -s "$RELIEVES/valle.DEM" ] && [ -s "$RELIEVES/valle.PRJ" ] || sx_fail "the grid's DEM and PRJ files are not beside it"
[ -e "$SX_TMP/tmp/valle.asc" ] && sx_fail "the downloaded source grid stayed in the temporary folder"
grep -q "/download/plugins/VetraPlugIn_Descarga.so.zip" "$SX_TMP/peticiones" || sx_fail "the plug-in was not fetched"
grep -q "/download/plugins/stats.php?login=&mapa=-1&rect=" "$SX_TMP/peticiones" || sx_fail "no statistics call"
if [ -s "$RELIEVES/valle.DEM" ]; then
  info=$(gdalinfo "$RELIEVES/valle.DEM" 2>&1)
  echo "$info" | grep -E "^Size is|Upper Left|Lower Right"
  grep -q "Size is 200, 200" <<<"$info" || sx_fail "the grid is not 200 x 200 cells"
  python3 - "$RELIEVES/valle.DEM" "$RELIEVES/valle.HDR" <<'PY' || sx_fail "the grid's corners or cells are wrong"
import re, struct, subprocess, sys
info = subprocess.run(["gdalinfo", sys.argv[1]], capture_output=True, text=True).stdout
def esquina(nombre):
    m = re.search(nombre + r"\s*\(\s*([-\d.]+),\s*([-\d.]+)\)", info)
    return float(m.group(1)), float(m.group(2))
ul, lr = esquina("Upper Left"), esquina("Lower Right")
# The first cell's centre sits on the file's corner: the grid reaches half a
# cell beyond it.
ok = abs(ul[0] - 1.9995) < 1e-6 and abs(ul[1] - 41.1995) < 1e-6
ok = ok and abs(lr[0] - 2.1995) < 1e-6 and abs(lr[1] - 40.9995) < 1e-6
datos = open(sys.argv[1], "rb").read()
orden = ">" if re.search(r"(?im)^\s*byteorder\s+m", open(sys.argv[2], errors="replace").read()) else "<"
valores = struct.unpack(orden + "%dh" % (len(datos) // 2), datos)
huecos = sum(1 for v in valores if v < -1000)
print("corners", ul, lr, "holes", huecos, "range", min(valores), max(valores))
sys.exit(0 if ok and huecos == 0 and min(valores) == 0 and max(valores) == 2500 else 1)
PY
fi
# The counter went up by one, written at once.
grep -aq '^Num_Map_Download=42' "$SX_HOME/gps.ini" ||
  sx_fail "gps.ini does not hold Num_Map_Download=42: $(grep -a '^Num_Map_Download' "$SX_HOME/gps.ini")"

# The relief is drawn: green lowlands west of brown highlands.
[ "$(sx_relief_colours "$SX_SHOTS/antes.png" | cut -d' ' -f1)" = bad ] || sx_fail "relief colours before the download"
dibujado=0
for ((i = 0; i < 30 && !dibujado; i++)); do
  sleep 1
  sx_shot relieve
  r=$(sx_relief_colours "$SX_SHOTS/relieve.png")
  case "$r" in ok*) dibujado=1 ;; esac
done
echo "$SX_NAME: $r"
[ $dibujado = 1 ] || sx_fail "the downloaded relief is not drawn in its colours"

# The same download twice more, the server spoiling the grid: an HTML page
# sent with status 200, then the grid cut after two thirds. Each ends in a
# box that names the file (read with tesseract when present) and asks for no
# save; the grid kept from the first download keeps its hashes, and nothing
# of the failed download stays in the temporary folder.
huellas=$(cd "$RELIEVES" && sha256sum valle.HDR valle.DEM valle.PRJ)
python3 - "$WEB/mapas/valle.asc" <<'PY'
import sys
entero = open(sys.argv[1]).read()
open(sys.argv[1] + ".pagina", "w").write(
    "<html><head><title>Busy</title></head><body>" + "<p>The map server is busy.</p>" * 180 + "</body></html>\n")
open(sys.argv[1] + ".cortado", "w").write(entero[: len(entero) * 2 // 3])
PY
for caso in pagina cortado; do
  cp "$WEB/mapas/valle.asc.$caso" "$WEB/mapas/valle.asc"
  ventanas=$(sx_windows)
  sx_port "D|$SX_TMP/descarga.sxs" "download script, the grid a $caso"
  sx_wait_new_window 120 $ventanas || { sx_fail "no box for the $caso"; continue; }
  sleep 3
  caja=""
  for w in $(sx_windows); do [[ " $ventanas " == *" $w "* ]] || caja="$caja $w"; done
  sx_shot "caja_$caso"
  if command -v tesseract >/dev/null; then
    convert "$SX_SHOTS/caja_$caso.png" -resize 300% -colorspace Gray "$SX_TMP/ocr.png"
    texto=$(OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null | tr '\n' ' ')
    echo "$SX_NAME: the $caso's box reads: $(cut -c1-200 <<<"$texto")"
    grep -qi "could not be imported" <<<"$texto" || sx_fail "the $caso's box does not say the file was not imported"
  fi
  sx_key_on "$caja" Return
  sleep 2
  [ "$(cd "$RELIEVES" && sha256sum valle.HDR valle.DEM valle.PRJ)" = "$huellas" ] ||
    sx_fail "the grid kept from the first download changed after the $caso"
  [ -e "$SX_TMP/tmp/valle.asc" ] && sx_fail "the $caso stayed in the temporary folder"
done
grep -aq '^Num_Map_Download=44' "$SX_HOME/gps.ini" ||
  sx_fail "gps.ini does not count the two failed downloads: $(grep -a '^Num_Map_Download' "$SX_HOME/gps.ini")"
sx_stop "download"
kill "$SERVIDOR" 2>/dev/null
wait "$SERVIDOR" 2>/dev/null
sx_screen_end
sx_finish
