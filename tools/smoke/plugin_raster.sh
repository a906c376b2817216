#!/usr/bin/env bash
# Starts the real program on a virtual screen with a map whose picture is
# served by a map plug-in (the test plug-in VetraPlugIn_Raster.so in the
# program folder): a large picture, all green, that stays in the plug-in's
# viewer and is drawn zone by zone. Checks on a screenshot that the green is
# drawn. Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/plugin_raster.sh path/to/senderix path/to/VetraPlugIn_Raster.so
set -uo pipefail
EXE=${1:?usage: tools/smoke/plugin_raster.sh path/to/senderix path/to/VetraPlugIn_Raster.so}
PLUGIN=${2:?usage: tools/smoke/plugin_raster.sh path/to/senderix path/to/VetraPlugIn_Raster.so}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null || ! command -v convert >/dev/null; then
  echo "smoke_plugin_raster: xvfb-run or ImageMagick missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
DIR=$(mktemp -d)
home=$(mktemp -d /tmp/sxpXXXX)
trap 'rm -rf "$DIR" "$home"' EXIT

# The picture: 2400 x 1800 pixels, every zone pure green.
printf '2400 1800 24 0\ncolor 0 255 0\ncache_it=1\ncache_dx=512\ncache_dy=512\n' > "$DIR/b.trs"
{
  printf 'OziExplorer Map Data File Version 2.2\r\nb\r\nb.trs\r\n1 ,Map Code,\r\n'
  printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
  printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
  printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4600000,N\r\n'
  printf 'Point02,xy, 2400,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     430800,    4600000,N\r\n'
  printf 'Point03,xy,    0, 1800,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4599400,N\r\n'
  printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,2400,1800\r\n'
} > "$DIR/b.map"

cp -r "$ROOT/data/." "$home/"
cp "$PLUGIN" "$home/VetraPlugIn_Raster.so"
SENDERIX_HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$0" "$@" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  for t in 8 6 6 10; do
    sleep $t
    import -window root "'"$DIR"'/mapa_${SECONDS}.png"
  done
  kill -TERM $pid
  wait $pid' "$EXE" "$DIR/b.map"
status=$?
failures=0
[ $status -eq 0 ] || { echo "smoke_plugin_raster: FAIL: status $status"; failures=$((failures + 1)); }
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && failures=$((failures + 1))

# Enough pure green pixels on some screenshot.
verde() {
  convert "$1" -fill black +opaque '#00ff00' -fill white -opaque '#00ff00' -format '%[fx:mean*w*h]' info: |
    awk '{printf "%d", $1}'
}
mejor=0
for f in "$DIR"/mapa_*.png; do
  n=$(verde "$f")
  [ "$n" -gt "$mejor" ] && mejor=$n
done
if [ "$mejor" -lt 20000 ]; then
  echo "smoke_plugin_raster: FAIL: the plug-in's picture was not drawn ($mejor green pixels)"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "smoke_plugin_raster: OK ($mejor green pixels)"
exit $failures
