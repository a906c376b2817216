#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, switches night
# vision on through the port interface's command request (I|129) and checks
# on screenshots that the status bar turns RGB(40, 40, 40), that the menu bar,
# the map's views bar and the status bar's pop-up menu, opened with a right click, are drawn
# black, and that the lines between the rows of bars are dark; a second 129
# brings the day colours back. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick.
#
#   tools/smoke/noche.sh path/to/senderix track [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix track [out_dir]" "$@"
sx_need xvfb-run xdotool import convert
pista=$2

sx_home
sx_screen
sx_start "$pista"
sx_wait_map
ventana=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
[ -n "$ventana" ] || { sx_fail "no main window"; sx_stop; sx_finish; }
# The status bar's bottom rows of the main window.
gris() {
  sx_pixels count "$SX_SHOTS/$1.png" 40,40,40 --within 2 --box 0 -16 -1 -4
}
sx_shot dia "$ventana"
sx_port "I|129" "command 129"
sleep 3
sx_shot noche "$ventana"
sx_check "$(gris noche)" -gt 2000 "night: status bar pixels RGB(40,40,40)" "the status bar is not dark at night"
# The lines that part the rows of bars (menu bar, tool bar, the map's views
# bar), past the buttons: none brighter than RGB(40, 40, 40) at night.
claras() {
  sx_pixels tally "$SX_SHOTS/$1.png" --crop 500x44+700+17 "max(r, g, b) > 40"
}
sx_check "$(claras noche)" -lt 20 "night: light pixels between the bar rows" \
  "the lines between the bar rows are light at night"
# The menu bar's band at the window's top: black behind white captions.
eval "$(xdotool getwindowgeometry --shell "$ventana")"
banda=$((WIDTH * 14))
negro_barra() {
  sx_pixels count "$SX_SHOTS/$1.png" 0,0,0 --within 8 --box 0 3 -1 17
}
sx_check "$(($(negro_barra noche) * 100 / banda))" -gt 60 "night: black share of the menu bar (%)" \
  "the menu bar is not black at night"
# The map's views bar under the tool bar: its right part, past its buttons.
negro_vistas() {
  sx_pixels count "$SX_SHOTS/$1.png" 0,0,0 --within 8 --box 500 62 -60 84
}
banda_vistas=$(((WIDTH - 560) * 22))
sx_check "$(($(negro_vistas noche) * 100 / banda_vistas))" -gt 80 "night: black share of the views bar (%)" \
  "the map's views bar is not black at night"
# The status bar's pop-up menu: black items.
eval "$(xdotool getwindowgeometry --shell "$ventana")"
antes=" $(sx_windows | tr '\n' ' ') "
xdotool mousemove $((X + WIDTH - 100)) $((Y + HEIGHT - 8)) click 3
sleep 2
menu=""
for w in $(sx_windows); do
  [[ $antes == *" $w "* ]] || menu=$w
done
[ -n "$menu" ] || sx_fail "no pop-up menu on a right click over the status bar"
if [ -n "$menu" ]; then
  sx_shot menu "$menu"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  negro=$(sx_pixels count "$SX_SHOTS/menu.png" 0,0,0)
  sx_check "$((negro * 100 / (WIDTH * HEIGHT)))" -gt 60 "night: black share of the menu (%)" \
    "the pop-up menu is not black at night"
fi
xdotool key Escape
sleep 1
sx_port "I|129" "command 129"
sleep 3
sx_shot dia2 "$ventana"
sx_check "$(gris dia2)" -lt 100 "day again: dark status bar pixels" "the day colours did not come back"
sx_check "$(($(negro_barra dia2) * 100 / banda))" -lt 10 "day again: black share of the menu bar (%)" \
  "the menu bar stays black by day"
sx_check "$(($(negro_vistas dia2) * 100 / banda_vistas))" -lt 10 "day again: black share of the views bar (%)" \
  "the map's views bar stays black by day"
sx_stop
sx_finish
