#!/usr/bin/env bash
# Live tracking in the real program, against stand-ins of the tracking
# service: a TCP receiver on 127.0.0.1:8082 that decodes the binary frames,
# and a web server on a free loopback port that answers the login, state and
# position requests from a table; [Internet] Tracking_Server names both.
# First run: an NMEA receiver simulated on a pseudo-terminal feeds port slot
# 0; the moving map (command 201) and sending (command 260) go on, and the
# receiver must get frames of sender 4711 whose records are the simulated
# fixes. Second run: slot 0 holds the friends service; live mode must log in,
# poll, and draw the server's friend as a mobile, and regInterMLP.log in the
# program folder must hold the exchanges. Builds nothing; skipped (exit
# 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke/tracking.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool
srv=$SX_TMP/srv
mkdir -p "$srv"

# ---- the service's stand-ins ----
cat >"$srv/receptor.py" <<'PY'
# One frame per connection, read by its length; each record becomes a line
# "sender time lat lon alt" (1/100000 degree) in the file; "OK" answers.
import socket, struct, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", 8082))
except OSError as e:
    open(sys.argv[1] + ".err", "w").write(str(e))
    sys.exit(1)
s.listen(4)
open(sys.argv[1] + ".ready", "w").close()
def lee(c, n):
    b = b""
    while len(b) < n:
        x = c.recv(n - len(b))
        if not x:
            raise EOFError
        b += x
    return b
while True:
    c, _ = s.accept()
    try:
        cab = lee(c, 3)
        l = struct.unpack(">H", cab[1:3])[0]
        resto = lee(c, l + 2)
        b = cab + resto
        emisor = struct.unpack(">I", b[4:8])[0]
        control = 0
        n = (l - 5) // 14
        for x in b[1:8 + 14 * n]:
            control ^= x
        ok = b[0] == 1 and b[3] == 2 and control == b[8 + 14 * n] and b[9 + 14 * n] == 0x0F
        with open(sys.argv[1], "a") as f:
            for i in range(n):
                t, lat, lon, alt = struct.unpack(">IiiH", b[8 + 14 * i:22 + 14 * i])
                if alt >= 32768:
                    alt -= 65536
                f.write("%d %d %d %d %d %s\n" % (emisor, t, lat, lon, alt, "ok" if ok else "bad"))
        c.sendall(b"OK")
    except EOFError:
        pass
    c.close()
PY

