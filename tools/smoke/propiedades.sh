#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX file holding a track
# and two waypoints, selects a waypoint with a click on its cross, and shows
# its properties (command 451 through the port socket): the grid must dock at
# the left with the waypoint's name in its panel (read with tesseract when
# present) and the edit markers of its rows. A new name put on the clipboard
# is pasted into the name row from the grid's menu; saving the waypoints
# (406, into a new GPX file) writes it, undo (Ctrl+Z, command 1901) and a
# second save give the old name back. Builds nothing; skipped (exit 0)
# without xvfb-run, xdotool, ImageMagick or Python's tkinter (which holds the
# clipboard).
#
#   tools/smoke/propiedades.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
python3 -c 'import tkinter' 2>/dev/null || {
  echo "$SX_NAME: skipped (no tkinter for the clipboard)"
  exit 0
}

sx_home
gpx=$SX_HOME/salida.gpx
sx_gpx_two_waypoints_and_track "$gpx"
guardado=$SX_HOME/guardado.gpx


lee_texto() {  # png
  convert "$1" -resize 300% -colorspace Gray -threshold 60% "$SX_TMP/ocr.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null
}

# Saves the waypoints (406) and waits (up to 20 s: a loaded machine is slow)
# until the file is written, then keeps a copy. The list read from the GPX
# file is a new one: its first save asks for a name, typed into the dialog.
guarda() {  # copy name [name typed into the save dialog]
  local i
  [ -e "$guardado" ] && touch -d '2000-01-01' "$guardado"
  local ventanas
  ventanas=$(sx_windows)
  sx_port "I|406" "command 406 (save the waypoints)"
  if [ -n "${2:-}" ]; then
    # The keys go once the save dialog shows.
    sx_wait_new_window 30 $ventanas || sx_fail "$1: command 406 shows no save dialog within 30 s"
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
  fi
  for ((i = 0; i < 200; i++)); do
    [ "$(stat -c %Y "$guardado" 2>/dev/null || echo 0)" -gt 946771200 ] && break
    sleep 0.1
  done
  [ "$i" -lt 200 ] || sx_fail "$1: command 406 wrote nothing"
  sleep 0.5
  cp "$guardado" "$SX_SHOTS/$1.gpx" 2>/dev/null
}

sx_screen
sx_start "$gpx"
sx_wait_map
principal=$(sx_windows | head -1)
sx_shot antes
read -r X Y < <(sx_waypoint_cross "$SX_SHOTS/antes.png")
[ "$X" -gt 0 ] || sx_fail "no waypoint cross drawn on the map"
xdotool mousemove "$X" "$Y" click 1
sleep 2
sx_port "I|451" "command 451 (properties)"
sleep 3
sx_shot propiedades
# The topmost edit marker (its dark blue) of the grid at the left: the name row.
read -r MX MY < <(sx_py "$SX_SHOTS/propiedades.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
for y in range(h):
    for x in range(min(w, 500)):
        if tuple(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) == (0, 0, 160):
            print(x, y)
            sys.exit()
print(0, 0)
PY
)
[ "$MX" -gt 0 ] || sx_fail "no edit marker in the grid"
marcas=$(sx_pixels count "$SX_SHOTS/propiedades.png" 0,0,160 --box 0 0 500 900)
# The new name on the clipboard, held by a small Tk program while it is pasted.
python3 - "Coll Nou" "$SX_TMP/portapapeles" <<'PY' &
import sys, tkinter
r = tkinter.Tk()
r.withdraw()
r.clipboard_clear()
r.clipboard_append(sys.argv[1])
r.update()
open(sys.argv[2], "w").close()
r.after(60000, r.destroy)
r.mainloop()
PY
PORTA=$!
for ((i = 0; i < 100; i++)); do
  [ -e "$SX_TMP/portapapeles" ] && break
  sleep 0.1
done
sleep 1
xdotool mousemove $((MX - 40)) "$MY" click 1
sleep 1
xdotool click 3
sleep 2
# The last entry of the menu is Paste.
xdotool key Up
sleep 0.5
xdotool key Return
sleep 2
sx_shot pegado
guarda nombre_nuevo "$guardado"
# Undo as a user asks for it: Ctrl+Z on the main window (Edit > Undo).
sx_key_on "$principal" ctrl+z
sleep 2
sx_shot deshecho
guarda nombre_antiguo
kill "$PORTA" 2>/dev/null
sx_stop

sx_check "$(sx_differ antes propiedades 0 60 340 700)" -gt 2000 "pixels the grid changed at the left" \
  "command 451 showed no grid"
sx_check "$marcas" -gt 30 "edit marker pixels in the grid" "the grid shows no edit markers"
grep -q '<name>Coll Nou</name>' "$SX_SHOTS/nombre_nuevo.gpx" || sx_fail "the pasted name was not saved"
grep -q '<name>Pou</name>' "$SX_SHOTS/nombre_nuevo.gpx" && sx_fail "the old name is still saved after the paste"
grep -q '<name>Pou</name>' "$SX_SHOTS/nombre_antiguo.gpx" || sx_fail "undo did not give the old name back"
if command -v tesseract >/dev/null; then
  convert "$SX_SHOTS/propiedades.png" -crop 300x30+37+$((MY - 40)) +repage "$SX_TMP/panel.png"
  texto=$(lee_texto "$SX_TMP/panel.png")
  echo "$SX_NAME: the grid's name panel reads: $texto"
  [[ $texto == *Pou* ]] || sx_fail "the grid's name panel does not show the waypoint's name"
  convert "$SX_SHOTS/pegado.png" -crop 300x30+37+$((MY - 40)) +repage "$SX_TMP/panel2.png"
  texto=$(lee_texto "$SX_TMP/panel2.png")
  echo "$SX_NAME: after the paste it reads: $texto"
  [[ $texto == *Nou* ]] || sx_fail "the grid's name panel does not show the pasted name"
fi
sx_finish
