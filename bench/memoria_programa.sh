#!/usr/bin/env bash
# The program's memory with a big track shown: starts the real program with a
# GPX track of n points on its command line (written here in the style of a
# device's track log, as bench_gpx writes it: 101 MB for a million points),
# waits until the file is opened and the program has come to rest (no
# processor time used for a second and a half, the splash's five seconds
# over), and reads the process's peak resident size (VmHWM) and what it holds
# at rest (VmRSS). Offscreen unless DISPLAY is set (xvfb-run -a runs it on a
# virtual screen). A fresh program folder with the shipped data each run.
#
#   bench/memoria_programa.sh path/to/senderix [points...]   (default: 100000 1000000)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 path/to/senderix [points...]" >&2; exit 2; }
EXE=$(realpath "$1")
shift
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
PUNTOS=("$@")
[ ${#PUNTOS[@]} -gt 0 ] || PUNTOS=(100000 1000000)
TMP=$(mktemp -d "${TMPDIR:-/tmp}/senderix-memoria-XXXXXX")
PID=
fin() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$TMP"
}
trap fin EXIT
if [ -z "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

gpx() {  # file points
  python3 - "$1" "$2" <<'PY'
import random, sys
f, n = sys.argv[1], int(sys.argv[2])
r = random.Random(12345)
lon, lat, alt = 2.17, 41.38, 500.0
with open(f, "w") as o:
    o.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="logger" '
            'xmlns="http://www.topografix.com/GPX/1/1">\n <trk>\n  <name>Long day</name>\n  <trkseg>\n')
    for t in range(n):
        lon += r.gauss(0, 5e-5); lat += r.gauss(0, 5e-5); alt += r.gauss(0, 1.0)
        o.write('   <trkpt lat="%.7f" lon="%.7f">\n    <ele>%.1f</ele>\n'
                '    <time>2021-06-%02dT%02d:%02d:%02dZ</time>\n   </trkpt>\n'
                % (lat, lon, alt, 1 + t // 86400, t // 3600 % 24, t // 60 % 60, t % 60))
    o.write("  </trkseg>\n </trk>\n</gpx>\n")
PY
}

# Processor ticks used so far by the process (user and system).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo -1; }
kib() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }

for n in "${PUNTOS[@]}"; do
  f=$TMP/track_$n.gpx
  gpx "$f" "$n"
  casa=$TMP/h$n
  mkdir -p "$casa" "$TMP/r$n"
  chmod 700 "$TMP/r$n"
  cp -r "$RAIZ/data/." "$casa/"
  printf '[Windows]\r\nPreguntar_Idiomas_Inicio=0\r\n' >>"$casa/gps.ini"
  t0=$(date +%s.%N)
  SENDERIX_HOME=$casa XDG_RUNTIME_DIR=$TMP/r$n "$EXE" "$f" >/dev/null 2>"$TMP/r$n/stderr.txt" &
  PID=$!
  abierto=0
  for ((i = 0; i < 1200; i++)); do
    grep -aq "Open $f" "$casa/senderix.log" 2>/dev/null && { abierto=1; break; }
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  [ $abierto = 1 ] || { echo "$n points: the program did not open the file" >&2; cat "$TMP/r$n/stderr.txt" >&2; exit 1; }
  quietas=0 antes=$(ticks "$PID")
  for ((i = 0; i < 1200 && quietas < 3; i++)); do
    sleep 0.5
    ahora=$(ticks "$PID")
    [ "$ahora" = -1 ] && { echo "$n points: the program ended" >&2; exit 1; }
    if [ "$ahora" = "$antes" ] && awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { exit !(b - a >= 6) }'; then
      quietas=$((quietas + 1))
    else
      quietas=0
    fi
    antes=$ahora
  done
  t1=$(date +%s.%N)
  pico=$(kib "$PID" VmHWM)
  reposo=$(kib "$PID" VmRSS)
  kill "$PID"
  wait "$PID" 2>/dev/null || true
  PID=
  awk -v n="$n" -v p="$pico" -v r="$reposo" -v a="$t0" -v b="$t1" -v m="$(stat -c %s "$f")" 'BEGIN {
    printf "%d points (%.0f MB): peak %.1f MiB, %.1f MiB at rest, at rest %.1f s after the start\n",
           n, m / 1e6, p / 1024, r / 1024, b - a - 1.5 }'
done
