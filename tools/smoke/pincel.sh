#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge),
# turns the DEM brush on through the port socket (command 138), answers its
# altitude question with 0 m, drags the brush across the middle of the view
# and checks on screenshots that sea-level blue appears there, then undoes the
# stroke (command 1901) and checks that the blue has gone again. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/pincel.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/pincel.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
for t in xvfb-run import convert xdotool; do
  command -v $t >/dev/null || { echo "smoke_pincel: $t missing, skipped"; exit 0; }
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sxpXXXX)
chmod 700 "$home"
trap 'rm -rf "$DIR" "$home"' EXIT

python3 - "$DIR/N41E002.hgt" <<'PY'
import struct, sys
n = 1201
fila = b"".join(struct.pack(">h", c * 2500 // (n - 1)) for c in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(fila * n)
PY
cp -r "$ROOT/data/." "$home/"

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep 14
  import -window root "'"$DIR"'/antes.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|138" || echo "port: 138 refused" >>"'"$home"'/fallos.txt"
  sleep 3
  import -window root "'"$DIR"'/pregunta.png"
  # No window manager gives the question the focus: a click in its text field does.
  xdotool mousemove 500 338 click 1
  xdotool key ctrl+a
  xdotool type --delay 60 "0"
  xdotool key Return
  sleep 2
  # The map view fills the middle of the main window.
  xdotool mousemove 600 450 mousedown 1
  for x in 610 620 630 640 650 660 670 680; do xdotool mousemove $x 450; sleep 0.2; done
  xdotool mouseup 1
  sleep 3
  import -window root "'"$DIR"'/pincel.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|1901" || echo "port: 1901 refused" >>"'"$home"'/fallos.txt"
  sleep 3
  import -window root "'"$DIR"'/deshecho.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/N41E002.hgt"
status=$?

failures=0
fail() { echo "smoke_pincel: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"
[ -n "$OUT" ] && mkdir -p "$OUT" && cp "$DIR"/*.png "$home/stderr.txt" "$OUT/"

# Sea-blue pixels (0 m) in the band the brush crossed.
azules() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-crop", "140x40+575+430", "+repage", "-depth", "8", "ppm:-"],
                   capture_output=True, check=True).stdout
p = d.split(maxsplit=4)
w, h, px = int(p[1]), int(p[2]), p[4]
n = 0
for i in range(0, w * h * 3, 3):
    r, g, b = px[i], px[i + 1], px[i + 2]
    if b > 100 and b > r + 60 and b > g + 60:
        n += 1
print(n)
PY
}
a=$(azules "$DIR/antes.png"); p=$(azules "$DIR/pincel.png"); d=$(azules "$DIR/deshecho.png")
echo "smoke_pincel: sea-blue pixels before $a, after the stroke $p, after undo $d"
[ "$p" -gt $((a + 1000)) ] || fail "the stroke did not paint sea level into the relief"
[ "$d" -lt $((a + 200)) ] || fail "the undo did not take the stroke back"
if [ $failures -ne 0 ]; then
  echo "smoke_pincel: $failures check(s) failed"
  exit 1
fi
echo "smoke_pincel: all checks passed"
