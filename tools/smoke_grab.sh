#!/usr/bin/env bash
# Starts the real program on a virtual screen with one track file, takes a
# screenshot of the screen and checks that the track is drawn: the map view
# starts white and grey, so coloured pixels can only be the track's. Builds
# nothing; skipped (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke_grab.sh path/to/senderix file... [-- out_dir]
#
# Each file gets its own start in a fresh program folder; the screenshots
# stay in out_dir when one is given.
set -uo pipefail

EXE=${1:?usage: tools/smoke_grab.sh path/to/senderix file... [-- out_dir]}
shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FILES=()
OUT=""
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then OUT=${2:-}; break; fi
  FILES+=("$1")
  shift
done
ESPERA_S=${SMOKE_GRAB_SECONDS:-6}

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_grab: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Pixels whose channels differ by more than 80: saturated colour.
coloured() {
  convert "$1" -depth 8 ppm:- | python3 -c '
import sys
d = sys.stdin.buffer.read()
# P6 header: magic, width, height, maximum, each followed by white space
partes = d.split(maxsplit=4)
w, h = int(partes[1]), int(partes[2])
px = partes[4][: w * h * 3]
n = 0
for i in range(0, len(px), 3):
    r, g, b = px[i], px[i + 1], px[i + 2]
    if max(r, g, b) - min(r, g, b) > 80:
        n += 1
print(n)'
}

failures=0
shoot() {
  local name=$1 shot=$2
  shift 2
  local home
  home=$(mktemp -d /tmp/sxgXXXX)
  cp -r "$ROOT/data/." "$home/"
  SENDERIX_HOME=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
    pid=$!
    sleep '"$ESPERA_S"'
    import -window root "'"$shot"'"
    kill -TERM $pid
    wait $pid' "$EXE" "$@"
  local status=$?
  [ $status -eq 0 ] || { echo "smoke_grab: FAIL: $name: status $status"; failures=$((failures + 1)); }
  grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))
  rm -rf "$home"
}

dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
shoot "no file" "$dir/empty.png"
vacio=$(coloured "$dir/empty.png")
echo "smoke_grab: without a file $vacio coloured pixels"
for f in "${FILES[@]}"; do
  b=$(basename "$f")
  shoot "$b" "$dir/$b.png" "$f"
  n=$(coloured "$dir/$b.png")
  echo "smoke_grab: $b: $n coloured pixels"
  [ "$n" -gt $((vacio + 100)) ] || { echo "smoke_grab: FAIL: $b: no track drawn"; failures=$((failures + 1)); }
done
[ -n "$OUT" ] || rm -rf "$dir"
if [ $failures -ne 0 ]; then
  echo "smoke_grab: $failures check(s) failed"
  exit 1
fi
echo "smoke_grab: all checks passed"
