#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and draws a new
# track on the map as a user would: command 720 (new track, through the port
# socket) and three clicks (xdotool) must draw a two-segment line; command
# 1901 (undo) must take the last segment away and 1902 (redo) bring it back;
# the pointer over the track must name it in the status bar. Screenshots are
# compared with the one before each step. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool or ImageMagick's import.
#
#   tools/smoke/edicion.sh path/to/senderix track [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke/edicion.sh path/to/senderix track [-- out_dir]}
TRACK=${2:?usage: tools/smoke/edicion.sh path/to/senderix track [-- out_dir]}
OUT=""
[ "${3:-}" = "--" ] && OUT=${4:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

for h in xvfb-run import xdotool; do
  if ! command -v $h >/dev/null; then
    echo "smoke_edicion: $h missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxeXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
cp -r "$ROOT/data/." "$home/"

# "punto": the black track pixel nearest to the map's middle.
cat >"$runtime/pix.py" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    return int(partes[1]), int(partes[2]), partes[4]
w, h, a = pixels(sys.argv[1])
def negro(x, y):
    i = (y * w + x) * 3
    return a[i] < 60 and a[i + 1] < 60 and a[i + 2] < 60
mejor = None
for y in range(200, 560):
    for x in range(300, 700):
        if negro(x, y):
            d = abs(x - 500) + abs(y - 380)
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("%d %d" % (mejor[1], mejor[2]) if mejor else "0 0")
PY

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  r="'"$runtime"'"; d="'"$dir"'"; fallos="'"$home"'/fallos.txt"
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "$d/antes.png"
  read x y < <(python3 "$r/pix.py" "$d/antes.png")
  echo "$x $y" >"$d/track.txt"
  # The pointer over the track names it in the status bar.
  xdotool mousemove $x $y
  sleep 0.3
  xdotool mousemove $((x + 1)) $y
  sleep 1.5
  import -window root "$d/sobre_track.png"
  xdotool mousemove 100 100
  sleep 1.5
  import -window root "$d/fuera.png"
  # A new track by clicking.
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|720" || echo "port: command 720 refused" >>"$fallos"
  sleep 1
  for p in "120 620" "320 640" "520 610"; do
    xdotool mousemove $p click 1
    sleep 0.7
  done
  xdotool mousemove 900 100
  sleep 1.5
  import -window root "$d/dibujado.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|1901" || echo "port: command 1901 refused" >>"$fallos"
  sleep 1.5
  import -window root "$d/deshecho.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|1902" || echo "port: command 1902 refused" >>"$fallos"
  sleep 1.5
  import -window root "$d/rehecho.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$TRACK"
status=$?

failures=0
fail() { echo "smoke_edicion: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# Pixels that differ by more than 80 in a channel inside a box (x0 y0 x1 y1).
differ() {
  python3 - "$@" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    return int(partes[1]), int(partes[2]), partes[4]
w, h, a = pixels(sys.argv[1])
_, _, b = pixels(sys.argv[2])
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
n = 0
for y in range(y0, y1):
    for x in range(x0, x1):
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}
read tx ty <"$dir/track.txt"
[ "$tx" -gt 0 ] || fail "no track drawn near the middle of the map"
# The status bar: the bottom rows of the window (1024 x 768).
n=$(differ "$dir/sobre_track.png" "$dir/fuera.png" 0 745 1024 768)
echo "smoke_edicion: the status bar changed $n pixels between the track and the empty map"
[ "$n" -gt 50 ] || fail "the status bar does not follow the element under the pointer"
n=$(differ "$dir/fuera.png" "$dir/dibujado.png" 140 600 300 650)
echo "smoke_edicion: the first segment changed $n pixels"
[ "$n" -gt 60 ] || fail "the first segment of the new track is not drawn"
n=$(differ "$dir/fuera.png" "$dir/dibujado.png" 340 600 500 650)
echo "smoke_edicion: the second segment changed $n pixels"
[ "$n" -gt 60 ] || fail "the second segment of the new track is not drawn"
n=$(differ "$dir/dibujado.png" "$dir/deshecho.png" 340 600 500 650)
echo "smoke_edicion: undo changed $n pixels of the second segment"
[ "$n" -gt 60 ] || fail "undo did not take the last point away"
n=$(differ "$dir/deshecho.png" "$dir/rehecho.png" 340 600 500 650)
echo "smoke_edicion: redo changed $n pixels of the second segment"
[ "$n" -gt 60 ] || fail "redo did not bring the last point back"

[ -n "$OUT" ] || rm -rf "$dir"
rm -rf "$home" "$runtime"
if [ $failures -ne 0 ]; then
  echo "smoke_edicion: $failures check(s) failed"
  exit 1
fi
echo "smoke_edicion: all checks passed"
