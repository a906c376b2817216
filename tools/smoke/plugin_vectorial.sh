#!/usr/bin/env bash
# Starts the real program on a virtual screen with a vector map in a
# plug-in's format (the test plug-in VetraPlugIn_Raster.so in the program
# folder reads ".tvec" files): a grid of red roads. The program opens the file
# as a map, the plug-in reads it, and on a screenshot the red grid is drawn.
# Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/plugin_vectorial.sh path/to/senderix path/to/VetraPlugIn_Raster.so [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix path/to/VetraPlugIn_Raster.so [out_dir]" "$@"
PLUGIN=$2
sx_need xvfb-run import convert

# Eleven roads each way, 0.002 degrees apart, pen colour 255 (red).
{
  echo "L 3 1 0 roads"
  for ((i = 0; i <= 10; i++)); do
    f=$(printf '%03d' $((2 * i)))
    printf 'P 3 0 1 255 -1 0 road\nV 2.000 41.%s 0\nV 2.020 41.%s 0\n' "$f" "$f"
    printf 'P 3 0 1 255 -1 0 road\nV 2.%s 41.000 0\nV 2.%s 41.020 0\n' "$f" "$f"
  done
} >"$SX_TMP/roads.tvec"

sx_home
cp "$PLUGIN" "$SX_HOME/VetraPlugIn_Raster.so"
sx_shoot_start mapa "$SX_TMP/roads.tvec"

mejor=0
for f in "$SX_SHOTS"/mapa_*.png; do
  n=$(sx_pixels count "$f" 255,0,0 --within 60 --box 40 90 1005 730)
  [ "$n" -gt "$mejor" ] && mejor=$n
done
sx_check "$mejor" -ge 2000 "red road pixels" "the plug-in's vector map was not drawn"
sx_finish
