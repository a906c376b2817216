#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps that
# overlap by half, then drives its map commands by id through the port socket
# as another program would: 335 blends the first map of the display order
# over the other (the pure colours of the overlap give way), 335 again draws
# it whole once more, and 302 closes every map (no map colour is left). Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/elementos.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/elementos.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_elementos: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sxeXXXX)
chmod 700 "$home"
trap 'rm -rf "$DIR" "$home"' EXIT

# a: red left half, blue right half; b: all green, over a's blue half and east of it.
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
ozi b b.png 430400
cp -r "$ROOT/data/." "$home/"

# The port's request line ("letter|data"); the program answers "A|" when it took it.
# The program may start late on a loaded machine: the maps must show first.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" "$2" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep 12
  import -window root "'"$DIR"'/antes.png"
  for paso in 335:mezcla 335:entera 302:cerrados; do
    python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|${paso%%:*}" || echo "port: command ${paso%%:*} refused" >>"'"$home"'/fallos.txt"
    sleep 3
    import -window root "'"$DIR"'/${paso##*:}.png"
  done
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/a.map" "$DIR/b.map"
status=$?

failures=0
fail() { echo "smoke_elementos: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# The pixels of pure red, blue and green.
colores() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
p = d.split(maxsplit=4)
w, h, px = int(p[1]), int(p[2]), p[4]
n = {b"\xff\x00\x00": 0, b"\x00\x00\xff": 0, b"\x00\xff\x00": 0}
for i in range(0, w * h * 3, 3):
    k = bytes(px[i:i + 3])
    if k in n:
        n[k] += 1
print(n[b"\xff\x00\x00"] + n[b"\x00\x00\xff"], n[b"\x00\xff\x00"])
PY
}
for f in antes mezcla entera cerrados; do
  [ -n "$OUT" ] && mkdir -p "$OUT" && cp "$DIR/$f.png" "$OUT/" 2>/dev/null
  [ -s "$DIR/$f.png" ] || fail "no screenshot $f"
done
if [ $failures -eq 0 ]; then
  read -r a_antes b_antes <<<"$(colores "$DIR/antes.png")"
  read -r a_mezcla b_mezcla <<<"$(colores "$DIR/mezcla.png")"
  read -r a_entera b_entera <<<"$(colores "$DIR/entera.png")"
  read -r a_cerrados b_cerrados <<<"$(colores "$DIR/cerrados.png")"
  echo "smoke_elementos: map pixels (a b): before $a_antes $b_antes, blended $a_mezcla $b_mezcla," \
       "whole $a_entera $b_entera, closed $a_cerrados $b_cerrados"
  [ "$a_antes" -gt 2000 ] && [ "$b_antes" -gt 2000 ] || fail "the maps are not drawn"
  # The overlap (a quarter of the map pixels) lost its pure colours to the blend.
  antes=$((a_antes + b_antes)) mezcla=$((a_mezcla + b_mezcla)) entera=$((a_entera + b_entera))
  [ $mezcla -lt $((antes * 9 / 10)) ] && [ $mezcla -gt $((antes / 2)) ] || fail "command 335 did not blend one map"
  [ $entera -gt $((antes * 95 / 100)) ] || fail "command 335 again did not draw the map whole"
  [ "$a_cerrados" -lt 100 ] && [ "$b_cerrados" -lt 100 ] || fail "command 302 left maps drawn"
fi
if [ $failures -ne 0 ]; then
  echo "smoke_elementos: $failures check(s) failed"
  exit 1
fi
echo "smoke_elementos: all checks passed"
