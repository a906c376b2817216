#!/usr/bin/env bash
# Starts the real program on a virtual screen with a fresh program folder
# whose gps.ini names, in [Internet] Version_Server, a web server this check
# runs on 127.0.0.1; it answers the version query with the version number
# one above the one the program sent. The popup "New Version!" must show in
# the main window's lower right corner within 5 s of the answer
# (screenshot). Builds nothing; skipped (exit 0) without xvfb-run, xdotool
# and ImageMagick's import.
#
#   tools/smoke/noticias.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run xdotool import

web=$SX_TMP/web
mkdir -p "$web"
cat >"$SX_TMP/servidor.py" <<'PY'
import http.server, os, sys, time, urllib.parse
class Respuesta(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        actual = urllib.parse.parse_qs(url.query).get("actver", ["0"])[0]
        cuerpo = b""
        if url.path == "/vetraversioninfo2.php":
            cuerpo = ("RecentPCVersion=%d\r\nVersionMessage=One version more.\r\n"
                      "PCDownloadURL=http://127.0.0.1:9/setup.exe\r\nWebRecentNews=http://127.0.0.1:9/news\r\n"
                      % (int(actual) + 1)).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)
        with open(sys.argv[1] + "/peticiones.txt", "a") as f:
            f.write("%.3f %s\n" % (time.time(), self.path))
    def log_message(self, *a):
        pass
s = http.server.HTTPServer(("127.0.0.1", 0), Respuesta)
with open(sys.argv[1] + "/puerto.tmp", "w") as f:
    f.write(str(s.server_address[1]))
os.rename(sys.argv[1] + "/puerto.tmp", sys.argv[1] + "/puerto")
s.serve_forever()
PY
python3 "$SX_TMP/servidor.py" "$web" &
servidor=$!
for ((i = 0; i < 100; i++)); do [ -s "$web/puerto" ] && break; sleep 0.1; done
[ -s "$web/puerto" ] || { sx_fail "the web server did not start"; kill $servidor; sx_finish; }
puerto=$(cat "$web/puerto")

sx_home
printf '[General]\r\nSearch_New_Version_=1\r\n[Internet]\r\nVersion_Server=127.0.0.1:%s\r\n' "$puerto" >>"$SX_HOME/gps.ini"
sx_screen
export QT_QPA_PLATFORM=xcb
sx_start
sx_wait_socket 60 || sx_fail "no port socket"

# The answer went out; from then on the popup has 5 s.
for ((i = 0; i < 600; i++)); do grep -q vetraversioninfo2 "$web/peticiones.txt" 2>/dev/null && break; sleep 0.1; done
grep -q "vetraversioninfo2.php?actver=[0-9]*&prod=[0-9]*&lang=[0-9]*$" "$web/peticiones.txt" 2>/dev/null ||
  { sx_fail "no version query (the server got: $(cat "$web/peticiones.txt" 2>/dev/null))"; sx_stop; kill $servidor; sx_finish; }
popup=
for ((i = 0; i < 50; i++)); do
  popup=$(xdotool search --all --onlyvisible --pid "$SX_PID" --name "^New Version!$" 2>/dev/null | head -1)
  [ -n "$popup" ] && break
  sleep 0.1
done
[ -n "$popup" ] || { sx_fail "no popup within 5 s of the answer"; sx_stop; kill $servidor; sx_finish; }
# Grown to its full height, then its corner against the main window's.
for ((i = 0; i < 40; i++)); do
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  [ "$HEIGHT" -ge 150 ] && break
  sleep 0.25
done
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
echo "$SX_NAME: popup ${pw}x$ph at $px,$py"
principal=
for w in $(sx_windows); do
  [ "$w" = "$popup" ] && continue
  eval "$(xdotool getwindowgeometry --shell "$w")"
  if [ "$WIDTH" -gt 300 ]; then principal=$w; break; fi
done
if [ -n "$principal" ]; then
  dr=$((X + WIDTH - px - pw)) db=$((Y + HEIGHT - py - ph))
  [ ${dr#-} -le 12 ] && [ ${db#-} -le 40 ] || sx_fail "the popup ($px,$py ${pw}x$ph) is not in the main window's corner ($X,$Y ${WIDTH}x$HEIGHT)"
else
  sx_fail "no main window"
fi
sx_shot noticias
sx_shot noticias_popup "$popup"
sx_stop
kill $servidor
sx_finish
