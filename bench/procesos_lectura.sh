#!/usr/bin/env bash
# Whole processes that read one GPS file, ours beside GPSBabel's, in
# alternating pairs: bench/hijo_lectura (the benchmarks' reading child: the
# datums of a program folder, the formats, the file opened as a track with its
# recalculation) against `gpsbabel -i igc -f` / `gpsbabel -i gpx -f ... -o gpx
# -F /dev/null` on the same file. Per file: the median pair's wall times and
# their ratio, and the peak resident size of each (GNU time's %M). The files are
# written here: an IGC of 10 fixes (what remains is the process's start), one
# of 60,000 (a long flight) and a GPX of 1,000,000 points (101 MB, as bench_gpx
# writes it). The same rows, from the benchmarks: bench_track_files
# BM_Arranque_IGC_10_Frente_GPSBabel and BM_Proceso_IGC_60k_Frente_GPSBabel,
# bench_gpx BM_Proceso_GPX_1M_Frente_GPSBabel.
#
#   bench/procesos_lectura.sh build/release/bench/hijo_lectura [pairs, default 5]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 path/to/hijo_lectura [pairs]" >&2; exit 2; }
HIJO=$(realpath "$1")
PARES=${2:-5}
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }
TMP=$(mktemp -d "${TMPDIR:-/tmp}/senderix-procesos-XXXXXX")
trap 'rm -rf "$TMP"' EXIT

python3 - "$TMP" <<'PY'
import random, sys
d = sys.argv[1]
def igc(nombre, n):
    r = random.Random(12345)
    lat, lon, alt = 41.38, 2.17, 500.0
    with open(d + "/" + nombre, "w", newline="") as o:
        o.write("AXXXABC\r\nHFDTE010621\r\n")
        for t in range(n):
            lat += r.gauss(0, 5e-5); lon += r.gauss(0, 5e-5); alt += r.gauss(0, 1.0)
            la, lo = abs(lat) * 60000, abs(lon) * 60000
            o.write("B%02d%02d%02d%02d%05d%s%03d%05d%sA%05d%05d\r\n" % (
                t // 3600, t // 60 % 60, t % 60, int(la) // 60000, int(la) % 60000, "N" if lat >= 0 else "S",
                int(lo) // 60000, int(lo) % 60000, "E" if lon >= 0 else "W", int(alt) - 12, int(alt)))
igc("diez.igc", 10)
igc("vuelo.igc", 60000)
r = random.Random(12345)
lon, lat, alt = 2.17, 41.38, 500.0
with open(d + "/grande.gpx", "w") as o:
    o.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="logger" '
            'xmlns="http://www.topografix.com/GPX/1/1">\n <trk>\n  <name>Long day</name>\n  <trkseg>\n')
    for t in range(1000000):
        lon += r.gauss(0, 5e-5); lat += r.gauss(0, 5e-5); alt += r.gauss(0, 1.0)
        o.write('   <trkpt lat="%.7f" lon="%.7f">\n    <ele>%.1f</ele>\n'
                '    <time>2021-06-%02dT%02d:%02d:%02dZ</time>\n   </trkpt>\n'
                % (lat, lon, alt, 1 + t // 86400, t // 3600 % 24, t // 60 % 60, t % 60))
    o.write("  </trkseg>\n </trk>\n</gpx>\n")
PY

# One run: "seconds KiB" of the command, or nothing when it failed.
mide() { /usr/bin/time -f "%e %M" -o "$TMP/t" "$@" >/dev/null 2>&1 && cat "$TMP/t"; }

fila() {  # name points our-file gpsbabel-arguments...
  local nombre=$1 n=$2 f=$3
  shift 3
  : >"$TMP/pares"
  for ((i = 0; i < PARES; i++)); do
    local a b
    a=$(mide "$HIJO" "$RAIZ/data" "$f" "$n") || { echo "$nombre: our read failed" >&2; return 1; }
    b=$(mide gpsbabel "$@") || { echo "$nombre: gpsbabel failed" >&2; return 1; }
    echo "$a $b" >>"$TMP/pares"
  done
  sort -n -k5 <(awk '{print $0, $1 / $3}' "$TMP/pares") | awk -v nombre="$nombre" -v n="$PARES" '
    { s[NR] = $1; g[NR] = $3; r[NR] = $5; if ($2 > pm) pm = $2; if ($4 > gm) gm = $4 }
    END { m = int((n + 1) / 2)
          printf "%s: ours %.3f s, %.1f MiB; gpsbabel %.3f s, %.1f MiB; ratio %.2f time, %.2f memory (median pair of %d)\n",
                 nombre, s[m], pm / 1024, g[m], gm / 1024, r[m], pm / gm, n }'
}

fila "IGC of 10 fixes" 10 "$TMP/diez.igc" -i igc -f "$TMP/diez.igc"
fila "IGC of 60,000 fixes" 60000 "$TMP/vuelo.igc" -i igc -f "$TMP/vuelo.igc"
fila "GPX of 1,000,000 points" 1000000 "$TMP/grande.gpx" -i gpx -f "$TMP/grande.gpx" -o gpx -F /dev/null
