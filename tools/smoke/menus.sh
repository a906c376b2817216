#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track file and works its
# main menu from the keyboard: Alt+V opens the View menu (it must show below
# the menu bar) and Return runs its first entry, Zoom in (the map must
# change). Builds nothing; skipped (exit 0) without xvfb-run, ImageMagick's
# import or xdotool.
#
#   tools/smoke/menus.sh path/to/senderix track-file [out_dir]
#
# The screenshots stay in out_dir when one is given.
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix track-file [out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool

sx_home
sx_screen
sx_start "$TRACK"
sx_wait_map 9
xdotool mousemove 500 400
# No window manager gives the window the keyboard: it is given here.
principal=$(sx_windows | head -1)
sx_key_on "$principal"
sx_shot a
sx_key_on "$principal" alt+v
sleep 1
sx_shot b
xdotool key Return
sleep 2
sx_shot c
sx_stop

if [ "$SX_FAILURES" -eq 0 ]; then
  # The menu drops below the bar, at the left of the window.
  sx_check "$(sx_differ a b 0 25 400 400)" -ge 500 "pixels Alt+V changed" "Alt+V showed no menu"
  # The map zoomed in: the track's line moved, away from the closed menu.
  sx_check "$(sx_differ a c 450 150 1000 650)" -ge 50 "pixels Zoom in from the menu changed" \
    "Zoom in from the menu changed nothing"
fi
sx_finish
