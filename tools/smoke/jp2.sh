#!/usr/bin/env bash
# Starts the real program on a virtual screen with two maps whose pictures
# are JPEG 2000 files (OziExplorer MAP files beside them, side by side): a
# small one read whole and a large one that stays in its viewer and is drawn
# zone by zone. Checks on a screenshot that both are drawn, each half of the
# first in its own colour. Builds nothing; skipped (exit 0) without
# xvfb-run, ImageMagick and OpenJPEG's opj_compress.
#
#   tools/smoke/jp2.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert opj_compress

# a: 80 x 60 pixels, red left half, blue right half; b: 2400 x 1800 pixels
# (a large image), all green, east of a. Both reversible.
DIR=$SX_TMP
convert -size 40x60 xc:'#ff0000' -size 40x60 xc:'#0000ff' +append "$DIR/a.ppm"
convert -size 2400x1800 xc:'#00ff00' "$DIR/b.ppm"
opj_compress -i "$DIR/a.ppm" -o "$DIR/a.jp2" >/dev/null
opj_compress -i "$DIR/b.ppm" -o "$DIR/b.jp2" -t 512,512 -n 5 >/dev/null
sx_ozi_map "$DIR/a.map" a a.jp2 80 60 430000 4600000 430800 4599400
sx_ozi_map "$DIR/b.map" b b.jp2 2400 1800 430800 4600000 431600 4599400

sx_home
sx_shoot_start mapas "$DIR/a.map" "$DIR/b.map"

sx_first_good_shot "sx_pixels red-blue-green" "$SX_SHOTS"/mapas_*.png || sx_fail "the maps are not drawn"
sx_finish
