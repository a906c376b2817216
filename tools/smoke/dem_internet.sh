#!/usr/bin/env bash
# Downloads an SRTM elevation tile through the real program from local
# servers: a python3 server on 127.0.0.1 plays the maker's server (the tile
# directory answers "VOID" and its own address) and serves N41E002.hgt.zip,
# a generated 1201² tile rising from 0 m in the west to 2500 m in the east
# with a block of -32768 holes. The program starts with two waypoints near
# 2.3 E 41.7 N, gets command 332 through the port socket, and the keys press
# the window's download button and accept the proposed name in the save
# dialog (and its replace question). The check wants N41E002.hgt in the
# reliefs folder with every hole filled, and a screenshot of the relief drawn
# in its colours, lower (greener) in the west, once the program opened it.
# The same for DTED (command 311). Then the 3D view (112) over a map without
# a relief under it asks first, and Yes fetches the area's SRTM tile through
# the same window and opens it before the view. Builds nothing; skipped (exit 0)
# without xvfb-run, ImageMagick or xdotool.
#
#   tools/smoke/dem_internet.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool python3

SRV=$SX_TMP/srv
mkdir -p "$SRV/srtm/Eurasia"
sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
python3 - "$SX_TMP/N41E002.hgt" "$SRV/srtm/Eurasia/N41E002.hgt.zip" <<'PY'
import struct, sys, zipfile
n = 1201
datos = bytearray(open(sys.argv[1], "rb").read())
for r in range(500, 520):
    for c in range(300, 330):
        struct.pack_into(">h", datos, (r * n + c) * 2, -32768)
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("N41E002.hgt", bytes(datos))
PY
# The DTED area of the view widened to whole degrees (1..3.4 E, 40..42.3 N) as
# an Arc/Info grid of 0.01°, rising from 200 m at 2.15 E to 1400 m at 2.45 E.
mkdir -p "$SRV/out"
python3 - "$SRV/out/aaaaaaaa.zip" <<'PY'
import sys, zipfile
filas = ["ncols 241", "nrows 231", "xllcorner 1.0", "yllcorner 40.0", "cellsize 0.01", "NODATA_value -32767"]
for r in range(231):
    filas.append(" ".join(str(max(0, min(3000, int(200 + (1.0 + c * 0.01 - 2.15) * 4000)))) for c in range(241)))
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("aaaaaaaa", "\n".join(filas) + "\n")
PY

# The maker's server, the SRTM server and the raster-roam service in one: the
# tile directory names this server's /srtm folder, the DTED service is this
# server, whose query page sends to a page that announces the packed grid;
# the rest are the files of SRV.
cat >"$SX_TMP/servidor.py" <<'PY'
import functools, http.server, os, sys
raiz, fichero_puerto, registro = sys.argv[1:4]
class H(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(registro, "a") as f:
            f.write(self.path + "\n")
        base = "http://127.0.0.1:%d" % self.server.server_port
        paginas = {
            "/dir_hgt100.dat": "VOID\r\n" + base + "/srtm",
            "/dem_nima.dat": "1\n" + base + "\n0\nlocal raster-roam\n",
            "/muse-cgi-bin/rast_imp2.cgi": '<meta http-equiv="refresh" content="1; url=' + base + '/espera">',
            "/espera": 'Your file is now ready for download: <a href="/out/aaaaaaaa.zip"> aaaaaaaa.zip </a> (0.2 MB)',
        }
        pagina = paginas.get(self.path.split("?")[0])
        if pagina is None:
            return super().do_GET()
        cuerpo = pagina.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)
    def log_message(self, *a):
        pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(H, directory=raiz))
with open(fichero_puerto + ".tmp", "w") as f:
    f.write(str(s.server_port))
os.rename(fichero_puerto + ".tmp", fichero_puerto)
s.serve_forever()
PY
python3 "$SX_TMP/servidor.py" "$SRV" "$SX_TMP/puerto" "$SX_TMP/peticiones.txt" &
sx_server_port "$SX_TMP/puerto"
sx_zone_n41e002 "$SX_TMP/zona.gpx"

