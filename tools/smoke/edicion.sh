#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and draws a new
# track on the map as a user would: command 720 (new track, through the port
# socket) and three clicks (xdotool) must draw a two-segment line; command
# 1901 (undo) must take the last segment away and 1902 (redo) bring it back;
# the pointer over the track must name it in the status bar. Screenshots are
# compared with the one before each step. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool or ImageMagick's import.
#
#   tools/smoke/edicion.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool
sx_home
# The once-only notice of 720 is answered in the window test; here it would
# take the clicks meant for the map.
grep -q '^\[Windows\]' "$SX_HOME/gps.ini" 2>/dev/null || printf '[Windows]\r\n' >>"$SX_HOME/gps.ini"
printf 'Mostrar_Aviso_Tracks_Cntr=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen

sx_start "$TRACK"
sx_wait_map
sx_find_track

# The pointer over the track names it in the status bar.
xdotool mousemove "$SX_X" "$SX_Y"
sleep 0.3
xdotool mousemove $((SX_X + 1)) "$SX_Y"
sleep 1.5
sx_shot sobre_track
xdotool mousemove 100 100
sleep 1.5
sx_shot fuera
# A new track by clicking.
sx_port "I|720" "command 720"
# The editing tool bar shows above the map.
sx_wait_shot_change dibujando fuera 30 30 88 260 116 --over 10 || sx_fail "the editing tool bar does not show"
for p in "120 620" "320 640" "520 610"; do
  xdotool mousemove $p click 1
  sleep 0.7
done
xdotool mousemove 900 100
sleep 1.5
sx_shot dibujado
sx_port "I|1901" "command 1901"
sleep 1.5
sx_shot deshecho
sx_port "I|1902" "command 1902"
sleep 1.5
sx_shot rehecho
sx_stop

[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
# The status bar: the bottom rows of the window (1024 x 768).
sx_check "$(sx_differ sobre_track fuera 0 745 1024 768)" -gt 50 \
  "pixels of the status bar changed between the track and the empty map" \
  "the status bar does not follow the element under the pointer"
sx_check "$(sx_differ fuera dibujado 140 600 300 650)" -gt 60 "pixels the first segment changed" \
  "the first segment of the new track is not drawn"
sx_check "$(sx_differ fuera dibujado 340 600 500 650)" -gt 60 "pixels the second segment changed" \
  "the second segment of the new track is not drawn"
sx_check "$(sx_differ dibujado deshecho 340 600 500 650)" -gt 60 "pixels of the second segment undo changed" \
  "undo did not take the last point away"
sx_check "$(sx_differ deshecho rehecho 340 600 500 650)" -gt 60 "pixels of the second segment redo changed" \
  "redo did not bring the last point back"
sx_finish
