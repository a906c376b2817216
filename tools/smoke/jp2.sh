#!/usr/bin/env bash
# Starts the real program on a virtual screen with two maps whose pictures
# are JPEG 2000 files (OziExplorer MAP files beside them, side by side): a
# small one read whole and a large one that stays in its viewer and is drawn
# zone by zone. Checks on a screenshot that both are drawn, each half of the
# first in its own colour. Builds nothing; skipped (exit 0) without
# xvfb-run, ImageMagick and OpenJPEG's opj_compress.
#
#   tools/smoke/jp2.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/jp2.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null ||
  ! command -v opj_compress >/dev/null; then
  echo "smoke_jp2: xvfb-run, ImageMagick or opj_compress missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# a: 80 x 60 pixels, red left half, blue right half; b: 2400 x 1800 pixels
# (a large image), all green, east of a. Both reversible.
convert -size 40x60 xc:'#ff0000' -size 40x60 xc:'#0000ff' +append "$DIR/a.ppm"
convert -size 2400x1800 xc:'#00ff00' "$DIR/b.ppm"
opj_compress -i "$DIR/a.ppm" -o "$DIR/a.jp2" >/dev/null
opj_compress -i "$DIR/b.ppm" -o "$DIR/b.jp2" -t 512,512 -n 5 >/dev/null
ozi() {  # name picture easting width height
  {
    printf 'OziExplorer Map Data File Version 2.2\r\n%s\r\n%s\r\n1 ,Map Code,\r\n' "$1" "$2"
    printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
    printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
    printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4600000,N\r\n' "$3"
    printf 'Point02,xy, %4d,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4600000,N\r\n' "$4" $(($3 + 800))
    printf 'Point03,xy,    0, %4d,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    4599400,N\r\n' "$5" "$3"
    printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,%d,%d\r\n' "$4" "$5"
  } > "$DIR/$1.map"
}
ozi a a.jp2 430000 80 60
ozi b b.jp2 430800 2400 1800

home=$(mktemp -d /tmp/sxjXXXX)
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
[ $status -eq 0 ] || { echo "smoke_jp2: FAIL: status $status"; failures=$((failures + 1)); }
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
echo "smoke_jp2: $result"
case "$result" in ok*) ;; *) echo "smoke_jp2: FAIL: the maps are not drawn"; failures=$((failures + 1)) ;; esac
if [ $failures -ne 0 ]; then
  echo "smoke_jp2: $failures check(s) failed"
  exit 1
fi
echo "smoke_jp2: all checks passed"
