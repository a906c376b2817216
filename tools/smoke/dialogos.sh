#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM tile, selects the
# relief with a click and runs its "Move Landscape" (command 659 through the
# port socket): the offset dialog must show, titled so, with its X and Y rows
# (read with tesseract from a grab of the dialog). Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool or ImageMagick; the text is not read
# without tesseract.
#
#   tools/smoke/dialogos.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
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
[ -n "${2:-}" ] && cp "$SX_ERR" "$SX_SHOTS/"
sx_finish
