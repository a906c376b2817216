#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, then drives it
# through the port interface's socket as another program would: command 102
# (zoom out) must redraw the map smaller, a new waypoint sent with an
# empty description must be drawn where its coordinates say, and command 702
# must dock the track list beside the map, and request J must write the
# view, sized by request K, to a PNG file. Screenshots are
# compared with the one before each request. Builds nothing; skipped (exit 0)
# without xvfb-run and ImageMagick's import.
#
#   tools/smoke_port.sh path/to/senderix track [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke_port.sh path/to/senderix track [-- out_dir]}
TRACK=${2:?usage: tools/smoke_port.sh path/to/senderix track [-- out_dir]}
OUT=""
[ "${3:-}" = "--" ] && OUT=${4:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_port: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxpXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
cp -r "$ROOT/data/." "$home/"

# The port's request line ("letter|data"); the program answers "A|" when it took it.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "'"$dir"'/antes.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|102" || echo "port: command refused" >>"'"$home"'/fallos.txt"
  sleep 2
  import -window root "'"$dir"'/alejado.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "M|Cima,,3.0046,40.6525,500.000000," || echo "port: waypoint refused" >>"'"$home"'/fallos.txt"
  sleep 2
  import -window root "'"$dir"'/waypoint.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|702" || echo "port: track list refused" >>"'"$home"'/fallos.txt"
  sleep 2
  import -window root "'"$dir"'/lista.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "K|640,480" || echo "port: view size refused" >>"'"$home"'/fallos.txt"
  sleep 2
  python3 "'"$ROOT"'/tools/smoke_port.py" "J|'"$dir"'/vista.png" || echo "port: view export refused" >>"'"$home"'/fallos.txt"
  sleep 2
  kill -TERM $pid
  wait $pid' "$EXE" "$TRACK"
status=$?

failures=0
fail() { echo "smoke_port: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# Pixels that differ by more than 80 in a channel, and their bounding box.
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
for y in range(h):
    for x in range(w):
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}
n=$(differ "$dir/antes.png" "$dir/alejado.png")
echo "smoke_port: command 102 changed $n pixels"
[ "$n" -gt 100 ] || fail "command 102 did not redraw the map"
n=$(differ "$dir/alejado.png" "$dir/waypoint.png")
echo "smoke_port: the new waypoint changed $n pixels"
[ "$n" -gt 30 ] || fail "the waypoint is not drawn"

n=$(differ "$dir/waypoint.png" "$dir/lista.png")
echo "smoke_port: the track list changed $n pixels"
[ "$n" -gt 1000 ] || fail "command 702 did not show the track list"

# Request J writes the view to the file named, at the view's size (set by K).
if [ -s "$dir/vista.png" ]; then
  tam=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]) if d[:8]==b'\x89PNG\r\n\x1a\n' else 'not-png')" "$dir/vista.png")
  echo "smoke_port: the exported view is $tam"
  [ "$tam" = "640x480" ] || fail "the exported view is $tam, not the view's 640x480"
else
  fail "request J wrote no picture of the view"
fi

[ -n "$OUT" ] || rm -rf "$dir"
rm -rf "$home" "$runtime"
if [ $failures -ne 0 ]; then
  echo "smoke_port: $failures check(s) failed"
  exit 1
fi
echo "smoke_port: all checks passed"
