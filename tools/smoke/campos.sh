#!/usr/bin/env bash
# Starts the real program on a virtual screen with a calibrated map, opens the
# 3D view through the port interface (I|112), double-clicks its status bar
# with xdotool and checks that the field chooser shows, that a field added
# with ">", moved to the top and accepted with OK is stored first in [3D]
# Campos__Status_3D of gps.ini, and that the status bar's pixels changed at
# once. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/campos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert
sx_map_red_green "$SX_TMP"

# The fields panel of the 3D frame's status bar: the frame floats at 100,100
# (500 x 560) when gps.ini has no place for it.
BARRA_X=250
BARRA_Y=651
BARRA_CAJA="101 643 458 659"

sx_home
# The map has no relief under it: the view opens flat, without first
# offering the area's elevation download.
printf '[3D]\r\nAutoload_3D_Map=0\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/a.map"
sx_wait_map
sx_port "I|112" "command 112"
# A loaded machine shows the 3D frame late: up to 3 minutes for its status
# bar's light panel.
for i in $(seq 1 60); do
  sleep 3
  # The slow-driver box (a small window of the program) is closed with its
  # OK button, at its bottom right.
  for w in $(xdotool search --onlyvisible --class senderix 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ {print $2}')
    ancho=${g%%x*} alto=${g##*x}
    if [ -n "$g" ] && [ "$ancho" -lt 700 ] && [ "$alto" -lt 150 ] && [ "$alto" -gt 40 ]; then
      xdotool mousemove --window "$w" $((ancho - 52)) $((alto - 24)) click 1
    fi
  done
  sx_shot antes
  read -r claros _ < <(sx_pixels tally "$SX_SHOTS/antes.png" --crop 357x16+101+643 "r > 200 and g > 200 and b > 200")
  [ "${claros:-0}" -gt 2000 ] && break
done
sleep 2
sx_shot antes
campos_antes=$(grep -a '^Campos__Status_3D=' "$SX_HOME/gps.ini" | tail -1 | cut -d= -f2)

xdotool mousemove $BARRA_X $BARRA_Y click --repeat 2 --delay 80 1
dialogo=
for i in $(seq 1 60); do
  sleep 1
  # The chooser: the program's window of 520 x 420.
  for w in $(xdotool search --onlyvisible --class senderix 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep 'Geometry: 520x420' >/dev/null; then
      dialogo=$w
      break 2
    fi
  done
done
[ -n "$dialogo" ] || sx_fail "the double click on the 3D status bar did not open the field chooser"
if [ -n "$dialogo" ]; then
  sx_shot selector "$dialogo"
  # The second offered field (not chosen yet), ">", then OK.
  xdotool mousemove --window "$dialogo" 110 64 click 1
  sleep 0.5
  xdotool mousemove --window "$dialogo" 243 44 click 1
  sleep 1
  # It comes last, past the panel's width: up to the top with the up button.
  xdotool mousemove --window "$dialogo" 310 164 click 1
  for i in 1 2 3 4 5 6; do
    sleep 0.3
    xdotool mousemove --window "$dialogo" 492 44 click 1
  done
  sleep 1
  sx_shot selector_anyadido "$dialogo"
  xdotool mousemove --window "$dialogo" 382 397 click 1
fi
sx_wait_shot_change despues antes 30 $BARRA_CAJA --over 40 || sx_shot despues
sx_stop
sx_no_3d_errors

campos=$(grep -a '^Campos__Status_3D=' "$SX_HOME/gps.ini" | tail -1 | cut -d= -f2)
echo "$SX_NAME: [3D] Campos__Status_3D was \"${campos_antes:-1705,1703,1704,10,3,6,}\", is \"$campos\""
case "$campos" in
  1701,*) ;;
  *) sx_fail "the chosen field was not stored first in [3D] Campos__Status_3D" ;;
esac
sx_check "$(sx_differ antes despues $BARRA_CAJA --over 40)" -gt 200 "status bar pixels that changed" \
  "the 3D status bar did not show the new field"
sx_finish
