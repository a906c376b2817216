#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map (red west
# half, green east half), a flat SRTM tile under it (N41E002.hgt, 300 m) and
# a GPX document of two waypoints and a route across the map, opens the 3D
# view through the port interface's command request (I|112) and checks on
# screenshots that the route's ground profile is drawn in the route colour
# ([Colores] Rutas, blue) and that the waypoints' icons went into the view
# with their white name labels. Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/3d_rutas.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/3d_rutas.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_3d_rutas: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sx3rXXXX)
trap 'rm -rf "$DIR" "$home"' EXIT
shots=${OUT:-$DIR}
mkdir -p "$shots"
cp -r "$ROOT/data/." "$home/"

. "$ROOT/tools/smoke/mapa_3d.sh"
mapa_rojo_verde "$DIR"

# The flat tile, and the waypoints and route on the map in geographic degrees.
python3 - "$DIR/N41E002.hgt" <<'PY'
import struct, sys
n = 1201
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack(">h", 300) * (n * n))
PY
cat >"$DIR/ruta.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="41.53703" lon="2.18001"><name>Norte</name></wpt>
  <wpt lat="41.53622" lon="2.19201"><name>Este</name></wpt>
  <rte>
    <name>Travesia</name>
    <rtept lat="41.52977" lon="2.17291"><name>R1</name></rtept>
    <rtept lat="41.53887" lon="2.18478"><name>R2</name></rtept>
    <rtept lat="41.53265" lon="2.19685"><name>R3</name></rtept>
  </rte>
</gpx>
GPX

# The 3D view takes the area the view shows.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" "$2" "$3" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  # The tile made the view fit 1 degree: back to the map, 3 m a pixel.
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "O|2.184826,41.535264,3" || echo "port: centring refused" >>"'"$home"'/fallos.txt"
  sleep 2
  import -window root "'"$shots"'/rutas_2d.png"
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|112" || echo "port: command 112 refused" >>"'"$home"'/fallos.txt"
  for i in 1 2 3 4 5 6; do
    sleep 5
    if command -v xdotool >/dev/null; then
      # A loaded machine may draw the first frame slowly enough for the
      # slow-driver box.
      xdotool key Escape
      sleep 1
    fi
    import -window root "'"$shots"'/rutas3d_$i.png"
  done
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/N41E002.hgt" "$DIR/ruta.gpx" "$DIR/a.map"
status=$?

failures=0
fail() { echo "smoke_3d_rutas: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"
grep -E "OpenGL Error|Undefined critical" "$home/senderix.log" && fail "the 3D view reported an error"

# In the 3D window's picture (inside 110..550 x 130..520): the route's blue
# the labels' white and the map's red.
cuenta() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-crop", "440x390+110+130", "-depth", "8", "ppm:-"],
                   capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, h, p = int(partes[1]), int(partes[2]), partes[4]
azul = blanco = rojo = 0
for i in range(0, w * h * 3, 3):
    r, g, b = p[i], p[i + 1], p[i + 2]
    if b > 150 and r < b // 3 and g < b // 3:
        azul += 1
    elif r >= 250 and g >= 250 and b >= 250:
        blanco += 1
    elif r > 90 and g < r // 4 and b < r // 4:
        rojo += 1
print(azul, blanco, rojo)
PY
}
for i in 1 2 3 4 5 6; do
  [ -f "$shots/rutas3d_$i.png" ] || continue
  read -r azul blanco rojo < <(cuenta "$shots/rutas3d_$i.png")
  cp "$shots/rutas3d_$i.png" "$shots/rutas3d.png"
  # Once the map's textures are drawn (its red half shows).
  [ "${rojo:-0}" -gt 2000 ] && [ "${azul:-0}" -gt 150 ] && [ "${blanco:-0}" -gt 40 ] && break
done
echo "smoke_3d_rutas: the 3D view shows $azul route, $blanco label and $rojo map pixels"
[ "${rojo:-0}" -gt 2000 ] || fail "the map is not drawn in 3D"
[ "${azul:-0}" -gt 150 ] || fail "the route's ground profile is not drawn in 3D"
[ "${blanco:-0}" -gt 40 ] || fail "no waypoint is labelled in 3D"

if [ $failures -ne 0 ]; then
  echo "smoke_3d_rutas: $failures check(s) failed"
  exit 1
fi
echo "smoke_3d_rutas: all checks passed"
