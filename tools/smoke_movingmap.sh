#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and an NMEA
# receiver simulated on a pseudo-terminal (configured as COM3 with the NMEA
# protocol), then switches live mode on through the port interface (command
# 201, as the menu does). The receiver sends fixes at one place, then at
# another 700 m away: the mobile's icon must be drawn, stay at the same screen
# place (the view follows it) while the track under it moves, and be gone
# once command 201 switches live mode off again. Live mode without a device
# ("B|" of the port interface) then shows the mobile of the sentences that
# another program sends ("E|"). No line may run from the mobile to a point
# that was never set (the map below it stays bare). Builds nothing; skipped
# (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke_movingmap.sh path/to/senderix track [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke_movingmap.sh path/to/senderix track [-- out_dir]}
TRACK=${2:?usage: tools/smoke_movingmap.sh path/to/senderix track [-- out_dir]}
OUT=""
[ "${3:-}" = "--" ] && OUT=${4:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_movingmap: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxmXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
cp -r "$ROOT/data/." "$home/"

# The simulated receiver: GGA sentences with the current time every 250 ms at
# the place the file "fase" names (1 or 2), until the file "fin" appears.
cat >"$runtime/gps.py" <<'PY'
import os, sys, time, tty, datetime
lugares = {"1": (40.6530, 3.0050), "2": (40.6565, 3.0120)}
def gga(lat, lon):
    t = datetime.datetime.utcnow()
    la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lo = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    cuerpo = "GPGGA,%02d%02d%02d.%02d,%s,N,%s,E,1,08,0.9,420.0,M,50.0,M,," % (
        t.hour, t.minute, t.second, t.microsecond // 10000, la, lo)
    c = 0
    for ch in cuerpo:
        c ^= ord(ch)
    return "$%s*%02X" % (cuerpo, c)
# "--una N": one sentence at place N, printed (the port interface's input).
if sys.argv[1] == "--una":
    print(gga(*lugares[sys.argv[2]]))
    sys.exit(0)
carpeta = sys.argv[1]
m, s = os.openpty()
tty.setraw(s)
tty.setraw(m)
# A full buffer (nobody reading yet) drops the sentence instead of blocking.
os.set_blocking(m, False)
with open(os.path.join(carpeta, "pty"), "w") as f:
    f.write(os.ttyname(s))
while not os.path.exists(os.path.join(carpeta, "fin")):
    try:
        fase = open(os.path.join(carpeta, "fase")).read().strip()
    except OSError:
        fase = "1"
    lat, lon = lugares.get(fase, lugares["1"])
    try:
        os.write(m, (gga(lat, lon) + "\r\n").encode())
    except OSError:
        pass
    time.sleep(0.25)
PY

# The port's request line ("letter|data"); the program answers "A|" when it took it.
python3 "$runtime/gps.py" "$runtime" &
gps=$!
for _ in $(seq 50); do [ -s "$runtime/pty" ] && break; sleep 0.1; done
pty=$(cat "$runtime/pty")
printf '[Com]\r\ntotal_puertos=1\r\nconfig0=1,2,0,4800,-2,-2,0,0,NMEA,0\r\nDevice_COM3=%s\r\n[TiempoReal]\r\nVoice_Message_GPS_Connect=0\r\nModoDesplaza_MovingMap=3\r\nGiraMapa_MovingMap=0\r\nAutozoom_MovingMap=0\r\n' \
  "$pty" >"$home/gps.ini"

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "'"$dir"'/antes.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|201" || echo "port: command 201 refused" >>"'"$home"'/fallos.txt"
  sleep 5
  import -window root "'"$dir"'/lugar1.png"
  echo 2 >"'"$runtime"'/fase"
  sleep 5
  import -window root "'"$dir"'/lugar2.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|201" || echo "port: second command 201 refused" >>"'"$home"'/fallos.txt"
  sleep 3
  import -window root "'"$dir"'/parado.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "B|1" || echo "port: live mode without a device refused" >>"'"$home"'/fallos.txt"
  for s in 1 2 3; do
    python3 "'"$ROOT"'/tools/smoke_port.py" "E|$(python3 "'"$runtime"'/gps.py" --una 1)" || echo "port: sentence refused" >>"'"$home"'/fallos.txt"
    sleep 0.5
  done
  sleep 2
  import -window root "'"$dir"'/externo.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$TRACK"
status=$?
touch "$runtime/fin"
wait $gps

failures=0
fail() { echo "smoke_movingmap: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# The mobile's mark: the default icon, a red arrow (220, 0, 0) of 32 pixels
# with a black outline, drawn on the map area. Prints "x y" of its centre,
# or "none".
cruz() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, h, px = int(partes[1]), int(partes[2]), partes[4]
xs, ys = [], []
# Below the menu and tool bars, inside the scroll bars.
for y in range(90, h - 40):
    for x in range(40, w - 20):
        i = (y * w + x) * 3
        if abs(px[i] - 220) <= 12 and px[i + 1] <= 25 and px[i + 2] <= 25:
            xs.append(x)
            ys.append(y)
if len(xs) >= 60 and max(xs) - min(xs) <= 40 and max(ys) - min(ys) <= 40:
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
else:
    print("none")
PY
}
differ() {
  python3 - "$1" "$2" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    return int(partes[1]), int(partes[2]), partes[4]
w, h, a = pixels(sys.argv[1])
_, _, b = pixels(sys.argv[2])
n = 0
for i in range(0, w * h * 3, 3):
    if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
        n += 1
print(n)
PY
}
c0=$(cruz "$dir/antes.png")
c1=$(cruz "$dir/lugar1.png")
c2=$(cruz "$dir/lugar2.png")
c3=$(cruz "$dir/parado.png")
c4=$(cruz "$dir/externo.png")
echo "smoke_movingmap: mark before live mode: $c0, at the first place: $c1, at the second: $c2, after: $c3, from the port interface: $c4"
[ "$c0" = none ] || fail "a mark is drawn before live mode"
[ "$c1" != none ] || fail "the mobile is not drawn at the first place"
[ "$c2" != none ] || fail "the mobile is not drawn at the second place"
if [ "$c1" != none ] && [ "$c2" != none ]; then
  read -r x1 y1 <<<"$c1"
  read -r x2 y2 <<<"$c2"
  dx=$((x1 - x2)); dy=$((y1 - y2))
  # The icon turns with the course, which moves its box by a few pixels;
  # 700 m unfollowed would be hundreds.
  [ $((dx * dx + dy * dy)) -le 64 ] || fail "the mark moved on the screen: the view did not follow"
fi
# Nothing runs from the mobile to a point that was never set (the track's
# replaced last point, unprojected, once drew a line to the projection's
# origin, due south): the map below the mark is bare. Prints the count of
# pixels that are not white in a strip 60 pixels wide, 50 to 250 below it.
debajo() {
  python3 - "$1" "$2" "$3" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, h, px = int(partes[1]), int(partes[2]), partes[4]
cx, cy = int(sys.argv[2]), int(sys.argv[3])
n = 0
for y in range(cy + 50, min(cy + 250, h)):
    for x in range(max(0, cx - 30), min(cx + 30, w)):
        i = (y * w + x) * 3
        if min(px[i], px[i + 1], px[i + 2]) < 200:
            n += 1
print(n)
PY
}
if [ "$c2" != none ]; then
  read -r x2 y2 <<<"$c2"
  m=$(debajo "$dir/lugar2.png" "$x2" "$y2")
  echo "smoke_movingmap: $m drawn pixels below the mobile"
  [ "$m" -le 20 ] || fail "a line runs from the mobile to the south ($m pixels below it)"
fi
n=$(differ "$dir/lugar1.png" "$dir/lugar2.png")
echo "smoke_movingmap: the view changed $n pixels between the two places"
[ "$n" -gt 100 ] || fail "the map did not move under the mobile"
[ "$c3" = none ] || fail "the mark stays after live mode was switched off"
[ "$c4" != none ] || fail "the port interface's sentences do not show the mobile"

[ -n "$OUT" ] || rm -rf "$dir"
rm -rf "$home" "$runtime"
if [ $failures -ne 0 ]; then
  echo "smoke_movingmap: $failures check(s) failed"
  exit 1
fi
echo "smoke_movingmap: all checks passed"
