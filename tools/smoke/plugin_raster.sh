#!/usr/bin/env bash
# Starts the real program on a virtual screen with a map whose picture is
# served by a map plug-in (the test plug-in VetraPlugIn_Raster.so in the
# program folder): a large picture, all green, that stays in the plug-in's
# viewer and is drawn zone by zone. Checks on a screenshot that the green is
# drawn. Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/plugin_raster.sh path/to/senderix path/to/VetraPlugIn_Raster.so
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix path/to/VetraPlugIn_Raster.so" "$@"
PLUGIN=$2
sx_need xvfb-run import convert

# The picture: 2400 x 1800 pixels, every zone pure green.
printf '2400 1800 24 0\ncolor 0 255 0\ncache_it=1\ncache_dx=512\ncache_dy=512\n' > "$SX_TMP/b.trs"
sx_ozi_map "$SX_TMP/b.map" b b.trs 2400 1800 430000 4600000 430800 4599400

sx_home
cp "$PLUGIN" "$SX_HOME/VetraPlugIn_Raster.so"
sx_shoot_start mapa "$SX_TMP/b.map"

# Enough pure green pixels on some screenshot.
mejor=0
for f in "$SX_SHOTS"/mapa_*.png; do
  n=$(sx_pixels count "$f" 0,255,0)
  [ "$n" -gt "$mejor" ] && mejor=$n
done
sx_check "$mejor" -ge 20000 "green pixels" "the plug-in's picture was not drawn"
sx_finish
