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

# The options dialog: the program's window of 639 x 363 (empty when none shows).
dialogo_opciones() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 639x363'; then
      echo "$w"
      return
    fi
  done
}

# Opens the dialog (up to a minute on a loaded machine); its window id.
abre_dialogo() {
  local i w=
  sx_port "I|501" "command 501" >/dev/null
  for ((i = 0; i < 60; i++)); do
    sleep 1
    w=$(dialogo_opciones)
    [ -n "$w" ] && break
  done
  echo "$w"
}

# The symbol-set list of the waypoints page, where the page lays it out.
LISTA_X=330
LISTA_Y=55

sx_home
sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
d=$(abre_dialogo)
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
  xdotool key --window "$d" End
  sleep 0.3
  for ((i = 0; i < 4; i++)); do xdotool key --window "$d" Up; sleep 0.3; done
  sleep 1
  sx_shot waypoints "$d"
  xdotool mousemove --window "$d" $LISTA_X $LISTA_Y click 1
  sleep 1
  sx_shot lista
  # The list is open: "F" picks "FishingPlot Symbols", Return closes it.
  xdotool key F
  sleep 0.3
  xdotool key Return
  sleep 1
  sx_shot elegido "$d"
  grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini" | tail -1 | grep -q 'symbols/nautical' ||
    sx_fail "the symbol set was not written at once: $(grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini")"
  sx_key_on "$d" Return
  sleep 2
  [ -z "$(dialogo_opciones)" ] || sx_fail "OK did not close the options dialog"
fi
sx_stop
grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini" | tail -1 | grep -q 'symbols/nautical' ||
  sx_fail "gps.ini holds no nautical symbol set: $(grep -a '^IconosBalizas_Combo_2=' "$SX_HOME/gps.ini")"

# Started again: the same set shows selected.
sx_runtime
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket at the second start"
d=$(abre_dialogo)
if [ -z "$d" ]; then
  sx_fail "command 501 did not open the options dialog at the second start"
else
  sleep 1
  xdotool mousemove --window "$d" 40 12 click 1
  sleep 0.3
  xdotool key --window "$d" End
  sleep 0.3
  for ((i = 0; i < 4; i++)); do xdotool key --window "$d" Up; sleep 0.3; done
  sleep 1
  sx_shot de_nuevo "$d"
  # The list's text is the one chosen before, pixel for pixel, and not the
  # first run's "Garmin Symbols".
  sx_check "$(sx_differ elegido de_nuevo 318 48 460 63)" -eq 0 "pixels of the list's text unlike the chosen set's" \
    "the dialog does not show the chosen symbol set again"
  sx_check "$(sx_differ waypoints de_nuevo 318 48 460 63)" -gt 100 "pixels unlike the first run's set" \
    "the list shows the first run's symbol set"
  sx_key_on "$d" Escape
  sleep 1
fi
sx_stop
sx_finish
