#!/usr/bin/env bash
# The friends service set up in the real program on a virtual screen, against
# stand-ins on 127.0.0.1: a web server playing the friends service (the
# status page /ok.php, the friends login and the friend added) and the
# tracking service (login, state, positions), whose friends list holds the
# friend only once added, and a TCP listener on the service's fixed port 8082
# for the wizard's TCP check. SENDERIX_PRUEBA_AMIGOS opens the friends
# wizard at start; xdotool's keys go through its three pages: the service
# check, the nick "ana", a friend "bob" added through the text question, an
# interval of 3 s, finish (account login "ana", user "Ana" in gps.ini). The check wants the server's log to hold the three
# calls, gps.ini the device id the login gave (123456) and the interval
# raised to 5 s, and a screenshot of the friend (mobile 77) drawn as a mobile
# by the friends link the wizard started. Then notificacion.sh: a newer
# version's popup slides in and goes. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool and ImageMagick's import.
#
#   tools/smoke/amigos.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool python3
srv=$SX_TMP/srv
mkdir -p "$srv"

# ---- the services' stand-ins ----
cat >"$srv/servicio.py" <<'PY'
# The web server answers from a table by path and writes every request path
# to the log; the friend, mobile 77 ("bob"), stands at 40.6600 N 3.0200 E,
# 512 m, and is listed only after friends_add. The TCP listener on 8082
# accepts and closes, writing "tcp 8082" to the log.
import http.server, socket, sys, threading, time
carpeta = sys.argv[1]
estado = {"agregado": False}
cerrojo = threading.Lock()
def anota(linea):
    with cerrojo, open(carpeta + "/peticiones", "a") as f:
        f.write(linea + "\n")
class Manejador(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        anota(self.path)
        ruta = self.path.split("?")[0]
        ahora = int(time.time()) - 946684800
        if ruta == "/regedit/friends_add.php":
            estado["agregado"] = True
        amigo = estado["agregado"]
        linea_b = "B%010d%010dN%07dE%08d+%04d" % (77, ahora - 5, 4066000, 302000, 512)
        cuerpos = {
            "/ok.php": "ok",
            "/regedit/friends_login.php": "imei=123456",
            "/regedit/friends_add.php": "contactimei=77",
            "/login.php": "STATUS=OK&SESSION_ID=smoke1",
            "/getstatee.php": "STATUS=OK\r\n" + ("A77\r\nCbob\r\n" if amigo else "") + "F%d\r\n" % ahora,
            "/gete.php": "STATUS=OK\r\n" + ("A77\r\n%s\r\n" % linea_b if amigo else "") + "F%d\r\n" % ahora,
        }
        cuerpo = cuerpos.get(ruta, "STATUS=OK").encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(cuerpo)
    def log_message(self, *a):
        pass
tcp = socket.socket()
tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    tcp.bind(("127.0.0.1", 8082))
except OSError as e:
    open(carpeta + "/tcp.err", "w").write(str(e))
    sys.exit(1)
tcp.listen(4)
def escucha():
    while True:
        c, _ = tcp.accept()
        anota("tcp 8082")
        c.close()
threading.Thread(target=escucha, daemon=True).start()
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Manejador)
with open(carpeta + "/puerto.tmp", "w") as f:
    f.write(str(s.server_address[1]))
import os
os.rename(carpeta + "/puerto.tmp", carpeta + "/puerto")
s.serve_forever()
PY
: >"$srv/peticiones"
python3 "$srv/servicio.py" "$srv" &
for ((i = 0; i < 100; i++)); do
  [ -s "$srv/puerto" ] || [ -e "$srv/tcp.err" ] && break
  sleep 0.1
done
if [ -e "$srv/tcp.err" ]; then
  sx_fail "the stand-in could not listen on 127.0.0.1:8082: $(cat "$srv/tcp.err")"
  sx_finish
fi
[ -s "$srv/puerto" ] || { sx_fail "the stand-in service did not start"; sx_finish; }
web=$(cat "$srv/puerto")

sx_home
printf '[Internet]\r\nTracking_Server=127.0.0.1:%s\r\nService_Server=127.0.0.1:%s\r\nAccount_Login=ana\r\nAccount_User=Ana\r\n' \
  "$web" "$web" >>"$SX_HOME/gps.ini"
printf '[TiempoReal]\r\nVoice_Message_GPS_Connect=0\r\nModoDesplaza_MovingMap=3\r\nGiraMapa_MovingMap=0\r\nAutozoom_MovingMap=0\r\n' \
  >>"$SX_HOME/gps.ini"
sx_screen
# On the virtual screen whatever the caller's platform: the wizard is a window.
export QT_QPA_PLATFORM=xcb
SENDERIX_PRUEBA_AMIGOS=1 sx_start "$TRACK"
sx_wait_map

