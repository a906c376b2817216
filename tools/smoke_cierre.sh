#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX track, changes the
# track by command through the port socket (2210: wind and IGC fields added,
# the track marked modified), asks the program to close (506, the same close
# path as the window's close button) and checks on screenshots that the save
# question appears and holds the program open; Return answers Yes: the
# program must end cleanly, the track file must have been rewritten and, with
# [Windows] Cargar_Ultimos_Objetos on, default.cjt must name the track. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick's import.
#
#   tools/smoke_cierre.sh path/to/senderix track.gpx [out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke_cierre.sh path/to/senderix track.gpx [out_dir]}
TRACK=${2:?usage: tools/smoke_cierre.sh path/to/senderix track.gpx [out_dir]}
OUT=${3:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-9}

for h in xvfb-run import xdotool; do
  if ! command -v $h >/dev/null; then
    echo "smoke_cierre: $h missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxcXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$home" "$runtime"' EXIT
cp -r "$ROOT/data/." "$home/"
cp "$TRACK" "$home/ruta.gpx"
cp "$TRACK" "$home/original.gpx"
# The last objects are written at exit; the plain close confirmation is off
# so that the save question is the only box.
printf '[Windows]\nCargar_Ultimos_Objetos=1\nMostrar_Aviso_Cerrar=0\n' >"$home/gps.ini"

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  h="'"$home"'"; fallos="$h/fallos.txt"
  "$0" "$h/ruta.gpx" >/dev/null 2>"$h/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|2210" >/dev/null || echo "port: command 2210 refused" >>"$fallos"
  sleep 1
  import -window root "$h/antes.png"
  python3 "'"$ROOT"'/tools/smoke_port.py" "I|506" >/dev/null || echo "port: command 506 refused" >>"$fallos"
  sleep 2
  import -window root "$h/pregunta.png"
  kill -0 $pid 2>/dev/null || echo "the program ended without asking" >>"$fallos"
  # No window manager gives the box the keyboard: it is given here.
  caja=$(xdotool search --onlyvisible --class senderix 2>/dev/null | tail -1)
  [ -n "$caja" ] && xdotool windowfocus --sync "$caja" 2>/dev/null
  xdotool key Return
  for i in $(seq 1 40); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 $pid 2>/dev/null; then
    import -window root "$h/despues.png"
    echo "still running after Yes" >>"$fallos"
    kill -TERM $pid
  fi
  wait $pid' "$EXE"
status=$?

failures=0
fail() { echo "smoke_cierre: FAIL: $*"; failures=$((failures + 1)); }
[ -n "$OUT" ] && mkdir -p "$OUT" && cp "$home"/*.png "$OUT/" 2>/dev/null
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# Pixels that differ by more than 80 in a channel inside a box (x0 y0 x1 y1).
differ() {
  python3 - "$@" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    w, h = int(partes[1]), int(partes[2])
    return w, h, partes[4][: w * h * 3]
w, h, a = pixels(sys.argv[1])
_, _, b = pixels(sys.argv[2])
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
n = 0
for y in range(y0, min(y1, h)):
    for x in range(x0, min(x1, w)):
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}

if [ -f "$home/antes.png" ] && [ -f "$home/pregunta.png" ]; then
  # The question box shows over the middle of the window.
  caja=$(differ "$home/antes.png" "$home/pregunta.png" 340 250 940 650)
  [ "$caja" -ge 2000 ] || fail "no save question on the screen ($caja pixels changed)"
else
  fail "no screenshots"
fi
cmp -s "$home/ruta.gpx" "$home/original.gpx" && fail "the track file was not saved"
if [ -f "$home/default.cjt" ]; then
  grep -q "ruta.gpx" "$home/default.cjt" || fail "default.cjt does not name the track"
else
  fail "no default.cjt written"
fi
[ $failures -eq 0 ] && echo "smoke_cierre: OK"
exit $((failures > 0))
