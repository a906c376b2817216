#!/usr/bin/env bash
# Starts the real program on a virtual screen against a loopback Trailhub: a
# python3 HTTP server serving index2.dat (a visible and a hidden logbook, one
# message), the logbook zip and insertrailhub.php (its queries logged), and
# pyftpdlib for the upload. The start-up test entry SENDERIX_PRUEBA_TRAILHUB
# opens the connection window: Connect, the message box, a screenshot of the
# tree, the logbook picked and downloaded (its .MDB in the temporary folder);
# then the upload window for the track given: the fields typed in, Send, and
# the FTP folder must hold NNNN<name>.IGC and the server log the web call
# "/insertrailhub.php?file=<remote>email2=<address>".
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool, ImageMagick or
# pyftpdlib.
#
#   tools/smoke/trailhub.sh path/to/senderix track_file [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track_file [out_dir]" "$@"
TRACK=$2
[ $# -ge 3 ] && sx_shots "$3"
sx_need xvfb-run import xdotool
PY=
for p in /usr/bin/python3 python3; do
  "$p" -c 'import pyftpdlib' 2>/dev/null && { PY=$p; break; }
done
[ -n "$PY" ] || { echo "$SX_NAME: skipped (no pyftpdlib)"; exit 0; }

SRV=$SX_TMP/srv
mkdir -p "$SRV/ftp"
# The logbook (its bytes only matter) and the index, written as the server writes them.
"$PY" - "$SRV" <<'PY'
import struct, sys, zipfile
d = sys.argv[1]
mdb = b"\0\1\0\0Standard Jet DB\0" + b"j" * 500
open(d + "/club_2024.MDB", "wb").write(mdb)
with zipfile.ZipFile(d + "/club_2024.zip", "w") as z:
    z.write(d + "/club_2024.MDB", "club_2024.MDB")
def s(t):
    b = t.encode()
    return struct.pack("<H", len(b)) + b + b"\0"
def e(clave, titulo, oculto):
    return s(clave) + s(titulo) + struct.pack("<ii", 0, 0) + b"\0" * 28 + s("") + struct.pack("<ii", 0, 0) + bytes([oculto, 0])
i = struct.pack("<ii", 2, 1) + s("Trailhub test server") + struct.pack("<i", 2)
i += e("club_2024.zip", "Club logbook 2024", 0) + e("staff", "Staff logbook", 1)
open(d + "/index2.dat", "wb").write(i)
PY
cat >"$SRV/web.py" <<'PY'
import http.server, os, sys
d = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(d + "/web.log", "a") as f:
            f.write(self.path + "\n")
        ruta = self.path.split("?")[0]
        datos = {"/trailhub/index2.dat": "index2.dat", "/trailhub/club_2024.zip": "club_2024.zip"}
        if ruta in datos:
            cuerpo = open(d + "/" + datos[ruta], "rb").read()
        elif ruta == "/insertrailhub.php":
            cuerpo = b"OK"
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(("127.0.0.1", 0), H)
open(d + "/web.port.tmp", "w").write(str(s.server_address[1]))
os.rename(d + "/web.port.tmp", d + "/web.port")
s.serve_forever()
PY
cat >"$SRV/ftp.py" <<'PY'
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_user("club", "pw", sys.argv[1] + "/ftp", perm="elradfmwMT")
FTPHandler.authorizer = a
s = FTPServer(("127.0.0.1", 0), FTPHandler)
open(sys.argv[1] + "/ftp.port.tmp", "w").write(str(s.address[1]))
os.rename(sys.argv[1] + "/ftp.port.tmp", sys.argv[1] + "/ftp.port")
s.serve_forever()
PY
"$PY" "$SRV/web.py" "$SRV" >"$SRV/web.err" 2>&1 &
WEB_PID=$!
"$PY" "$SRV/ftp.py" "$SRV" >"$SRV/ftp.err" 2>&1 &
FTP_PID=$!
trap 'kill $WEB_PID $FTP_PID 2>/dev/null' EXIT
for ((i = 0; i < 100; i++)); do
  [ -s "$SRV/web.port" ] && [ -s "$SRV/ftp.port" ] && break
  sleep 0.1
done
[ -s "$SRV/web.port" ] && [ -s "$SRV/ftp.port" ] || { sx_fail "the loopback servers did not start"; sx_finish; }

sx_home
printf '[Logbook]\r\nTrack_Server_Url=http://127.0.0.1:%s/trailhub/\r\n' "$(cat "$SRV/web.port")" >>"$SX_HOME/gps.ini"
printf '[Internet]\r\nTrailhub_FTP_Server=127.0.0.1:%s\r\nTrailhub_FTP_User=club\r\nTrailhub_FTP_Password=pw\r\n' \
  "$(cat "$SRV/ftp.port")" >>"$SX_HOME/gps.ini"
sx_screen
export SENDERIX_PRUEBA_TRAILHUB=1
sx_start "$TRACK"
sx_wait_map
# The Trailhub windows are the program's small windows (the main window is
# not): the first one other than those given, waited for up to 60 s.
pequena() {  # window id...
  local i w
  for ((i = 0; i < 120; i++)); do
    for w in $(sx_windows); do
      [[ " $* " == *" $w "* ]] && continue
      local ancho
      ancho=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
      [ -n "$ancho" ] && [ "$ancho" -le 600 ] && { echo "$w"; return 0; }
    done
    sleep 0.5
  done
  return 1
}
CONECTA=$(pequena) || { sx_shot sin_ventana; tail -5 "$SX_ERR"; tail -5 "$SX_HOME/senderix.log"; sx_fail "no connection window"; sx_stop trailhub; sx_finish; }
sleep 3
SX_DIALOG_SEEN=$(sx_windows)
sx_shot conectar "$CONECTA"
xdotool mousemove --window "$CONECTA" 140 214 click 1
# The index's message, once.
sx_wait_new_window 30 $SX_DIALOG_SEEN || sx_fail "no message box after connecting"
sleep 2
sx_shot mensaje
xdotool key Return
sleep 2
sx_shot arbol "$CONECTA"
# The root row, then the next one down (the visible logbook), then Download.
xdotool mousemove --window "$CONECTA" 60 60 click 1
sleep 0.5
xdotool key Down
sleep 0.5
sx_shot elegido "$CONECTA"
xdotool mousemove --window "$CONECTA" 140 218 click 1
LINEA=
for ((i = 0; i < 60; i++)); do
  LINEA=$(grep -a "Trailhub: logbook" "$SX_HOME/senderix.log" 2>/dev/null | tail -1)
  [ -n "$LINEA" ] && break
  sleep 0.5
done
DB=${LINEA##* into }
if [ -n "$LINEA" ] && [ -f "$DB" ] && cmp -s "$DB" "$SRV/club_2024.MDB"; then
  echo "$SX_NAME: ok: $LINEA"
else
  sx_fail "no logbook downloaded: '${LINEA:-no log line}'"
fi
grep -qx "/trailhub/club_2024.zip?client=Senderix" "$SRV/web.log" || sx_fail "the logbook was not asked for"

# The upload window for the track: the fields typed in, Send.
ENVIA=$(pequena "$CONECTA") || { sx_shot sin_envio; sx_fail "no upload window"; sx_stop trailhub; sx_finish; }
sleep 2
escribe() {  # x y text
  xdotool mousemove --window "$ENVIA" "$1" "$2" click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  sleep 0.3
}
escribe 258 69 "Ana Pilot"
escribe 258 95 "ana@club.org"
escribe 240 121 "Paragliding"
escribe 258 147 "Organya"
sx_shot enviar "$ENVIA"
xdotool mousemove --window "$ENVIA" 216 245 click 1
REMOTO=
for ((i = 0; i < 60; i++)); do
  REMOTO=$(grep -a "Trailhub: upload window closed" "$SX_HOME/senderix.log" 2>/dev/null | tail -1)
  [ -n "$REMOTO" ] && break
  sleep 0.5
done
REMOTO=${REMOTO##* remote file }
echo "$SX_NAME: remote file '$REMOTO'"
[[ "$REMOTO" =~ ^[0-9]{4}TEMP[0-9]+\.IGC$ ]] || sx_fail "remote name '$REMOTO' is not NNNN<name>.IGC"
[ -s "$SRV/ftp/$REMOTO" ] || sx_fail "the FTP folder holds no $REMOTO: $(ls "$SRV/ftp")"
grep -qx "/insertrailhub.php?file=${REMOTO}email2=ana@club.org" "$SRV/web.log" ||
  sx_fail "no web call for $REMOTO: $(tail -2 "$SRV/web.log")"
sx_stop trailhub
sx_finish