# The program's visible window of the size given ("260x321"), else nothing.
ventana_de() {  # size [seconds]
  local i w
  for ((i = 0; i < ${2:-60} * 2; i++)); do
    for w in $(sx_windows); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep "Geometry: $1\$" >/dev/null; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.5
  done
  return 1
}
# Keys to the window, which gets the keyboard first: each page of the
# wizard hands the keyboard to its input or its next button, and the tab
# order leads on from there (whatever the language of the captions).
teclas() {  # window key...
  sx_key_on "$1" --delay 100 "${@:2}"
}
# Waits until the server's log holds a line starting so.
espera_peticion() {  # start seconds
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    grep -q "^$1" "$srv/peticiones" && return 0
    sleep 0.5
  done
  return 1
}
# The program's visible windows other than those given, one id a line.
nuevas() {  # window...
  local w
  for w in $(sx_windows); do [[ " $* " == *" $w "* ]] || echo "$w"; done
}

asistente=$(ventana_de 260x321 90) || {
  sx_shot sin_asistente
  sx_fail "the friends wizard did not show"
  sx_stop "friends wizard"
  sx_finish
}
sleep 2
sx_shot asistente_1
# Page 1: Next, focused, checks the service (status page, then the TCP check).
teclas "$asistente" space
espera_peticion "/ok.php" 30 || sx_fail "the wizard did not ask the status page"
espera_peticion "tcp 8082" 30 || sx_fail "the wizard did not make the TCP check"
sleep 2
sx_shot asistente_2
# Page 2: the nick in its focused box, then Next logs in and fetches the
# friends list.
teclas "$asistente" ctrl+a
xdotool type --delay 50 ana
sleep 1
sx_shot asistente_nick
# Cancel, then Next.
teclas "$asistente" Tab Tab space
espera_peticion "/regedit/friends_login.php" 30 || sx_fail "no friends login"
espera_peticion "/getstatee.php" 30 || sx_fail "no friends list asked after the login"
sleep 3
sx_shot asistente_3
# Page 3: the focused add button asks the friend through the text question.
antes=$(sx_windows)
teclas "$asistente" space
pregunta=
for ((i = 0; i < 60; i++)); do
  [ -n "$pregunta" ] && break
  sleep 0.5
  pregunta=$(nuevas $antes | head -1)
done
if [ -n "$pregunta" ]; then
  sleep 2
  teclas "$pregunta" ctrl+a
  xdotool type --delay 50 bob
  sx_shot pregunta
  xdotool key Return
else
  sx_shot sin_pregunta
  sx_fail "no question for the friend's e-mail"
fi
espera_peticion "/regedit/friends_add.php" 30 || sx_fail "no friends_add call"
sleep 3
sx_shot asistente_amigo
# The interval, two tab stops after the add button (delete, interval).
teclas "$asistente" Tab Tab ctrl+a
xdotool type --delay 50 3
sleep 1
sx_shot asistente_intervalo
# Cancel, then Finish.
teclas "$asistente" Tab Tab space
for ((i = 0; i < 60; i++)); do
  sx_windows | grep -x "$asistente" >/dev/null || break
  sleep 0.5
done
if sx_windows | grep -x "$asistente" >/dev/null; then
  sx_shot asistente_abierto
  sx_fail "the wizard stays open after finish"
fi

# The friend's mark: the default icon, drawn on the map area.
sx_wait_red_mobile amigo 30 >/dev/null || sx_fail "the friend is not drawn as a mobile"
sx_stop "friends wizard"

echo "$SX_NAME: requests: $(sort -u "$srv/peticiones" | cut -c1-70 | tr '\n' ' ')"
grep -q "^/regedit/friends_login.php?login=ana&username=416E61&email=ana$" "$srv/peticiones" ||
  sx_fail "no friends login for the account ana (user Ana, hex-encoded) with the nick ana"
grep -q "^/regedit/friends_add.php?myimei=123456&myemail=ana&contactemail=bob$" "$srv/peticiones" ||
  sx_fail "no friends_add of bob by device 123456"
grep -q "^/gete.php?sid=smoke1" "$srv/peticiones" || sx_fail "the friends link asked no positions"
grep -q "Friends wizard: ended with OK" "$SX_HOME/senderix.log" 2>/dev/null ||
  sx_fail "the log does not say the wizard ended with OK"
ini=$(tr -d '\r' <"$SX_HOME/gps.ini")
for clave in GPRS_User_Name=123456 GPRS_Sending_Timing=5 GPRS_Sending_Config_Ok=1 GPRS_Sending_Nick=ana; do
  grep -qx "$clave" <<<"$ini" || sx_fail "gps.ini lacks $clave: $(grep "^${clave%%=*}=" <<<"$ini")"
done

# ---- the notification popup of a newer version, in a run of its own ----
"$SX_DIR/notificacion.sh" "$SX_EXE" -- "$SX_SHOTS" || sx_fail "the new version's popup"
sx_finish
