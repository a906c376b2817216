#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM elevation tile
# (N41E002.hgt, rising from 0 m on its west edge to 2500 m on its east edge),
# turns the DEM brush on through the port socket (command 138), answers its
# altitude question with 0 m, drags the brush across the middle of the view
# and checks on screenshots that sea-level blue appears there, then undoes the
# stroke (command 1901) and checks that the blue has gone again. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/pincel.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool

sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sleep 14
sx_shot antes
ventanas=$(sx_windows)
sx_port "I|138" "138"
# The click and the keys go once the question shows.
sx_wait_new_window 30 $ventanas || sx_fail "command 138 shows no question within 30 s"
sleep 1
sx_shot pregunta
# No window manager gives the question the focus: a click in its text field does.
xdotool mousemove 500 338 click 1
xdotool key ctrl+a
xdotool type --delay 60 "0"
xdotool key Return
sleep 2
# The map view fills the middle of the main window.
xdotool mousemove 600 450 mousedown 1
for x in 610 620 630 640 650 660 670 680; do xdotool mousemove $x 450; sleep 0.2; done
xdotool mouseup 1
sleep 3
sx_shot pincel
sx_port "I|1901" "1901"
sleep 3
sx_shot deshecho
sx_stop
[ -n "${2:-}" ] && cp "$SX_ERR" "$SX_SHOTS/"

# Sea-blue pixels (0 m) in the band the brush crossed.
azules() {
  sx_pixels tally "$SX_SHOTS/$1.png" --crop 140x40+575+430 "b > 100 and b > r + 60 and b > g + 60"
}
a=$(azules antes); p=$(azules pincel); d=$(azules deshecho)
echo "$SX_NAME: sea-blue pixels before $a, after the stroke $p, after undo $d"
[ "$p" -gt $((a + 1000)) ] || sx_fail "the stroke did not paint sea level into the relief"
[ "$d" -lt $((a + 200)) ] || sx_fail "the undo did not take the stroke back"
sx_finish
