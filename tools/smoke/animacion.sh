#!/usr/bin/env bash
# Starts the real program on a virtual screen with two flights and replays
# them through the port socket: play (command 706) shows an icon per flight
# and moves them, pause (707) holds them, stop (708) takes them off the map.
# Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke/animacion.sh path/to/senderix [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke/animacion.sh path/to/senderix [-- out_dir]}
OUT=""
[ "${2:-}" = "--" ] && OUT=${3:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_animacion: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxaXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"
cp -r "$ROOT/data/." "$home/"

# Two ten-minute flights from one take-off, one a point a second: Ana flies
# north-east, Bea east; 3 km in all.
python3 - "$runtime" <<'PY'
import sys, os
def igc(nombre, piloto, dlat, dlon):
    lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140723", "HFPLTPILOTINCHARGE:" + piloto,
              "HFDTMGPSDATUM:WGS-1984"]
    for i in range(600):
        s = 12 * 3600 + i
        lat = 46.5 + dlat * i  # degrees
        lon = 8.0 + dlon * i
        def dm(v, ancho):
            g = int(v)
            m = (v - g) * 60
            return "%0*d%05d" % (ancho, g, int(round(m * 1000)))
        lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                      1500 + i, 1500 + i))
    with open(os.path.join(sys.argv[1], nombre), "w") as f:
        f.write("\r\n".join(lineas) + "\r\n")
igc("ana.igc", "Ana", 0.00003, 0.00004)
igc("bea.igc", "Bea", 0.0, 0.00007)
PY

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$1" "$2" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  shot() { import -window root "'"$dir"'/$1.png"; }
  port() { python3 "'"$ROOT"'/tools/smoke/port_request.py" "$1" || echo "port: $1 refused" >>"'"$home"'/fallos.txt"; }
  shot antes
  port "I|706"
  sleep 2
  shot juega1
  sleep 2
  shot juega2
  port "I|707"
  sleep 1
  shot pausa1
  sleep 2
  shot pausa2
  port "I|708"
  sleep 2
  shot parado
  kill -TERM $pid
  wait $pid' "$EXE" "$runtime/ana.igc" "$runtime/bea.igc"
status=$?

failures=0
fail() { echo "smoke_animacion: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"

# Pixels that differ by more than 80 in a channel, outside the status bar.
differ() {
  python3 - "$1" "$2" <<'PY'
import subprocess, sys
def pixels(f):
    d = subprocess.run(["convert", f, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    partes = d.split(maxsplit=4)
    return int(partes[1]), int(partes[2]), partes[4]
w, h, a = pixels(sys.argv[1])
_, _, b = pixels(sys.argv[2])
n = 0
for y in range(h - 40):
    for x in range(w):
        i = (y * w + x) * 3
        if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > 80:
            n += 1
print(n)
PY
}
n=$(differ "$dir/antes.png" "$dir/juega1.png")
echo "smoke_animacion: play drew $n pixels"
[ "$n" -gt 300 ] || fail "no icons after play"
n=$(differ "$dir/juega1.png" "$dir/juega2.png")
echo "smoke_animacion: the icons moved $n pixels"
[ "$n" -gt 300 ] || fail "the icons do not move"
n=$(differ "$dir/pausa1.png" "$dir/pausa2.png")
echo "smoke_animacion: paused, $n pixels changed"
[ "$n" -lt 50 ] || fail "the icons move while paused"
n=$(differ "$dir/antes.png" "$dir/parado.png")
echo "smoke_animacion: after stop, $n pixels differ from the start"
[ "$n" -lt 50 ] || fail "icons left after stop"

[ -z "$OUT" ] && rm -rf "$dir"
rm -rf "$home" "$runtime"
[ $failures -eq 0 ] && echo "smoke_animacion: ok"
exit $failures
