#!/usr/bin/env bash
# Starts the real program offscreen with a map folder in its settings and
# checks that the start-up map index update writes "indexmap.dat" (version 7,
# one entry per map of the folder, its sub-folders included) without freezing
# the program, which still ends cleanly on SIGTERM. A second start finds the
# index up to date and leaves it as it was. Builds nothing.
#
#   tools/smoke/indice.sh path/to/senderix
set -uo pipefail

EXE=${1:?usage: tools/smoke/indice.sh path/to/senderix}
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

failures=0
fail() { echo "smoke_indice: FAIL: $*"; failures=$((failures + 1)); }

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1:detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$ROOT/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

base=$(mktemp -d /tmp/sxidxXXXX)
home=$base/programa
maps=$base/mapas
mkdir -p "$home" "$maps/norte"
cp -r "$ROOT/data/." "$home/"
# Two hand-made maps (UTM zone 31), one in a sub-folder.
imp() {
  printf 'Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=%s\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</Map>\r\n<Calibration>\r\nP0=0,0,31T,%s,4630000\r\nP1=1000,1000,31T,%s,4620000\r\nP2=1000,0,31T,%s,4630000\r\n</Calibration>\r\n' "$2" "$3" "$4" "$4" >"$1"
}
imp "$maps/valle.imp" valle.jpg 430000 440000
imp "$maps/norte/cumbre.imp" cumbre.jpg 440000 450000
printf '[Directorios]\r\nMaps2=%s\r\n' "$maps" >"$home/gps.ini"

# Sets pid (the program must be this shell's child for wait).
start() {
  local runtime=$1
  SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime "$EXE" >"$runtime/stdout.txt" 2>"$runtime/stderr.txt" &
  pid=$!
}

stop() {
  local pid=$1 runtime=$2
  kill -TERM "$pid" 2>/dev/null
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running 10 s after SIGTERM"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid"
  local status=$?
  [ $status -eq 0 ] || fail "exit status $status after SIGTERM (expected 0)"
  if grep -E "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$runtime/stderr.txt" >/dev/null; then
    fail "sanitizer report on standard error"
    sed 's/^/  | /' "$runtime/stderr.txt" | head -60
  fi
}

# The little-endian int32 at a byte offset of the index file.
int32_at() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
start "$runtime"
for _ in $(seq 1 300); do
  [ -s "$home/indexmap.dat" ] && break
  sleep 0.1
done
if [ -s "$home/indexmap.dat" ]; then
  [ "$(int32_at "$home/indexmap.dat" 0)" = 7 ] || fail "indexmap.dat is not version 7"
  [ "$(int32_at "$home/indexmap.dat" 8)" = 2 ] || fail "indexmap.dat holds $(int32_at "$home/indexmap.dat" 8) maps (expected 2)"
  grep -qaF "$maps/norte/cumbre.imp" "$home/indexmap.dat" || fail "the map of the sub-folder is not indexed"
else
  fail "no indexmap.dat in $home within 30 s"
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
stop "$pid" "$runtime"
rm -rf "$runtime"

# A second start: the index is up to date and is not rewritten.
if [ -s "$home/indexmap.dat" ]; then
  touch -d "2020-01-01 00:00:00" "$home/indexmap.dat"
  before=$(stat -c %Y "$home/indexmap.dat")
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  start "$runtime"
  sleep 4
  kill -0 "$pid" 2>/dev/null || fail "the second start ended by itself"
  stop "$pid" "$runtime"
  rm -rf "$runtime"
  [ "$(stat -c %Y "$home/indexmap.dat")" = "$before" ] || fail "an up-to-date index was rewritten at the second start"
fi

rm -rf "$base"
if [ $failures -gt 0 ]; then
  echo "smoke_indice: $failures failure(s)"
  exit 1
fi
echo "smoke_indice: ok"
