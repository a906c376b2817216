#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map and the
# magnifier and the overview switched on in its settings, moves the mouse over
# the map and checks the two windows on their own screenshots: the magnifier
# shows the map enlarged (the picture's green disc round the pointer), the
# overview the whole map in miniature with the red view rectangle. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/herramientas.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/herramientas.sh path/to/senderix [out_dir]}
OUT=${2:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v import >/dev/null ||
  ! command -v convert >/dev/null; then
  echo "smoke_herramientas: xvfb-run, xdotool or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sxhXXXX)
trap 'rm -rf "$DIR" "$home"' EXIT
cp -r "$ROOT/data/." "$home/"
chmod 700 "$home"

# An 800 x 600 picture over 8 x 6 km of UTM zone 31: a yellow-to-blue
# gradient, a green disc in the middle.
convert -size 800x600 gradient:'#ffcc66-#3366cc' -fill '#22aa22' -draw 'circle 400,300 400,150' "PNG24:$DIR/mapa.png"
{
  printf 'OziExplorer Map Data File Version 2.2\r\nPrueba\r\nmapa.png\r\n1 ,Map Code,\r\n'
  printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
  printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
  printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4600000,N\r\n'
  printf 'Point02,xy,  800,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     438000,    4600000,N\r\n'
  printf 'Point03,xy,    0,  600,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4594000,N\r\n'
  printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,800,600\r\n'
} > "$DIR/mapa.map"
printf '[Vistas]\r\nVer_Mapa_Miniatura=1\r\nVer_Vista_Lupa=1\r\nPos_X_Lupa=1050\r\nPos_Y_Lupa=40\r\n' > "$home/gps.ini"
printf 'Pos_X_Mapa_Miniatura=700\r\nPos_Y_Mapa_Miniatura=420\r\n' >> "$home/gps.ini"

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  for i in $(seq 1 40); do
    sleep 1
    xdotool search --name "^(Overview|Vista general)$" >/dev/null 2>&1 && xdotool search --name "^Magnifier$" >/dev/null 2>&1 && break
  done
  sleep 3
  # The pointer over the middle of the map, then the windows on their own.
  xdotool mousemove 400 300; sleep 0.5; xdotool mousemove 523 410; sleep 0.5
  # Two wheel steps in: the view becomes a part of the map.
  xdotool click 4; sleep 1; xdotool click 4; sleep 1; xdotool mousemove 520 400; sleep 2
  import -window root "'"$DIR"'/pantalla.png"
  lupa=$(xdotool search --name "^Magnifier$" | head -1)
  total=$(xdotool search --name "^(Overview|Vista general)$" | head -1)
  [ -n "$lupa" ] && import -window "$lupa" "'"$DIR"'/lupa.png"
  [ -n "$total" ] && import -window "$total" "'"$DIR"'/total.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/mapa.map"
status=$?
failures=0
[ $status -eq 0 ] || { echo "smoke_herramientas: FAIL: status $status"; failures=$((failures + 1)); }
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))

# Pixels of a colour (within 40 in every channel) in a picture.
cuenta() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, h = int(partes[1]), int(partes[2])
p = partes[4][: w * h * 3]
c = [int(sys.argv[i]) for i in (2, 3, 4)]
print(sum(1 for i in range(0, len(p), 3) if all(abs(p[i + k] - c[k]) <= 40 for k in range(3))))
PY
}
for f in lupa total; do
  [ -f "$DIR/$f.png" ] || { echo "smoke_herramientas: FAIL: no $f window"; failures=$((failures + 1)); }
done
if [ -f "$DIR/lupa.png" ]; then
  n=$(cuenta "$DIR/lupa.png" 34 170 34)
  echo "smoke_herramientas: magnifier: $n green pixels"
  [ "$n" -gt 10000 ] || { echo "smoke_herramientas: FAIL: the magnifier shows no enlarged map"; failures=$((failures + 1)); }
fi
if [ -f "$DIR/total.png" ]; then
  v=$(cuenta "$DIR/total.png" 34 170 34)
  r=$(cuenta "$DIR/total.png" 255 0 0)
  echo "smoke_herramientas: overview: $v green pixels, $r red pixels"
  [ "$v" -gt 500 ] || { echo "smoke_herramientas: FAIL: the overview shows no map"; failures=$((failures + 1)); }
  [ "$r" -gt 100 ] || { echo "smoke_herramientas: FAIL: the overview shows no view rectangle"; failures=$((failures + 1)); }
fi
[ -n "$OUT" ] && mkdir -p "$OUT" && cp "$DIR"/*.png "$OUT"/
if [ $failures -ne 0 ]; then
  echo "smoke_herramientas: $failures check(s) failed"
  exit 1
fi
echo "smoke_herramientas: all checks passed"
