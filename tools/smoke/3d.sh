#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map (red west
# half, green east half), opens the 3D view through the port interface's
# command request (I|112) as another program would, and checks on
# screenshots that the 3D frame shows the map draped over the ground: in its
# window the lit red and green of the map and the plain ground around it.
# With xdotool a right-button drag over the view must turn it (the picture
# changes). Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/3d.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/3d.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_3d: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sx3XXXX)
trap 'rm -rf "$DIR" "$home"' EXIT
shots=${OUT:-$DIR}
mkdir -p "$shots"
cp -r "$ROOT/data/." "$home/"

. "$ROOT/tools/smoke/mapa_3d.sh"
mapa_rojo_verde "$DIR"

# The 3D frame floats at 100,100 (500 x 460) when gps.ini has no place for it.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "'"$shots"'/antes.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|112" || echo "port: command 112 refused" >>"'"$home"'/fallos.txt"
  # A loaded machine draws the map textures late: several screenshots.
  for i in 1 2 3 4 5 6; do
    sleep 5
    import -window root "'"$shots"'/vista3d_$i.png"
  done
  if command -v xdotool >/dev/null; then
    # A loaded machine may have drawn the first frame slowly enough for the
    # slow-driver box: it goes first.
    xdotool key Escape
    sleep 1
    xdotool mousemove 300 300 mousedown 3 mousemove 340 305 sleep 0.3 mousemove 380 310 sleep 0.3 mouseup 3
    sleep 2
    import -window root "'"$shots"'/girada.png"
  fi
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/a.map"
status=$?

failures=0
fail() { echo "smoke_3d: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"
grep -E "OpenGL Error|Undefined critical" "$home/senderix.log" && fail "the 3D view reported an error"

# In the 3D window's picture (inside 110..550 x 130..520): the map's red and
# green, darker than the 2D map's by the lighting, and other ground.
cuenta() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-crop", "440x390+110+130", "-depth", "8", "ppm:-"],
                   capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, h, p = int(partes[1]), int(partes[2]), partes[4]
rojo = verde = otro = 0
for i in range(0, w * h * 3, 3):
    r, g, b = p[i], p[i + 1], p[i + 2]
    if r > 90 and g < r // 4 and b < r // 4 and r < 0xd0:
        rojo += 1
    elif g > 90 and r < g // 4 and b < g // 4 and g < 0xc0:
        verde += 1
    elif (r, g, b) not in ((0xd0, 0, 0), (0, 0xc0, 0)):
        otro += 1
print(rojo, verde, otro)
PY
}
# The first screenshot that shows the map, else the last.
for i in 1 2 3 4 5 6; do
  [ -f "$shots/vista3d_$i.png" ] || continue
  read -r rojo verde otro < <(cuenta "$shots/vista3d_$i.png")
  cp "$shots/vista3d_$i.png" "$shots/vista3d.png"
  [ "${rojo:-0}" -gt 2000 ] && [ "${verde:-0}" -gt 2000 ] && break
done
echo "smoke_3d: the 3D view shows $rojo red, $verde green and $otro other pixels"
[ "${rojo:-0}" -gt 2000 ] || fail "the red half of the map is not drawn in 3D"
[ "${verde:-0}" -gt 2000 ] || fail "the green half of the map is not drawn in 3D"
[ "${otro:-0}" -gt 2000 ] || fail "no ground or background around the map"

if [ -f "$shots/girada.png" ]; then
  n=$(python3 - "$shots/vista3d_6.png" "$shots/girada.png" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-crop", "440x390+110+130", "-depth", "8", "ppm:-"],
                       capture_output=True, check=True).stdout
    return d.split(maxsplit=4)[4]
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
print(sum(1 for i in range(0, min(len(a), len(b)), 3) if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 40))
PY
)
  echo "smoke_3d: the right-button drag changed $n pixels"
  [ "$n" -gt 2000 ] || fail "the right-button drag did not turn the view"
fi

if [ $failures -ne 0 ]; then
  echo "smoke_3d: $failures check(s) failed"
  exit 1
fi
echo "smoke_3d: all checks passed"
