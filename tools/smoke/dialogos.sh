#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, marks the track
# modified (a click selects it, command 2210 adds its wind fields) and closes
# everything (command 506 through the port socket): the save-all check list
# must show the track's file name (read with tesseract from a grab of the
# dialog). A second start with an SRTM tile opens the relief's context menu
# with a right click and picks "Move Landscape" (command 659 on the relief it
# selected): the offset dialog must show, titled so. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick; the text is not read
# without tesseract.
#
#   tools/smoke/dialogos.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool convert

# The window whose title is exactly the given one and that is smaller than
# the main window; empty without one.
ventana_dialogo() {  # title
  local w g
  for w in $(xdotool search --name "^$1\$" 2>/dev/null); do
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    read -r ancho alto <<<"$g"
    if [ -n "$ancho" ] && [ "$ancho" -gt 100 ] && [ "$ancho" -lt 900 ] && [ "$alto" -lt 700 ]; then
      echo "$w"
      return
    fi
  done
}

# --- the save-all check list
sx_home
cp "$TRACK" "$SX_HOME/cresta.trk"
sx_screen
sx_start "$SX_HOME/cresta.trk"
sx_wait_map
sx_find_track
xdotool mousemove "$SX_X" "$SX_Y" click 1
sleep 2
sx_port "I|2210" "command 2210"
sleep 2
sx_port "I|506" "command 506"
sleep 3
sx_shot guardar_todo
w=$(ventana_dialogo Senderix)
if [ -z "$w" ]; then
  sx_fail "no save-all dialog after command 506"
else
  sx_shot guardar_todo_dialogo "$w"
  if command -v tesseract >/dev/null; then
    convert "$SX_SHOTS/guardar_todo_dialogo.png" -resize 300% "$SX_TMP/ocr.png"
    texto=$(tesseract "$SX_TMP/ocr.png" - 2>/dev/null)
    echo "$SX_NAME: the save-all dialog reads: $(echo "$texto" | tr '\n' ' ')"
    echo "$texto" | grep -q "cresta.trk" || sx_fail "the save-all list does not show cresta.trk"
  else
    echo "$SX_NAME: tesseract missing, the list's text is not read"
  fi
  # Cancel: the close stops and the track stays.
  xdotool key --window "$w" Escape
  sleep 1
fi
sx_stop save-all
[ -n "$(ventana_dialogo Senderix)" ] && sx_fail "the save-all dialog stayed after Escape"
sx_screen_end

# --- the offset dialog of "Move Landscape"
sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sleep 14
sx_shot relieve
# The relief's context menu: a right click on it, then its entry by name.
xdotool mousemove 640 450 click 3
sleep 2
sx_shot menu
if command -v tesseract >/dev/null; then
  convert "$SX_SHOTS/menu.png" -resize 200% "$SX_TMP/menu_ocr.png"
  read -r mx my < <(tesseract "$SX_TMP/menu_ocr.png" - tsv 2>/dev/null |
    awk -F'\t' '$12 == "Move" { getline n; split(n, f, "\t"); if (f[12] == "Landscape") { print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit } }')
fi
if [ -n "${mx:-}" ]; then
  xdotool mousemove "$mx" "$my" click 1
else
  # Without the text, the relief selected by the click takes the command.
  xdotool key Escape
  sleep 1
  sx_port "I|659" "command 659"
fi
sleep 3
sx_shot mover
w=$(ventana_dialogo "Move Landscape")
if [ -z "$w" ]; then
  sx_fail "no \"Move Landscape\" dialog"
else
  sx_shot mover_dialogo "$w"
  xdotool key --window "$w" Escape
  sleep 1
fi
sx_stop landscape
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/"
sx_finish
