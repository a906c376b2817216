#!/usr/bin/env bash
# Starts the real program on a virtual screen and sends command 724 (new
# polar) through the port socket: the polar editor must show the default
# polar's points (yellow marks) and its fitted curve (navy) on its chart.
# Escape then asks whether to save the new polar (a question box shows); its
# Cancel leaves the editor open, No closes it unsaved; the log records the
# question. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/polar.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home

sx_screen
sx_start
sx_wait_map
antes=$(sx_windows | tr '\n' ' ')
sx_port "I|724" "command 724"
sx_wait_new_window 30 $antes || sx_fail "command 724 opened no window"
editor=
for w in $(sx_windows); do
  [[ " $antes " == *" $w "* ]] || editor=$w
done
sleep 2
sx_shot pantalla
if [ -z "$editor" ]; then
  sx_fail "no polar editor"
else
  sx_shot editor "$editor"
  echo "$SX_NAME: the editor is titled: $(xdotool getwindowname "$editor" 2>/dev/null)"
  xdotool getwindowname "$editor" | grep "polar[0-9]*\.pol" >/dev/null || sx_fail "the editor's title names no new polar file"
  read -r amarillo azul < <(sx_pixels tally "$SX_SHOTS/editor.png" \
    "r > 200 and g > 200 and b < 60" "r < 40 and g < 40 and 90 < b < 170" | tr '\n' ' ')
  # Six marks of about 30 pixels each, a curve of some hundred pixels.
  sx_check "$amarillo" -gt 120 "yellow pixels of the polar's points" "the editor shows no polar points"
  sx_check "$azul" -gt 200 "navy pixels of the polar's curve" "the editor shows no polar curve"

  # Escape: the new polar is unsaved, so a question box shows.
  antes=$(sx_windows | tr '\n' ' ')
  sx_key_on "$editor" Escape
  if sx_wait_new_window 20 $antes; then
    pregunta=
    for w in $(sx_windows); do
      [[ " $antes " == *" $w "* ]] || pregunta=$w
    done
    sleep 1
    sx_shot pregunta
    echo "$SX_NAME: the question is titled: $(xdotool getwindowname "$pregunta" 2>/dev/null)"
    # Cancel (Escape to the box, which has the focus) keeps the editor open.
    xdotool key Escape
    sleep 2
    sx_windows | grep -x "$editor" >/dev/null || sx_fail "Cancel of the save question closed the editor"
    # Escape again, then No (the button after the default Yes): the editor
    # closes and nothing is written.
    sx_key_on "$editor" Escape
    sleep 2
    xdotool key Tab space
    for ((i = 0; i < 20; i++)); do
      sx_windows | grep -x "$editor" >/dev/null || break
      sleep 0.5
    done
    sx_windows | grep -x "$editor" >/dev/null && sx_fail "No to the save question left the editor open"
    [ -e "$SX_HOME/polars/polar1.pol" ] && sx_fail "No to the save question wrote the polar"
  else
    sx_fail "Escape in the editor of a new polar asked nothing"
  fi
  sed -n 's/.*\(Polar editor: .*\)/\1/p' "$SX_HOME/senderix.log" | head -2
  grep -q "Polar editor: save question for .*polar[0-9]*\.pol" "$SX_HOME/senderix.log" ||
    sx_fail "the log does not record the save question"
  grep -q "Polar editor: save question cancelled" "$SX_HOME/senderix.log" ||
    sx_fail "the log does not record the cancelled question"
  grep -q "Polar editor: closed" "$SX_HOME/senderix.log" || sx_fail "the log does not record the editor's closing"
fi
sx_stop
sx_finish
