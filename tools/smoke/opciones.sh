#!/usr/bin/env bash
# Starts the real program on a virtual screen and opens the options dialog
# through the port interface (I|501): the dialog must show its page tree (a
# grab is kept). Keys then pick the waypoints page in the tree
# and "FishingPlot Symbols" in the page's symbol-set list, and OK closes the
# dialog: gps.ini must hold the "nautical" set. Started again, the dialog
# must show that set selected. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/opciones.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert

# How much wider than 639 the dialog is: its page area, right of the tree,
# stands that much further right.
desvio() {  # window
  local g
  g=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  echo $((${g:-639} - 639))
}

# The symbol-set list of the waypoints page, where the page lays it out.
LISTA_X=330
LISTA_Y=55

sx_home
sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
sx_open_options
d=$SX_OPTIONS
if [ -z "$d" ]; then
  sx_fail "command 501 did not open the options dialog"
else
  sleep 1
  sx_shot opciones "$d"
  # The tree: many dark text pixels in its left 150 columns.
  read -r texto _ < <(sx_pixels tally "$SX_SHOTS/opciones.png" --crop 150x300+2+2 "r < 90 and g < 90 and b < 90")
  sx_check "${texto:-0}" -gt 150 "text pixels in the page tree" "the options dialog shows no page tree"
  # The waypoints page is the fifth node from the end of the tree (reliefs,
  # graphs, photos and video follow it).
  xdotool mousemove --window "$d" 40 12 click 1
  sleep 0.3
  sx_key_on "$d" End
  sleep 0.3
  for ((i = 0; i < 4; i++)); do sx_key_on "$d" Up; sleep 0.3; done
  sleep 1
  sx_shot waypoints "$d"
  xdotool mousemove --window "$d" $((LISTA_X + $(desvio "$d"))) $LISTA_Y click 1
  sleep 1
  sx_shot lista
  # The list is open: "F" picks "FishingPlot Symbols", Return closes it.
  xdotool key F
  sleep 0.3
  xdotool key Return
  sleep 1
  sx_shot elegido "$d"
  grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini" | tail -1 | grep 'symbols/nautical' >/dev/null ||
    sx_fail "the symbol set was not written at once: $(grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini")"
  sx_key_on "$d" Return
  sleep 2
  [ -z "$(sx_options_dialog)" ] || sx_fail "OK did not close the options dialog"
fi
sx_stop
grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini" | tail -1 | grep 'symbols/nautical' >/dev/null ||
  sx_fail "gps.ini holds no nautical symbol set: $(grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini")"

# Started again: the same set shows selected.
sx_runtime
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket at the second start"
sx_open_options
d=$SX_OPTIONS
if [ -z "$d" ]; then
  sx_fail "command 501 did not open the options dialog at the second start"
else
  sleep 1
  xdotool mousemove --window "$d" 40 12 click 1
  sleep 0.3
  sx_key_on "$d" End
  sleep 0.3
  for ((i = 0; i < 4; i++)); do sx_key_on "$d" Up; sleep 0.3; done
  sleep 1
  sx_shot de_nuevo "$d"
  # The list's text is the one chosen before, pixel for pixel, and not the
  # first run's "Garmin Symbols".
  dx=$(desvio "$d")
  sx_check "$(sx_differ elegido de_nuevo $((318 + dx)) 48 $((460 + dx)) 63)" -eq 0 "pixels of the list's text unlike the chosen set's" \
    "the dialog does not show the chosen symbol set again"
  sx_check "$(sx_differ waypoints de_nuevo $((318 + dx)) 48 $((460 + dx)) 63)" -gt 100 "pixels unlike the first run's set" \
    "the list shows the first run's symbol set"
  sx_key_on "$d" Escape
  sleep 1
fi
sx_stop
sx_finish
