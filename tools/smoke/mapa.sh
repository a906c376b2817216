#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps
# (OziExplorer MAP files over pictures of known colours, side by side) and
# checks on a screenshot that both pictures are drawn in the map view, each
# half of the first in its own colour. Builds nothing; skipped (exit 0)
# without xvfb-run and ImageMagick.
#
#   tools/smoke/mapa.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

# b east of a.
sx_two_maps "$SX_TMP" 430800
sx_home
sx_shoot_start mapas "$SX_TMP/a.map" "$SX_TMP/b.map"

sx_first_good_shot "sx_pixels red-blue-green" "$SX_SHOTS"/mapas_*.png || sx_fail "the maps are not drawn"
sx_finish
