#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and works its map
# with the mouse as a user would (xdotool): a click on the track selects it
# (drawn highlighted), a drag on the empty map pans the view (the track moves
# by the drag), and the measuring tool (command 103 through the port socket)
# draws a distance line between two clicks. Screenshots are compared with the
# one before each step. Builds nothing; skipped (exit 0) without xvfb-run,
# xdotool or ImageMagick's import.
#
#   tools/smoke/raton.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool
sx_home
sx_screen

sx_start "$TRACK"
sx_wait_map
sx_find_track

# A click on the track selects it.
xdotool mousemove "$SX_X" "$SX_Y" click 1
sleep 2
sx_shot seleccion
# A click on the empty map drops the selection; a drag there pans.
xdotool mousemove 150 120 click 1
sleep 1
sx_shot sin_seleccion
xdotool mousemove 150 120 mousedown 1 mousemove 170 130 mousemove 200 150 mousemove 230 170 mouseup 1
sleep 2
sx_shot desplazado
# The measuring tool: a click, a move, a click.
sx_port "I|103" "command 103"
# The tool's buttons show pressed.
sx_wait_shot_change herramienta desplazado 30 170 20 215 90 --over 10 || sx_fail "the measuring tool does not show active"
xdotool mousemove 150 640 click 1
sleep 0.5
xdotool mousemove 300 640
sleep 0.5
xdotool mousemove 500 640 click 1
# A loaded machine draws the line late: waited for, up to half a minute.
for i in $(seq 1 30); do
  sleep 1
  sx_shot medida
  [ "$(sx_differ desplazado medida 140 600 520 680)" -gt 150 ] && break
done
sx_stop

[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
# Outside the scale bar in the lower left corner and the status bar.
sx_check "$(sx_differ antes seleccion 0 20 1000 650)" -gt 200 "pixels selecting the track changed" \
  "the clicked track is not drawn selected"
sx_check "$(sx_differ seleccion sin_seleccion 0 20 1000 650)" -gt 200 "pixels the click on the empty map changed" \
  "the selection was not dropped"
sx_check "$(sx_differ sin_seleccion desplazado 0 20 1000 650)" -gt 200 "pixels the drag changed" \
  "the drag did not pan the map"
[ "$(sx_pixels dark-near "$SX_SHOTS/desplazado.png" $((SX_X + 80)) $((SX_Y + 50)))" = 1 ] ||
  sx_fail "the track did not move with the drag"
sx_check "$(sx_differ desplazado medida 140 600 520 680)" -gt 150 "pixels the distance line changed" \
  "the distance line is not drawn"
sx_finish
