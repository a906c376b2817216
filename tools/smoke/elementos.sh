#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps that
# overlap by half, then drives its map commands by id through the port socket
# as another program would: 335 blends the first map of the display order
# over the other (the pure colours of the overlap give way), 335 again draws
# it whole once more, and 302 closes every map (no map colour is left). Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick.
#
#   tools/smoke/elementos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

# a: red left half, blue right half; b: all green, over a's blue half and east of it.
sx_two_maps "$SX_TMP" 430400
sx_home
sx_screen
sx_start "$SX_TMP/a.map" "$SX_TMP/b.map"
# The program may start late on a loaded machine: the maps must show first.
sleep 12
sx_shot antes
for paso in 335:mezcla 335:entera 302:cerrados; do
  sx_port "I|${paso%%:*}" "command ${paso%%:*}"
  sleep 3
  sx_shot "${paso##*:}"
done
sx_stop

# The pixels of pure red and blue (map a), and of pure green (map b).
colores() {
  local r b g
  read -r r b g < <(sx_pixels count "$SX_SHOTS/$1.png" 255,0,0 0,0,255 0,255,0)
  echo "$((r + b)) $g"
}
for f in antes mezcla entera cerrados; do
  [ -s "$SX_SHOTS/$f.png" ] || sx_fail "no screenshot $f"
done
if [ "$SX_FAILURES" -eq 0 ]; then
  read -r a_antes b_antes <<<"$(colores antes)"
  read -r a_mezcla b_mezcla <<<"$(colores mezcla)"
  read -r a_entera b_entera <<<"$(colores entera)"
  read -r a_cerrados b_cerrados <<<"$(colores cerrados)"
  echo "$SX_NAME: map pixels (a b): before $a_antes $b_antes, blended $a_mezcla $b_mezcla," \
       "whole $a_entera $b_entera, closed $a_cerrados $b_cerrados"
  [ "$a_antes" -gt 2000 ] && [ "$b_antes" -gt 2000 ] || sx_fail "the maps are not drawn"
  # The overlap (a quarter of the map pixels) lost its pure colours to the blend.
  antes=$((a_antes + b_antes)) mezcla=$((a_mezcla + b_mezcla)) entera=$((a_entera + b_entera))
  [ $mezcla -lt $((antes * 9 / 10)) ] && [ $mezcla -gt $((antes / 2)) ] || sx_fail "command 335 did not blend one map"
  [ $entera -gt $((antes * 95 / 100)) ] || sx_fail "command 335 again did not draw the map whole"
  [ "$a_cerrados" -lt 100 ] && [ "$b_cerrados" -lt 100 ] || sx_fail "command 302 left maps drawn"
fi
sx_finish
