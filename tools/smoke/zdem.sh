#!/usr/bin/env bash
# Starts the real program on a virtual screen three times and checks each
# screenshot: a zdem elevation file (the same synthetic N41E002 tile as
# tools/smoke/relieve.sh, rising from 0 m in the west to 2500 m in the east,
# in a tiled container written here independently of the program) and a
# GeoTIFF made from the .hgt tile by gdal_translate are drawn as relief maps in
# hypsometric colours, green lowlands west of brown highlands; an RMAP
# container carrying its map definition opens as a map and its magenta
# picture is drawn. Builds nothing; skipped (exit 0) without xvfb-run and
# ImageMagick; the GeoTIFF part is skipped without gdal_translate.
#
#   tools/smoke/zdem.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert
DIR=$SX_TMP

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
  gdal_translate -q -of GTiff -co TILED=YES "$DIR/N41E002.hgt" "$DIR/N41E002.tif" || sx_fail "gdal_translate"
fi

# Counts the colours of a screenshot: "relieve" wants green west of brown,
# "mapa" a large magenta area.
comprueba() {  # kind screenshot
  sx_py "$2" "$1" <<'PY'
import sys
from pixels import read
w, h, px = read(sys.argv[1])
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

comprueba_relieve() { comprueba relieve "$1"; }
comprueba_mapa() { comprueba mapa "$1"; }

sx_home
sx_shoot_start zdem "$DIR/N41E002.zdem"
sx_first_good_shot comprueba_relieve "$SX_SHOTS"/zdem_*.png || sx_fail "the zdem relief is not drawn in its colours"
sx_home
sx_shoot_start mapa "$DIR/mapa.rmap"
sx_first_good_shot comprueba_mapa "$SX_SHOTS"/mapa_*.png || sx_fail "the RMAP map's picture is not drawn"
if [ -f "$DIR/N41E002.tif" ]; then
  sx_home
  sx_shoot_start geotiff "$DIR/N41E002.tif"
  sx_first_good_shot comprueba_relieve "$SX_SHOTS"/geotiff_*.png || sx_fail "the GeoTIFF relief is not drawn in its colours"
fi
sx_finish
