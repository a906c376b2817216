#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track file and works its
# main menu from the keyboard: Alt+V opens the View menu (it must show below
# the menu bar) and Return runs its first entry, Zoom in (the map must
# change). Builds nothing; skipped (exit 0) without xvfb-run, ImageMagick's
# import or xdotool.
#
#   tools/smoke/menus.sh path/to/senderix track-file [out_dir]
#
# The screenshots stay in out_dir when one is given.
set -uo pipefail

EXE=${1:?usage: tools/smoke/menus.sh path/to/senderix track-file [out_dir]}
TRACK=${2:?usage: tools/smoke/menus.sh path/to/senderix track-file [out_dir]}
OUT=${3:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-9}

for t in xvfb-run import xdotool; do
  if ! command -v $t >/dev/null; then
    echo "smoke_menus: $t missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxmXXXX)
trap 'rm -rf "$home"' EXIT
cp -r "$ROOT/data/." "$home/"
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  xdotool mousemove 500 400
  # No window manager gives the window the keyboard: it is given here.
  xdotool search --onlyvisible --class senderix windowfocus --sync 2>/dev/null ||
    xdotool search --onlyvisible --name . windowfocus --sync
  import -window root "'"$home"'/a.png"
  xdotool key alt+v
  sleep 1
  import -window root "'"$home"'/b.png"
  xdotool key Return
  sleep 2
  import -window root "'"$home"'/c.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$TRACK"
status=$?
failures=0
[ $status -eq 0 ] || { echo "smoke_menus: FAIL: status $status"; failures=$((failures + 1)); }
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))
[ -n "$OUT" ] && mkdir -p "$OUT" && cp "$home"/a.png "$home"/b.png "$home"/c.png "$OUT/" 2>/dev/null

# Pixels that differ by more than 80 in a channel between two shots, inside a
# rectangle (x0 y0 x1 y1).
differ() {
  python3 - "$1" "$2" "$3" "$4" "$5" "$6" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    w, h = int(partes[1]), int(partes[2])
    return w, h, partes[4][: w * h * 3]
w, h, a = pixels(sys.argv[1])
_, _, b = pixels(sys.argv[2])
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
n = 0
for y in range(y0, min(y1, h)):
    for x in range(x0, min(x1, w)):
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}
if [ $failures -eq 0 ]; then
  # The menu drops below the bar, at the left of the window.
  abierto=$(differ "$home/a.png" "$home/b.png" 0 25 400 400)
  [ "$abierto" -ge 500 ] || { echo "smoke_menus: FAIL: Alt+V showed no menu ($abierto pixels changed)"; failures=$((failures + 1)); }
  # The map zoomed in: the track's line moved, away from the closed menu.
  zoom=$(differ "$home/a.png" "$home/c.png" 450 150 1000 650)
  [ "$zoom" -ge 50 ] || { echo "smoke_menus: FAIL: Zoom in from the menu changed nothing ($zoom pixels)"; failures=$((failures + 1)); }
fi
if [ $failures -ne 0 ]; then
  echo "smoke_menus: $failures failure(s)"
  exit 1
fi
echo "smoke_menus: menu opened ($abierto pixels) and Zoom in ran ($zoom pixels)"
