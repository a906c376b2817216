#!/usr/bin/env bash
# Starts the real program on a virtual screen with an SRTM tile, selects the
# relief with a click and runs its "Move Landscape" (command 659 through the
# port socket): the offset dialog must show, titled so, with its X and Y rows
# (read with tesseract from a grab of the dialog). Then starts it again with a
# copy of a track, selects the track with a click, opens its offset dialog
# (2201: X, Y, altitude, barometric altitude and time rows) and cancels it,
# reverses it (2215, the track still selected after the Escape) and
# exits (506): the save-all check list must show, its row naming the track's
# file (read with tesseract); No ends the program without saving. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick; the
# texts are not read without tesseract.
#
#   tools/smoke/dialogos.sh path/to/senderix track [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [out_dir]" "$@"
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
sx_wait_map 14
sx_shot relieve
# A click selects the relief under the pointer; its command 659 ("Move
# Landscape", of the relief's menu) then runs on it.
xdotool mousemove 640 450 click 1
sleep 2
sx_port "I|659" "command 659"
# A loaded machine shows the dialog late: up to 30 s.
for ((i = 0; i < 30; i++)); do
  sleep 1
  # Its title is the language file's line: the program starts in Spanish.
  w=$(ventana_dialogo "Mover relieve")
  [ -n "$w" ] && break
done
sleep 1
sx_shot mover
if [ -z "$w" ]; then
  sx_fail "no \"Move Landscape\" dialog"
else
  sx_shot mover_dialogo "$w"
  if command -v tesseract >/dev/null; then
    texto=$(lee_texto "$SX_SHOTS/mover_dialogo.png")
    echo "$SX_NAME: the offset dialog reads: $(echo "$texto" | tr '\n' ' ')"
    grep -qi "^x" <<<"$texto" && grep -qi "^y" <<<"$texto" || sx_fail "the offset dialog shows no X and Y rows"
  fi
  sx_key_on "$w" Escape
  sleep 1
fi
sx_stop landscape
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/relieve_stderr.txt"

# --- the save-all check list of "exit"
sx_home
# Without the close confirmation: No to the list ends the program.
printf 'Mostrar_Aviso_Cerrar=0\r\n' >>"$SX_HOME/gps.ini"
TRACK=$SX_TMP/senda.trk
cp "$2" "$TRACK"
sx_start "$TRACK"
sx_wait_map
sx_find_track
[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
sx_select_track
# The track's "offset" (2201): the offset dialog with X, Y and the further
# rows (altitude, barometric altitude, time); Escape shifts nothing.
sx_command_window 2201 30
w=$SX_WINDOW
if [ -z "$w" ]; then
  sx_fail "no offset dialog after command 2201"
else
  sleep 1
  sx_shot desplaza
  sx_shot desplaza_dialogo "$w"
  alto=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^HEIGHT=//p')
  echo "$SX_NAME: the offset dialog is ${alto:-?} pixels high"
  if command -v tesseract >/dev/null; then
    texto=$(lee_texto "$SX_SHOTS/desplaza_dialogo.png")
    echo "$SX_NAME: the offset dialog reads: $(echo "$texto" | tr '\n' ' ')"
    filas=$(echo "$texto" | grep -ciE "^(x|y)\b|alt|baro|tiem|time")
    [ "$filas" -ge 5 ] || sx_fail "the offset dialog shows $filas of its five rows"
  fi
  # Held as a hand holds it: the dialog closes on the press, and the release,
  # which then reaches the map, must leave the track selected for 2215.
  sx_key_on "$w"
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  sleep 1
fi
cmp -s "$2" "$TRACK" || sx_fail "a cancelled offset changed the track"
sx_port "I|2215" "command 2215"
sleep 2
sx_command_window 506 20
w=$SX_WINDOW
if [ -z "$w" ]; then
  sx_fail "no save-all question after command 506"
else
  sleep 1
  sx_shot guardar_todo
  sx_shot guardar_todo_dialogo "$w"
  if command -v tesseract >/dev/null; then
    texto=$(lee_texto "$SX_SHOTS/guardar_todo_dialogo.png")
    echo "$SX_NAME: the save-all list reads: $(echo "$texto" | tr '\n' ' ')"
    grep -qi "senda" <<<"$texto" || sx_fail "the save-all list does not name senda.trk"
  fi
  # No (the middle button of the right column): nothing saved, and the
  # program ends on its own.
  ancho=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
  xdotool mousemove --window "$w" $((ancho - 48)) 75 click 1
  for ((i = 0; i < 40; i++)); do
    sx_alive || break
    sleep 0.5
  done
  if sx_alive; then
    sx_shot guardar_no
    sx_fail "the program still runs 20 s after No"
  else
    wait "$SX_PID"
    status=$?
    [ $status -eq 0 ] || sx_fail "exit status $status after No (expected 0)"
    sx_sanitizers "save all" "$SX_ERR"
    SX_PID=
  fi
  cmp -s "$2" "$TRACK" || sx_fail "No wrote the track"
fi
[ -n "$SX_PID" ] && sx_stop "save all"
[ -n "${3:-}" ] && cp "$SX_ERR" "$SX_SHOTS/guardar_stderr.txt"
sx_finish
