#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge)
# and checks on a screenshot that the tile is drawn as a relief map in
# hypsometric colours: green lowlands in the west, brown highlands in the
# east. Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick.
#
#   tools/smoke/relieve.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_shoot_start relieve "$SX_TMP/N41E002.hgt"

# The relief in its colours on one of the pictures.
sx_first_good_shot sx_relief_colours "$SX_SHOTS"/relieve_*.png || sx_fail "the relief is not drawn in its colours"
sx_finish
