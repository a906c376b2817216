#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and works its map
# with the mouse as a user would (xdotool): a click on the track selects it
# (drawn highlighted), a drag on the empty map pans the view (the track moves
# by the drag), and the measuring tool (command 103 through the port socket)
# draws a distance line between two clicks. Screenshots are compared with the
# one before each step. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool or ImageMagick's import.
#
#   tools/smoke/raton.sh path/to/senderix track [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke/raton.sh path/to/senderix track [-- out_dir]}
TRACK=${2:?usage: tools/smoke/raton.sh path/to/senderix track [-- out_dir]}
OUT=""
[ "${3:-}" = "--" ] && OUT=${4:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

for h in xvfb-run import xdotool; do
  if ! command -v $h >/dev/null; then
    echo "smoke_raton: $h missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxrXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
cp -r "$ROOT/data/." "$home/"

# Pixel questions on a screenshot: "punto" the black track pixel nearest to
# the map's middle; "negro x y" whether a black pixel lies within 2 pixels.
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
if sys.argv[2] == "punto":
    mejor = None
    for y in range(200, 560):
        for x in range(300, 700):
            if negro(x, y):
                d = abs(x - 500) + abs(y - 380)
                if mejor is None or d < mejor[0]:
                    mejor = (d, x, y)
    print("%d %d" % (mejor[1], mejor[2]) if mejor else "0 0")
else:
    x, y = int(sys.argv[3]), int(sys.argv[4])
    print(1 if any(negro(x + i, y + j) for i in range(-2, 3) for j in range(-2, 3)) else 0)
PY

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  r="'"$runtime"'"; d="'"$dir"'"; fallos="'"$home"'/fallos.txt"
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "$d/antes.png"
  read x y < <(python3 "$r/pix.py" "$d/antes.png" punto)
  echo "$x $y" >"$d/track.txt"
  # A click on the track selects it.
  xdotool mousemove $x $y click 1
  sleep 2
  import -window root "$d/seleccion.png"
  # A click on the empty map drops the selection; a drag there pans.
  xdotool mousemove 150 120 click 1
  sleep 1
  import -window root "$d/sin_seleccion.png"
  xdotool mousemove 150 120 mousedown 1 mousemove 170 130 mousemove 200 150 mousemove 230 170 mouseup 1
  sleep 2
  import -window root "$d/desplazado.png"
  # The measuring tool: a click, a move, a click.
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|103" || echo "port: command 103 refused" >>"$fallos"
  sleep 1
  xdotool mousemove 150 640 click 1
  sleep 0.5
  xdotool mousemove 300 640
  sleep 0.5
  xdotool mousemove 500 640 click 1
  sleep 2
  import -window root "$d/medida.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$TRACK"
status=$?

failures=0
fail() { echo "smoke_raton: FAIL: $*"; failures=$((failures + 1)); }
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
# Outside the scale bar in the lower left corner and the status bar.
n=$(differ "$dir/antes.png" "$dir/seleccion.png" 0 20 1000 650)
echo "smoke_raton: selecting the track changed $n pixels"
[ "$n" -gt 200 ] || fail "the clicked track is not drawn selected"
n=$(differ "$dir/seleccion.png" "$dir/sin_seleccion.png" 0 20 1000 650)
echo "smoke_raton: the click on the empty map changed $n pixels"
[ "$n" -gt 200 ] || fail "the selection was not dropped"
n=$(differ "$dir/sin_seleccion.png" "$dir/desplazado.png" 0 20 1000 650)
echo "smoke_raton: the drag changed $n pixels"
[ "$n" -gt 200 ] || fail "the drag did not pan the map"
[ "$(python3 "$runtime/pix.py" "$dir/desplazado.png" negro $((tx + 80)) $((ty + 50)))" = 1 ] ||
  fail "the track did not move with the drag"
n=$(differ "$dir/desplazado.png" "$dir/medida.png" 140 600 520 680)
echo "smoke_raton: the distance line changed $n pixels"
[ "$n" -gt 150 ] || fail "the distance line is not drawn"

[ -n "$OUT" ] || rm -rf "$dir"
rm -rf "$home" "$runtime"
if [ $failures -ne 0 ]; then
  echo "smoke_raton: $failures check(s) failed"
  exit 1
fi
echo "smoke_raton: all checks passed"
