#!/usr/bin/env bash
# An SRTM tile that the server refuses, through the real program: a python3
# server on 127.0.0.1 plays the maker's server (the tile directory answers
# "VOID" and its own /srtm folder) and answers 404 for the tile. The reliefs
# folder already holds N41E002.hgt.zip from an earlier download. Command 332
# opens the download window and a space presses its download button. The
# check wants the tile asked for, a box that names the refusal (read with
# tesseract when present) and the reliefs folder as it was: the earlier file
# byte for byte, and nothing new (no error page, no .BAK, no temporary).
# Builds nothing; skipped (exit 0) without xvfb-run, ImageMagick or xdotool.
#
#   tools/smoke/dem_rechazado.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool python3

cat >"$SX_TMP/servidor.py" <<'PY'
import http.server, os, sys
fichero_puerto, registro = sys.argv[1:3]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(registro, "a") as f:
            f.write(self.path + "\n")
        if self.path.split("?")[0] != "/dir_hgt100.dat":
            return self.send_error(404)
        cuerpo = ("VOID\r\nhttp://127.0.0.1:%d/srtm" % self.server.server_port).encode()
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
cp "$RELIEVES/N41E002.hgt.zip" "$SX_TMP/antes.zip"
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
[ -n "$caja" ] || sx_fail "no box after the refused download"
sx_shot caja
grep -q "^/srtm/Eurasia/N41E002.hgt.zip" "$SX_TMP/peticiones.txt" || sx_fail "the tile was not asked for"
texto=$(lee_texto "$SX_SHOTS/caja.png")
if [ -n "$texto" ]; then
  echo "$SX_NAME: the box reads: $(echo "$texto" | grep -i "error" | head -2 | tr '\n' ' ')"
  grep -qi "HTTP 404" <<<"$texto" || sx_fail "the box does not name the refusal (HTTP 404)"
  grep -qi "unzip" <<<"$texto" && sx_fail "the box blames the unzipping"
fi

# The reliefs folder as it was.
cmp -s "$RELIEVES/N41E002.hgt.zip" "$SX_TMP/antes.zip" || sx_fail "the earlier N41E002.hgt.zip was replaced"
ficheros=$(ls -A "$RELIEVES" | tr '\n' ' ')
[ "$ficheros" = "N41E002.hgt.zip " ] || sx_fail "the reliefs folder holds more than before: $ficheros"

sx_key_on "$caja" Return
sleep 1
sx_stop "refused SRTM download"
sx_finish