sx_home
RELIEVES=$SX_HOME/relieves
mkdir -p "$RELIEVES"
printf '[Internet]\r\nDownload_Server=http://127.0.0.1:%s/\r\n[Directorios]\r\nRelieves=%s\r\n' \
  "$PUERTO" "$RELIEVES" >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/zona.gpx"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
antes=$(sx_windows)
sx_shot antes

# Keys to a new window of the program until it goes; the first key again
# when the window stays (a loaded machine lays it out late).
pulsa() {  # what keys...
  local que=$1 w vez abierta=1 ventana=""
  shift
  sx_wait_new_window 60 $antes || { sx_fail "no $que"; return 1; }
  for w in $(sx_windows); do
    [[ " $antes " == *" $w "* ]] || ventana="$ventana $w"
  done
  for ((vez = 0; vez < 3 && abierta; vez++)); do
    sleep 3
    sx_key_on "$ventana" "$@"
    for ((i = 0; i < 40; i++)); do
      abierta=0
      for w in $(sx_windows); do [[ " $ventana " == *" $w "* ]] && abierta=1; done
      [ $abierta = 0 ] && break
      # Another window over it (the next step) counts as done.
      for w in $(sx_windows); do [[ " $antes $ventana " == *" $w "* ]] || { abierta=0; break; }; done
      [ $abierta = 0 ] && break
      sleep 0.5
    done
  done
  [ $abierta = 1 ] && { sx_shot "abierto_$que"; sx_fail "the $que stays open"; }
  antes="$antes $ventana"
}

sx_port "I|332" "command 332"
sx_shot ventana
pulsa "download window" space
pulsa "save dialog" Return
pulsa "replace question" s