cat >"$srv/web.py" <<'PY'
# The tracking web server: a reply per path; every request path goes to the
# log file. The friend "friend" stands at 40.6600 N 3.0200 E, 512 m.
import http.server, sys, time
carpeta = sys.argv[1]
class Manejador(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(carpeta + "/peticiones", "a") as f:
            f.write(self.path + "\n")
        ahora = int(time.time()) - 946684800
        ruta = self.path.split("?")[0]
        linea_b = "B%010d%010dN%07dE%08d+%04d" % (99, ahora - 5, 4066000, 302000, 512)
        cuerpos = {
            "/login.php": "STATUS=OK&SESSION_ID=smoke1",
            "/getstatee.php": "STATUS=OK\r\nAfriend\r\nCFriendly\r\nF%d\r\n" % ahora,
            "/gete.php": "STATUS=OK\r\nAfriend\r\n%s\r\nF%d\r\n" % (linea_b, ahora),
        }
        cuerpo = cuerpos.get(ruta, "STATUS=OK").encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(cuerpo)
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(("127.0.0.1", 0), Manejador)
with open(carpeta + "/puerto", "w") as f:
    f.write(str(s.server_address[1]))
s.serve_forever()
PY

# The simulated receiver: a GGA sentence with the current time every 250 ms
# at 40.6530 N 3.0050 E, 420 m, until the file "fin" appears.
cat >"$srv/gps.py" <<'PY'
import os, sys, time, tty, datetime
carpeta = sys.argv[1]
lat, lon = 40.6530, 3.0050
def gga():
    t = datetime.datetime.utcnow()
    la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lo = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    cuerpo = "GPGGA,%02d%02d%02d.%02d,%s,N,%s,E,1,08,0.9,420.0,M,50.0,M,," % (
        t.hour, t.minute, t.second, t.microsecond // 10000, la, lo)
    c = 0
    for ch in cuerpo:
        c ^= ord(ch)
    return "$%s*%02X" % (cuerpo, c)
m, s = os.openpty()
tty.setraw(s)
tty.setraw(m)
os.set_blocking(m, False)
with open(os.path.join(carpeta, "pty"), "w") as f:
    f.write(os.ttyname(s))
while not os.path.exists(os.path.join(carpeta, "fin")):
    try:
        os.write(m, (gga() + "\r\n").encode())
    except OSError:
        pass
    time.sleep(0.25)
PY

python3 "$srv/receptor.py" "$srv/tramas" &
python3 "$srv/web.py" "$srv" &
python3 "$srv/gps.py" "$srv" &
for _ in $(seq 50); do
  [ -s "$srv/pty" ] && [ -s "$srv/puerto" ] && { [ -e "$srv/tramas.ready" ] || [ -e "$srv/tramas.err" ]; } && break
  sleep 0.1
done
if [ -e "$srv/tramas.err" ]; then
  sx_fail "the receiver could not listen on 127.0.0.1:8082: $(cat "$srv/tramas.err")"
  sx_finish
fi
pty=$(cat "$srv/pty")
web=$(cat "$srv/puerto")

# Waits up to $1 seconds for the command "$2" to succeed.
espera() {
  local i
  for ((i = 0; i < $1 * 2; i++)); do
    eval "$2" && return 0
    sleep 0.5
  done
  return 1
}

ini_comun() {
  printf '[Internet]\r\nTracking_Server=127.0.0.1:%s\r\n[GPRS]\r\nGPRS_User_Name=4711\r\n[TiempoReal]\r\nVoice_Message_GPS_Connect=0\r\nModoDesplaza_MovingMap=3\r\nGiraMapa_MovingMap=0\r\nAutozoom_MovingMap=0\r\n' \
    "$web" >>"$SX_HOME/gps.ini"
}

sx_screen

# ---- 1: the user's positions reach the receiver ----
if [ -z "${SX_SOLO_AMIGOS:-}" ]; then
sx_home
ini_comun
printf '[Com]\r\ntotal_puertos=1\r\nconfig0=1,8,5,4800,-2,-2,0,0,NMEA,0\r\nDevice_COM9=%s\r\n' "$pty" >>"$SX_HOME/gps.ini"
sx_start "$TRACK"
sx_wait_map
sx_port "I|201" "command 201"
sleep 2
sx_port "I|260" "command 260"
espera 40 '[ -s "$srv/tramas" ]' || sx_fail "no frame reached the receiver"
sx_shot enviando
sx_stop "sending"
if [ -s "$srv/tramas" ]; then
  echo "$SX_NAME: records received: $(wc -l <"$srv/tramas"), first: $(head -1 "$srv/tramas")"
  grep -v " ok$" "$srv/tramas" && sx_fail "a frame's check byte or end is wrong"
  grep -vq "^4711 " "$srv/tramas" && sx_fail "a frame does not carry sender 4711"
  # The last record is the newest fix: the simulated place (truncated to
  # 1/100000 degree), 420 m, within a minute of now.
  read -r _ t lat lon alt _ < <(tail -1 "$srv/tramas")
  ahora=$(($(date +%s) - 946684800))
  [ "$lat" = 4065300 ] || sx_fail "latitude $lat, expected 4065300"
  [ "$lon" = 300500 ] || sx_fail "longitude $lon, expected 300500"
  [ "$alt" = 420 ] || sx_fail "altitude $alt, expected 420"
  [ $((ahora - t)) -ge 0 ] && [ $((ahora - t)) -le 120 ] || sx_fail "record time $t is not now ($ahora)"
fi
fi

# ---- 2: the friends service shows the server's friend ----
sx_home
ini_comun
printf '[Com]\r\ntotal_puertos=1\r\nconfig0=1,8,23,-1,-2,-2,0,0,Vetra-Friends,0\r\n' >>"$SX_HOME/gps.ini"
: >"$srv/peticiones"
sx_start "$TRACK"
sx_wait_map
sx_port "I|201" "command 201 with the friends service"
# The friend's mark: the default icon, drawn on the map area (the own mobile
# has no receiver in this run).
sx_wait_red_mobile amigo 20 >/dev/null || sx_fail "the server's friend is not drawn as a mobile"
sx_stop "friends service"
echo "$SX_NAME: requests: $(tr '\n' ' ' <"$srv/peticiones")"
grep -q "^/login.php?login=4711&version=" "$srv/peticiones" || sx_fail "no login with the user's id"
grep -q "^/gete.php?sid=smoke1&fecha=" "$srv/peticiones" || sx_fail "no position request with the session"
log=$SX_HOME/regInterMLP.log
if [ -f "$log" ]; then
  for x in "login: tx=http://127.0.0.1:$web/login.php" "getstatee: tx=http://127.0.0.1:$web/getstatee.php?sid=smoke1" \
           "gete: tx=http://127.0.0.1:$web/gete.php?sid=smoke1"; do
    grep -qF "$x" "$log" || sx_fail "regInterMLP.log lacks \"$x\""
  done
  # The friend's position came in a position reply.
  grep -q "^rx=STATUS=OK.*Afriend.*B0000000099" <(tr -d '\n' <"$log" | sed 's/gete: tx=/\n&/g; s/\r/ /g' | sed 's/^.*rx=/rx=/') ||
    sx_fail "regInterMLP.log holds no position reply"
else
  sx_fail "no regInterMLP.log in the program folder"
fi
touch "$srv/fin"
sx_finish
