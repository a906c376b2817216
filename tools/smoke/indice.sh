#!/usr/bin/env bash
# Starts the real program offscreen with a map folder in its settings and
# checks that the start-up map index update writes "indexmap.dat" (version 7,
# one entry per map of the folder, its sub-folders included) without freezing
# the program, which still ends cleanly on SIGTERM. A second start finds the
# index up to date and leaves it as it was. Builds nothing.
#
#   tools/smoke/indice.sh path/to/senderix
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix" "$@"
sx_offscreen

maps=$SX_TMP/mapas
sx_home "$SX_TMP/programa"
mkdir -p "$maps/norte"
# Two hand-made maps (UTM zone 31), one in a sub-folder.
imp() {
  printf 'Senderix MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=%s\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</Map>\r\n<Calibration>\r\nP0=0,0,31T,%s,4630000\r\nP1=1000,1000,31T,%s,4620000\r\nP2=1000,0,31T,%s,4630000\r\n</Calibration>\r\n' "$2" "$3" "$4" "$4" >"$1"
}
imp "$maps/valle.imp" valle.jpg 430000 440000
imp "$maps/norte/cumbre.imp" cumbre.jpg 440000 450000
printf '[Directorios]\r\nMaps2=%s\r\n' "$maps" >>"$SX_HOME/gps.ini"

# The little-endian int32 at a byte offset of the index file.
int32_at() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

index=$SX_HOME/indexmap.dat
sx_start
for _ in $(seq 1 300); do
  [ -s "$index" ] && break
  sleep 0.1
done
if [ -s "$index" ]; then
  [ "$(int32_at "$index" 0)" = 7 ] || sx_fail "indexmap.dat is not version 7"
  [ "$(int32_at "$index" 8)" = 2 ] || sx_fail "indexmap.dat holds $(int32_at "$index" 8) maps (expected 2)"
  grep -qaF "$maps/norte/cumbre.imp" "$index" || sx_fail "the map of the sub-folder is not indexed"
else
  sx_fail "no indexmap.dat in $SX_HOME within 30 s"
fi
sx_alive || sx_fail "the program ended by itself"
sx_stop

# A second start: the index is up to date and is not rewritten.
if [ -s "$index" ]; then
  touch -d "2020-01-01 00:00:00" "$index"
  before=$(stat -c %Y "$index")
  sx_runtime
  sx_start
  sleep 4
  sx_alive || sx_fail "the second start ended by itself"
  sx_stop
  [ "$(stat -c %Y "$index")" = "$before" ] || sx_fail "an up-to-date index was rewritten at the second start"
fi
sx_finish