TILE=$RELIEVES/N41E002.hgt
# The holes left in the tile; "none" while it is missing or not whole.
huecos() {
  python3 - "$TILE" <<'PY'
import os, struct, sys
if not os.path.exists(sys.argv[1]) or os.path.getsize(sys.argv[1]) != 1201 * 1201 * 2:
    print("none")
    sys.exit()
d = open(sys.argv[1], "rb").read()
print(struct.unpack(">%dh" % (len(d) // 2), d).count(-32768))
PY
}
for ((i = 0; i < 60; i++)); do
  [ "$(huecos)" = 0 ] && break
  sleep 1
done
[ -s "$TILE" ] || sx_fail "no N41E002.hgt in the reliefs folder"
huecos=$(huecos)
echo "$SX_NAME: ${huecos:-?} holes left in the tile"
[ "${huecos:-1}" = 0 ] || sx_fail "the tile's holes are not filled"
grep -q "^/dir_hgt100.dat?senderix" "$SX_TMP/peticiones.txt" || sx_fail "the tile directory was not asked"

# The relief drawn over the map area (the view stays on the waypoints, a
# tenth of the tile): relief colours nearly everywhere, greener in the west,
# where the tile is lower, than in the east.
comprueba() {
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, px = read(sys.argv[1])
relieve = total = 0
tono = {"oeste": [0, 0], "este": [0, 0]}
for y in range(120, 680, 4):
    for x in range(60, 990, 4):
        i = (y * w + x) * 3
        r, g, b = px[i], px[i + 1], px[i + 2]
        total += 1
        if max(r, g, b) - min(r, g, b) > 50:
            relieve += 1
            lado = "oeste" if x < 300 else "este" if x > 750 else None
            if lado:
                tono[lado][0] += g - r
                tono[lado][1] += 1
media = {k: v[0] / v[1] if v[1] else 0 for k, v in tono.items()}
ok = relieve > 0.8 * total and media["oeste"] > media["este"] + 10
print(("ok" if ok else "bad"), relieve, total, media)
PY
}
for i in 1 2 3 4 5 6; do
  sleep 3
  sx_shot "relieve_$i"
done
sx_stop "SRTM download"
sx_first_good_shot comprueba "$SX_SHOTS"/relieve_*.png || sx_fail "the downloaded SRTM relief is not drawn in its colours"

# DTED (command 311) in a fresh program folder: the grid goes into the first
# map folder, the save dialog proposes the reliefs folder, and the HDR model
# is opened.
sx_home
RELIEVES=$SX_HOME/relieves
mkdir -p "$RELIEVES" "$SX_HOME/mapas_dted"
printf '[Internet]\r\nDownload_Server=http://127.0.0.1:%s/\r\n[Directorios]\r\nRelieves=%s\r\nMaps2=%s\r\n' \
  "$PUERTO" "$RELIEVES" "$SX_HOME/mapas_dted" >>"$SX_HOME/gps.ini"
sx_start "$SX_TMP/zona.gpx"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
antes=$(sx_windows)
sx_port "I|311" "command 311"
pulsa "DTED download window" space
pulsa "DTED save dialog" Return
for ((i = 0; i < 60; i++)); do [ -s "$RELIEVES/aaaaaaaa.HDR" ] && break; sleep 1; done
[ -s "$RELIEVES/aaaaaaaa.HDR" ] || sx_fail "no aaaaaaaa.HDR in the reliefs folder"
consulta=$(grep -m1 "^/muse-cgi-bin/rast_imp2.cgi" "$SX_TMP/peticiones.txt")
case "$consulta" in
  *"&left1=1.000000&"*"&bottom1=41.000000&"*) ;;
  *) sx_fail "the DTED query does not carry the widened view: $consulta" ;;
esac
# The zip goes once the model is written, a moment after the header shows.
for ((i = 0; i < 20; i++)); do [ -e "$SX_HOME/mapas_dted/aaaaaaaa.zip" ] || break; sleep 0.5; done
[ -e "$SX_HOME/mapas_dted/aaaaaaaa.zip" ] && sx_fail "the DTED zip was left after the conversion"
for i in 1 2 3 4 5 6; do
  sleep 3
  sx_shot "dted_$i"
done
sx_stop "DTED download"
sx_first_good_shot comprueba "$SX_SHOTS"/dted_*.png || sx_fail "the downloaded DTED relief is not drawn in its colours"

# The 3D view over a map (about 2.17 E 41.54 N) with no relief under it and
# [3D] Autoload_3D_Map on: Yes to its question downloads N41E002 (kind 4,
# the window waited for) into the reliefs folder, then the view opens.
sx_home
RELIEVES=$SX_HOME/relieves
mkdir -p "$RELIEVES"
sx_map_red_green "$SX_TMP"
printf '[Internet]\r\nDownload_Server=http://127.0.0.1:%s/\r\n[Directorios]\r\nRelieves=%s\r\n[3D]\r\nAutoload_3D_Map=1\r\n' \
  "$PUERTO" "$RELIEVES" >>"$SX_HOME/gps.ini"
: >"$SX_TMP/peticiones.txt"
sx_start "$SX_TMP/a.map"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
antes=$(sx_windows)
sx_port "I|112" "command 112"
pulsa "3D view's elevation question" s
sx_shot ventana_3d
pulsa "3D view's download window" space
pulsa "3D view's save dialog" Return
pulsa "3D view's replace question" s
TILE=$RELIEVES/N41E002.hgt
for ((i = 0; i < 60; i++)); do
  [ "$(huecos)" = 0 ] && break
  sleep 1
done
[ "$(huecos)" = 0 ] || sx_fail "the 3D view's download left no whole, repaired N41E002.hgt"
grep -q "^/dir_hgt100.dat?senderix" "$SX_TMP/peticiones.txt" || sx_fail "the 3D view did not ask the tile directory"
sx_wait_windows 60 "3D view|Vista 3D" || sx_fail "no 3D view after the elevation download"
for i in 1 2 3; do
  sleep 3
  sx_shot "vista3d_$i"
done
sx_stop "3D view's elevation download"
sx_no_3d_errors
sx_finish
