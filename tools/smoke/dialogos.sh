#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, marks the track
# modified (a click selects it, command 2210 adds its wind fields) and closes
# everything (command 506 through the port socket): the save-all check list
# must show the track's file name (read with tesseract from a grab of the
# dialog). A second start with an SRTM tile selects the relief with a click
# and runs its "Move Landscape" (command 659): the offset dialog must show,
# titled so, with its X and Y rows. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick; the text is not read
# without tesseract.
#
#   tools/smoke/dialogos.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool convert

# A visible window whose title begins with the given text (the program's
# caption carries its edition), smaller than the main window; empty without
# one.
ventana_dialogo() {  # title
  local w nombre ancho alto
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    nombre=$(xdotool getwindowname "$w" 2>/dev/null)
    [[ $nombre == "$1"* ]] || continue
    ancho=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    alto=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^HEIGHT=//p')
    if [ -n "$ancho" ] && [ "$ancho" -gt 100 ] && [ "$ancho" -lt 900 ] && [ "$alto" -lt 700 ]; then
      echo "$w"
      return
    fi
  done
}

# The text tesseract reads in a screenshot, enlarged three times (one thread:
# the machine may be shared).
lee_texto() {  # png
  convert "$1" -resize 300% -colorspace Gray -threshold 60% "$SX_TMP/ocr.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm 6 2>/dev/null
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
  sx_fail "no save-all dialog after command 506 (windows: $(for v in $(xdotool search --onlyvisible --name . 2>/dev/null); do printf '%s %s, ' "$(xdotool getwindowname "$v")" "$(xdotool getwindowgeometry "$v" | tr '\n' ' ')"; done))"
else
  sx_shot guardar_todo_dialogo "$w"
  if command -v tesseract >/dev/null; then
    texto=$(lee_texto "$SX_SHOTS/guardar_todo_dialogo.png")
    echo "$SX_NAME: the save-all dialog reads: $(echo "$texto" | tr '\n' ' ')"
    echo "$texto" | grep -q "cresta.trk" || sx_fail "the save-all list does not show cresta.trk"
  else
    echo "$SX_NAME: tesseract missing, the list's text is not read"
  fi
  # Cancel: the close stops and the track stays.
  xdotool key --window "$w" Escape
  sleep 1
  [ -n "$(ventana_dialogo Senderix)" ] && sx_fail "the save-all dialog stayed after Escape"
fi
sx_stop save-all
sx_screen_end

# --- the offset dialog of "Move Landscape"
sx_hgt "$SX_TMP/N41E002.hgt" 0 2500
sx_home
sx_screen
sx_start "$SX_TMP/N41E002.hgt"
sleep 14
sx_shot relieve
# A click selects the relief under the pointer; its command 659 ("Move
# Landscape", of the relief's menu) then runs on it.
xdotool mousemove 640 450 click 1
sleep 2
sx_port "I|659" "command 659"
sleep 3
sx_shot mover
w=$(ventana_dialogo "Move Landscape")
if [ -z "$w" ]; then
  sx_fail "no \"Move Landscape\" dialog"
else
  sx_shot mover_dialogo "$w"
  if command -v tesseract >/dev/null; then
    texto=$(lee_texto "$SX_SHOTS/mover_dialogo.png")
    echo "$SX_NAME: the offset dialog reads: $(echo "$texto" | tr '\n' ' ')"
    echo "$texto" | grep -qi "^x" && echo "$texto" | grep -qi "^y" || sx_fail "the offset dialog shows no X and Y rows"
  fi
  xdotool key --window "$w" Escape
  sleep 1
fi
sx_stop landscape
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/"
sx_finish
