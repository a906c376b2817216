#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, then drives it
# through the port interface's socket as another program would: command 102
# (zoom out) must redraw the map smaller, a new waypoint sent with an
# empty description must be drawn where its coordinates say, and command 702
# must dock the track list beside the map, and request J must write the
# view, sized by request K, to a PNG file. Screenshots are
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
sx_port "K|640,480" "view size"
sleep 2
sx_port "J|$SX_SHOTS/vista.png" "view export"
sleep 2
sx_stop

sx_check "$(sx_differ antes alejado)" -gt 100 "pixels command 102 changed" "command 102 did not redraw the map"
sx_check "$(sx_differ alejado waypoint)" -gt 30 "pixels the new waypoint changed" "the waypoint is not drawn"
sx_check "$(sx_differ waypoint lista)" -gt 1000 "pixels the track list changed" "command 702 did not show the track list"
# Request J writes the view to the file named, at the view's size.
tam=$(sx_py "$SX_SHOTS/vista.png" <<'PY'
import sys
from pixels import read
try:
    w, h, _ = read(sys.argv[1])
    print("%dx%d" % (w, h))
except Exception:
    print("none")
PY
)
echo "$SX_NAME: the exported view is $tam"
[ "$tam" = "640x480" ] || sx_fail "request J wrote no picture of the view at its 640x480 (got $tam)"
sx_finish
