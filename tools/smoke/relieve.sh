#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge)
# and checks on a screenshot that the tile is drawn as a relief map in
# hypsometric colours: green lowlands in the west, brown highlands in the
# east. Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/relieve.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/relieve.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-}
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_relieve: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# 1201 x 1201 big-endian samples, each column one height.
python3 - "$DIR/N41E002.hgt" <<'PY'
import struct, sys
n = 1201
fila = b"".join(struct.pack(">h", c * 2500 // (n - 1)) for c in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(fila * n)
PY

home=$(mktemp -d /tmp/sxrXXXX)
cp -r "$ROOT/data/." "$home/"
# Screenshots at several moments: a loaded machine starts the program late.
# A runtime folder of its own, so copies started side by side stay apart.
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  for t in 8 6 6 10; do
    sleep $t
    import -window root "'"$DIR"'/relieve_${SECONDS}.png"
  done
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/N41E002.hgt"
status=$?
failures=0
[ $status -eq 0 ] || { echo "smoke_relieve: FAIL: status $status"; failures=$((failures + 1)); }
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))
rm -rf "$home"

# Lowland green (green well above red and blue) and highland brown (red above
# green above blue, dark), the green lying west of the brown.
comprueba() {
  python3 - "$1" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
p = d.split(maxsplit=4)
w, h, px = int(p[1]), int(p[2]), p[4]
cuenta = {"verde": 0, "marron": 0}
suma_x = {"verde": 0, "marron": 0}
for y in range(0, h, 2):
    for x in range(0, w, 2):
        i = (y * w + x) * 3
        r, g, b = px[i], px[i + 1], px[i + 2]
        k = None
        if g > 100 and g > r + 60 and g > b + 60:
            k = "verde"
        elif r > g + 20 and g > b + 20 and r < 160:
            k = "marron"
        if k:
            cuenta[k] += 1
            suma_x[k] += x
media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
ok = all(n > 1000 for n in cuenta.values()) and media["verde"] < media["marron"]
print(("ok" if ok else "bad"), cuenta, media)
PY
}
result="bad: no screenshot"
for shot in $(ls "$DIR"/relieve_*.png 2>/dev/null | sort -t_ -k2 -n); do
  result=$(comprueba "$shot")
  [ -n "$OUT" ] && mkdir -p "$OUT" && cp "$shot" "$OUT/relieve.png"
  case "$result" in ok*) break ;; esac
done
echo "smoke_relieve: $result"
case "$result" in ok*) ;; *) echo "smoke_relieve: FAIL: the relief is not drawn in its colours"; failures=$((failures + 1)) ;; esac
if [ $failures -ne 0 ]; then
  echo "smoke_relieve: $failures check(s) failed"
  exit 1
fi
echo "smoke_relieve: all checks passed"
