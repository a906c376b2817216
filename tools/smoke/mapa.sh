#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps
# (OziExplorer MAP files over pictures of known colours, side by side) and
# checks on a screenshot that both pictures are drawn in the map view, each
# half of the first in its own colour. Builds nothing; skipped (exit 0)
# without xvfb-run and ImageMagick.
#
#   tools/smoke/mapa.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/mapa.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_mapa: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# a: 80 x 60 pixels, red left half, blue right half; b: all green, east of a.
convert -size 40x60 xc:'#ff0000' -size 40x60 xc:'#0000ff' +append "PNG24:$DIR/a.png"
convert -size 80x60 xc:'#00ff00' "PNG24:$DIR/b.png"
ozi() {  # name picture easting
  {
    printf 'OziExplorer Map Data File Version 2.2\r\n%s\r\n%s\r\n1 ,Map Code,\r\n' "$1" "$2"
    printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
    printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
    printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4600000,N\r\n' "$3"
    printf 'Point02,xy,   80,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4600000,N\r\n' $(($3 + 800))
    printf 'Point03,xy,    0,   60,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4599400,N\r\n' "$3"
    printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,80,60\r\n'
  } > "$DIR/$1.map"
}
ozi a a.png 430000
ozi b b.png 430800

home=$(mktemp -d /tmp/sxmXXXX)
cp -r "$ROOT/data/." "$home/"
# Screenshots at several moments: a loaded machine starts the program late.
# A runtime folder of its own: copies started side by side would otherwise
# hand their files to one another through the port socket and end.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  for t in 8 6 6 10; do
    sleep $t
    import -window root "'"$DIR"'/mapas_${SECONDS}.png"
  done
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/a.map" "$DIR/b.map"
status=$?
failures=0
[ $status -eq 0 ] || { echo "smoke_mapa: FAIL: status $status"; failures=$((failures + 1)); }
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))
rm -rf "$home"

# Pure red, blue and green pixels, and red lying west of blue and blue of green.
comprueba() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
p = d.split(maxsplit=4)
w, h, px = int(p[1]), int(p[2]), p[4]
cuenta = {"r": 0, "b": 0, "g": 0}
suma_x = {"r": 0, "b": 0, "g": 0}
for y in range(h):
    for x in range(w):
        i = (y * w + x) * 3
        k = {b"\xff\x00\x00": "r", b"\x00\x00\xff": "b", b"\x00\xff\x00": "g"}.get(bytes(px[i:i + 3]))
        if k:
            cuenta[k] += 1
            suma_x[k] += x
media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
ok = all(n > 2000 for n in cuenta.values()) and media["r"] < media["b"] < media["g"]
print(("ok" if ok else "bad"), cuenta, media)
PY
}
result="bad: no screenshot"
for shot in $(ls "$DIR"/mapas_*.png 2>/dev/null | sort -t_ -k2 -n); do
  result=$(comprueba "$shot")
  [ -n "$OUT" ] && mkdir -p "$OUT" && cp "$shot" "$OUT/mapas.png"
  case "$result" in ok*) break ;; esac
done
echo "smoke_mapa: $result"
case "$result" in ok*) ;; *) echo "smoke_mapa: FAIL: the maps are not drawn"; failures=$((failures + 1)) ;; esac
if [ $failures -ne 0 ]; then
  echo "smoke_mapa: $failures check(s) failed"
  exit 1
fi
echo "smoke_mapa: all checks passed"
