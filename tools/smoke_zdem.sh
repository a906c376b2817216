#!/usr/bin/env bash
# Starts the real program on a virtual screen three times and checks each
# screenshot: a zdem elevation file (the same synthetic N41E002 tile as
# tools/smoke_relieve.sh, rising from 0 m in the west to 2500 m in the east,
# in a tiled container written here independently of the program) and a
# GeoTIFF made from the .hgt tile by gdal_translate are drawn as relief maps in
# hypsometric colours, green lowlands west of brown highlands; an RMAP
# container carrying its map definition opens as a map and its magenta
# picture is drawn. Builds nothing; skipped (exit 0) without xvfb-run and
# ImageMagick; the GeoTIFF part is skipped without gdal_translate.
#
#   tools/smoke_zdem.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke_zdem.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_zdem: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
failures=0

# The tile, a zdem of the same samples and an RMAP map, written by hand from
# the container's layout: header, one level of 128 x 128 zlib tiles, and the
# extra-data text.
python3 - "$DIR" <<'PY'
import struct, sys, zlib
carpeta = sys.argv[1]
n = 1201
fila = b"".join(struct.pack(">h", c * 2500 // (n - 1)) for c in range(n))
with open(carpeta + "/N41E002.hgt", "wb") as f:
    f.write(fila * n)

def contenedor(nombre, ancho, alto, bits, fila_de, texto):
    """A version-5 container, rows top-down (negative height), one level."""
    t = 128
    nx, ny = (ancho + t - 1) // t, (alto + t - 1) // t
    cabecera = b"SenderixRasterImage" + struct.pack("<i", 5)
    cabecera += struct.pack("<6i", ancho, -alto, bits, 1, t, t)
    pos_extra = len(cabecera)
    cabecera += struct.pack("<q", 0) + struct.pack("<i", 0) + struct.pack("<i", 1)
    pos_tabla = len(cabecera)
    cabecera += struct.pack("<q", 0)
    nivel = len(cabecera)
    cabecera += struct.pack("<4i", ancho, -alto, nx, ny)
    pos_indice = len(cabecera)
    datos = bytearray(cabecera + b"\0" * (8 * nx * ny))
    datos[pos_tabla:pos_tabla + 8] = struct.pack("<q", nivel)
    bpp = bits // 8
    for r in range(ny):
        for c in range(nx):
            w, h = min(t, ancho - c * t), min(t, alto - r * t)
            paso = (w * bpp + 3) // 4 * 4
            crudo = b"".join(fila_de(r * t + y)[c * t * bpp:(c * t + w) * bpp].ljust(paso, b"\0") for y in range(h))
            z = zlib.compress(crudo)
            datos[pos_indice + 8 * (r * nx + c):pos_indice + 8 * (r * nx + c) + 8] = struct.pack("<q", len(datos))
            datos += struct.pack("<4i", 2, w, -h, len(z)) + z
    datos[pos_extra:pos_extra + 8] = struct.pack("<q", len(datos))
    texto = texto.encode()
    datos += struct.pack("<2i", 1, len(texto) + 1) + texto + b"\0"
    with open(carpeta + "/" + nombre, "wb") as f:
        f.write(bytes(datos))

d = 1.0 / (n - 1)
hdr = ("BYTEORDER M\r\nLAYOUT BIL\r\nNROWS %d\r\nNCOLS %d\r\nNBANDS 1\r\nNBITS 16\r\nULXMAP 2\r\nULYMAP 42\r\n"
       "XDIM %.17g\r\nYDIM %.17g\r\nNODATA -32768\r\n" % (n, n, d, d))
prj = "Projection    GEOGRAPHIC\r\nDatum         WGS 84\r\n"
contenedor("N41E002.zdem", n, n, 16, lambda y: fila, hdr + "\r\n|\r\n" + prj)

imp = ("Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n</Header>\r\n"
       "<Map>\r\nBitmap=mapa.rmap\r\nBitmapWidth=600\r\nBitmapHeight=400\r\n</Map>\r\n<Calibration>\r\n"
       "P0=0,0,31T,430000,4630000\r\nP1=600,400,31T,436000,4626000\r\nP2=600,0,31T,436000,4630000\r\n"
       "</Calibration>\r\n")
magenta = bytes([255, 0, 255]) * 600
contenedor("mapa.rmap", 600, 400, 24, lambda y: magenta, imp)
PY
if command -v gdal_translate >/dev/null; then
  gdal_translate -q -of GTiff -co TILED=YES "$DIR/N41E002.hgt" "$DIR/N41E002.tif" || {
    echo "smoke_zdem: FAIL: gdal_translate"
    failures=$((failures + 1))
  }
fi

# Runs the program on the file and leaves screenshots named after the case.
muestra() {
  local caso=$1 fichero=$2
  local home
  home=$(mktemp -d /tmp/sxzXXXX)
  cp -r "$ROOT/data/." "$home/"
  SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
    pid=$!
    for t in 8 6 6 10; do
      sleep $t
      import -window root "'"$DIR"'/'"$caso"'_${SECONDS}.png"
    done
    kill -TERM $pid
    wait $pid' "$EXE" "$fichero"
  local status=$?
  [ $status -eq 0 ] || { echo "smoke_zdem: FAIL: $caso: status $status"; failures=$((failures + 1)); }
  if grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt"; then
    echo "smoke_zdem: FAIL: $caso: sanitizer report"
    failures=$((failures + 1))
  fi
  rm -rf "$home"
}

# Counts the colours of a screenshot: "relieve" wants green west of brown,
# "mapa" a large magenta area.
comprueba() {
  python3 - "$1" "$2" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
p = d.split(maxsplit=4)
w, h, px = int(p[1]), int(p[2]), p[4]
cuenta = {"verde": 0, "marron": 0, "magenta": 0}
suma_x = {"verde": 0, "marron": 0, "magenta": 0}
for y in range(0, h, 2):
    for x in range(0, w, 2):
        i = (y * w + x) * 3
        r, g, b = px[i], px[i + 1], px[i + 2]
        k = None
        if g > 100 and g > r + 60 and g > b + 60:
            k = "verde"
        elif r > g + 20 and g > b + 20 and r < 160:
            k = "marron"
        elif r > 200 and b > 200 and g < 60:
            k = "magenta"
        if k:
            cuenta[k] += 1
            suma_x[k] += x
media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
if sys.argv[2] == "mapa":
    ok = cuenta["magenta"] > 20000
else:
    ok = cuenta["verde"] > 1000 and cuenta["marron"] > 1000 and media["verde"] < media["marron"]
print(("ok" if ok else "bad"), cuenta, media)
PY
}

casos="zdem:$DIR/N41E002.zdem:relieve mapa:$DIR/mapa.rmap:mapa"
[ -f "$DIR/N41E002.tif" ] && casos="$casos geotiff:$DIR/N41E002.tif:relieve"
for c in $casos; do
  IFS=: read -r caso fichero tipo <<<"$c"
  muestra "$caso" "$fichero"
  result="bad: no screenshot"
  for shot in $(ls "$DIR"/"$caso"_*.png 2>/dev/null | sort -t_ -k2 -n); do
    result=$(comprueba "$shot" "$tipo")
    [ -n "$OUT" ] && mkdir -p "$OUT" && cp "$shot" "$OUT/$caso.png"
    case "$result" in ok*) break ;; esac
  done
  echo "smoke_zdem: $caso: $result"
  case "$result" in ok*) ;; *) echo "smoke_zdem: FAIL: $caso is not drawn"; failures=$((failures + 1)) ;; esac
done
if [ $failures -ne 0 ]; then
  echo "smoke_zdem: $failures check(s) failed"
  exit 1
fi
echo "smoke_zdem: all checks passed"
