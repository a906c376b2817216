#!/usr/bin/env bash
# Starts the real program on a virtual screen with one track file, takes a
# screenshot of the screen and checks that the track is drawn: enough pixels
# differ from a start without a file. Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick's import.
#
#   tools/smoke/grab.sh path/to/senderix file... [-- out_dir]
#
# Each file gets its own start in a fresh program folder; the screenshots
# stay in out_dir when one is given.
set -uo pipefail

EXE=${1:?usage: tools/smoke/grab.sh path/to/senderix file... [-- out_dir]}
shift
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
FILES=()
OUT=""
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then OUT=${2:-}; break; fi
  FILES+=("$1")
  shift
done
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_grab: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Pixels that differ by more than 80 in a channel from the start without a file,
# outside the scale bar in the map's lower left corner (its text follows the scale).
drawn() {
  python3 - "$1" "$2" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    w, h = int(partes[1]), int(partes[2])
    return w, h, partes[4][: w * h * 3]
w, h, a = pixels(sys.argv[1])
w2, h2, b = pixels(sys.argv[2])
if (w, h) != (w2, h2):
    print(0)
    sys.exit()
n = 0
for y in range(h):
    for x in range(w):
        if x < 320 and 660 <= y <= 740:
            continue
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}

failures=0
shoot() {
  local name=$1 shot=$2
  shift 2
  local home
  home=$(mktemp -d /tmp/sxgXXXX)
  cp -r "$ROOT/data/." "$home/"
  # A runtime folder of its own: copies started side by side would otherwise
  # hand their files to one another through the port socket and end.
  SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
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
for f in "${FILES[@]}"; do
  b=$(basename "$f")
  shoot "$b" "$dir/$b.png" "$f"
  n=$(drawn "$dir/empty.png" "$dir/$b.png")
  echo "smoke_grab: $b: $n pixels drawn over the empty view"
  [ "$n" -gt 100 ] || { echo "smoke_grab: FAIL: $b: no track drawn"; failures=$((failures + 1)); }
done
[ -n "$OUT" ] || rm -rf "$dir"
if [ $failures -ne 0 ]; then
  echo "smoke_grab: $failures check(s) failed"
  exit 1
fi
echo "smoke_grab: all checks passed"
