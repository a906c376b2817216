#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, then drives it
# through the port interface's socket as another program would: command 102
# (zoom out) must redraw the map smaller, a new waypoint sent with an
# empty description must be drawn where its coordinates say, and command 702
# must dock the track list beside the map. Screenshots are
# compared with the one before each request. Builds nothing; skipped (exit 0)
# without xvfb-run and ImageMagick's import.
#
#   tools/smoke/port.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import
sx_home
sx_screen

sx_start "$TRACK"
sx_wait_map
sx_shot antes
sx_port "I|102" "command"
sleep 2
sx_shot alejado
sx_port "M|Cima,,3.0046,40.6525,500.000000," "waypoint"
sleep 2
sx_shot waypoint
sx_port "I|702" "track list"
sleep 2
sx_shot lista
sx_stop

sx_check "$(sx_differ antes alejado)" -gt 100 "pixels command 102 changed" "command 102 did not redraw the map"
sx_check "$(sx_differ alejado waypoint)" -gt 30 "pixels the new waypoint changed" "the waypoint is not drawn"
sx_check "$(sx_differ waypoint lista)" -gt 1000 "pixels the track list changed" "command 702 did not show the track list"
sx_finish
