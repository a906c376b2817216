#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track of uneven times and
# a segment break, and edits it as a user would: a click selects a point of
# the track and command 765 (through the port socket) saves it as it is (the
# original, as the program writes it); command 762 takes the track into
# editing, the Delete key deletes the selected point, 765 saves (the file
# must have lost a point), command 1901 undoes the deletion and 765 saves
# again: the file must then be the original, byte for byte (times, the break
# and every value of the point back). Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke_deshacer_track.sh path/to/senderix track.trk
set -uo pipefail

EXE=${1:?usage: tools/smoke_deshacer_track.sh path/to/senderix track.trk}
TRACK=${2:?usage: tools/smoke_deshacer_track.sh path/to/senderix track.trk}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

for h in xvfb-run import xdotool convert; do
  if ! command -v $h >/dev/null; then
    echo "smoke_deshacer_track: $h missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxdXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$home" "$runtime"' EXIT
cp -r "$ROOT/data/." "$home/"
cp "$TRACK" "$home/editado.trk"

# The black track pixel nearest to the map's middle.
cat >"$runtime/pix.py" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, a = int(partes[1]), partes[4]
mejor = None
for y in range(200, 560):
    for x in range(300, 700):
        i = (y * w + x) * 3
        if a[i] < 60 and a[i + 1] < 60 and a[i + 2] < 60:
            dist = abs(x - 500) + abs(y - 380)
            if mejor is None or dist < mejor[0]:
                mejor = (dist, x, y)
print("%d %d" % (mejor[1], mejor[2]) if mejor else "0 0")
PY

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  r="'"$runtime"'"; h="'"$home"'"; fallos="$h/fallos.txt"
  puerto() { python3 "'"$ROOT"'/tools/smoke_port.py" "$1" >/dev/null || echo "port: $1 refused" >>"$fallos"; }
  "$0" "$1" >/dev/null 2>"$h/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "$r/antes.png"
  read x y < <(python3 "$r/pix.py" "$r/antes.png")
  echo "$x $y" >"$r/track.txt"
  xdotool mousemove $x $y click 1
  sleep 1.5
  # The track as the program writes it, before any edit.
  puerto "I|765"
  sleep 1.5
  cp "$h/editado.trk" "$r/original.trk"
  puerto "I|762"
  sleep 1.5
  xdotool key Delete
  sleep 1.5
  puerto "I|765"
  sleep 1.5
  cp "$h/editado.trk" "$r/borrado.trk"
  puerto "I|1901"
  sleep 1.5
  puerto "I|765"
  sleep 1.5
  kill -TERM $pid
  wait $pid' "$EXE" "$home/editado.trk"
status=$?

failures=0
fail() { echo "smoke_deshacer_track: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"
read tx ty <"$runtime/track.txt"
[ "$tx" -gt 0 ] || fail "no track drawn near the middle of the map"
puntos() { grep -c '^T ' "$1" 2>/dev/null || echo 0; }
antes=$(puntos "$TRACK")
[ "$(puntos "$runtime/original.trk")" -eq "$antes" ] || fail "the first save did not keep the $antes points"
borrado=$(puntos "$runtime/borrado.trk" 2>/dev/null || echo 0)
echo "smoke_deshacer_track: $antes points, $borrado saved after the deletion"
[ "$borrado" -eq $((antes - 1)) ] || fail "the deletion did not reach the saved file ($borrado points)"
if cmp -s "$runtime/original.trk" "$home/editado.trk"; then
  echo "smoke_deshacer_track: the file saved after the undo is the original"
else
  fail "the file saved after the undo differs from the original:"
  diff <(tr -d '\r' <"$runtime/original.trk") <(tr -d '\r' <"$home/editado.trk")
fi

if [ $failures -ne 0 ]; then
  echo "smoke_deshacer_track: $failures check(s) failed"
  exit 1
fi
echo "smoke_deshacer_track: all checks passed"
