#!/usr/bin/env bash
# SRTM tiles that the server refuses or spoils, through the real program: a
# python3 server on 127.0.0.1 plays the maker's server (the tile directory
# answers "VOID" and its own /srtm folder) and answers the tile, one request
# after the other, with 404, an HTML error page sent with status 200, and
# two thirds of a zip archive (status 200, the length announced as sent).
# The reliefs folder already holds N41E002.hgt.zip from an earlier download.
# Command 332 opens the download window and a space presses its download
# button; after each failure's box the same window's button is pressed
# again (a failed download may be tried again). Each time the check wants
# the tile asked for, a box that names the failure (read with tesseract when
# present) and the reliefs folder as it was: the earlier file's hash
# unchanged, and nothing new (no error page, no .BAK, no temporary).
# Builds nothing; skipped (exit 0) without xvfb-run, ImageMagick or xdotool.
#
#   tools/smoke/dem_rechazado.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool python3

cat >"$SX_TMP/servidor.py" <<'PY'
import http.server, io, os, sys, zipfile
fichero_puerto, registro = sys.argv[1:3]
# A whole archive of a tile, of which the third answer sends two thirds.
z = io.BytesIO()
with zipfile.ZipFile(z, "w", zipfile.ZIP_DEFLATED) as a:
    a.writestr("N41E002.hgt", bytes((i * 7) % 251 for i in range(200000)))
cortado = z.getvalue()[: len(z.getvalue()) * 2 // 3]
pagina = b"<html><head><title>Error</title></head><body>No such tile today</body></html>"
tiles = [0]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(registro, "a") as f:
            f.write(self.path + "\n")
        ruta = self.path.split("?")[0]
        if ruta == "/srtm/Eurasia/N41E002.hgt.zip":
            tiles[0] += 1
            if tiles[0] == 1:
                return self.send_error(404)
            cuerpo = pagina if tiles[0] == 2 else cortado
        elif ruta == "/dir_hgt100.dat":
            cuerpo = ("VOID\r\nhttp://127.0.0.1:%d/srtm" % self.server.server_port).encode()
        else:
            return self.send_error(404)
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)
    def log_message(self, *a):
        pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
with open(fichero_puerto + ".tmp", "w") as f:
    f.write(str(s.server_port))
os.rename(fichero_puerto + ".tmp", fichero_puerto)
s.serve_forever()
PY
python3 "$SX_TMP/servidor.py" "$SX_TMP/puerto" "$SX_TMP/peticiones.txt" &
sx_server_port "$SX_TMP/puerto"
sx_zone_n41e002 "$SX_TMP/zona.gpx"

sx_home
RELIEVES=$SX_HOME/relieves
mkdir -p "$RELIEVES"
printf 'PK the tile downloaded last week\n' >"$RELIEVES/N41E002.hgt.zip"
huella=$(sha256sum <"$RELIEVES/N41E002.hgt.zip")
printf '[Internet]\r\nDownload_Server=http://127.0.0.1:%s/\r\n[Directorios]\r\nRelieves=%s\r\n' \
  "$PUERTO" "$RELIEVES" >>"$SX_HOME/gps.ini"

lee_texto() {  # png
  command -v tesseract >/dev/null || return 0
  convert "$1" -resize 300% -colorspace Gray "$SX_TMP/ocr.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null
}

sx_screen
sx_start "$SX_TMP/zona.gpx"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
antes=$(sx_windows)
sx_port "I|332" "command 332"

# The download window, then its button (the focused one) by a space. A
# loaded machine may lose the first request: it is sent once more.
if ! sx_wait_new_window 60 $antes; then
  sx_shot sin_ventana
  sx_port "I|332" "command 332 again"
  sx_wait_new_window 60 $antes || sx_fail "no download window"
fi
sleep 3
ventana=""
for w in $(sx_windows); do [[ " $antes " == *" $w "* ]] || ventana="$ventana $w"; done
# One failure after another, each tried again from the same window.
casos=("HTTP 404" "error page\|gina de error" "damaged")
for ((n = 0; n < 3; n++)); do
  sx_key_on "$ventana" space
  # The box over it; a key lost on a loaded machine is pressed again.
  caja=""
  for ((vez = 0; vez < 3; vez++)); do
    [ -n "$caja" ] && break
    if sx_wait_new_window 30 $antes $ventana; then
      sleep 2
      for w in $(sx_windows); do [[ " $antes $ventana " == *" $w "* ]] || caja="$caja $w"; done
    else
      sx_key_on "$ventana" space
    fi
  done
  [ -n "$caja" ] || { sx_fail "no box after the failed download ${casos[n]}"; break; }
  sx_shot caja$n
  pedidos=$(grep -c "^/srtm/Eurasia/N41E002.hgt.zip" "$SX_TMP/peticiones.txt")
  [ "$pedidos" -eq $((n + 1)) ] || sx_fail "the tile was asked for $pedidos times after ${casos[n]}"
  texto=$(lee_texto "$SX_SHOTS/caja$n.png")
  if [ -n "$texto" ]; then
    echo "$SX_NAME: the box reads: $(echo "$texto" | tr '\n' ' ' | cut -c1-200)"
    grep -qi "${casos[n]}" <<<"$texto" || sx_fail "the box does not name the failure (${casos[n]})"
    grep -qi "unzip" <<<"$texto" && sx_fail "the box blames the unzipping"
  fi
  # The reliefs folder as it was.
  [ "$(sha256sum <"$RELIEVES/N41E002.hgt.zip")" = "$huella" ] ||
    sx_fail "the earlier N41E002.hgt.zip was replaced after ${casos[n]}"
  ficheros=$(ls -A "$RELIEVES" | tr '\n' ' ')
  [ "$ficheros" = "N41E002.hgt.zip " ] || sx_fail "the reliefs folder holds more than before: $ficheros"
  sx_key_on "$caja" Return
  sleep 2
done

sx_stop "refused SRTM download"
sx_finish
