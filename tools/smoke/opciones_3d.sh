#!/usr/bin/env bash
# Starts the real program on a virtual screen, opens the full options dialog
# (command 501 through the port socket) and walks its tree with the arrow key
# from the general page through the twelve 3D pages to the animation page,
# taking a screenshot of the dialog on each: every step must change the page
# shown. The background page's "Gradient" is then clicked and the dialog
# cancelled: the preview shows the gradient and gps.ini holds the background
# type, written at once.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/opciones_3d.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

sx_home
sx_screen
sx_start
sx_wait_map
antes=$(sx_windows)
sx_port "I|501" "command 501"
sx_wait_new_window 60 $antes || { sx_fail "no options dialog"; sx_stop; sx_finish; }
dialogo=""
for w in $(sx_windows); do
  [[ " $antes " == *" $w "* ]] || dialogo=$w
done
# A loaded machine lays the dialog out late.
sleep 3
sx_key_on "$dialogo"
eval "$(xdotool getwindowgeometry --shell "$dialogo")"
# The tree has the focus after a click on its empty lower part.
xdotool mousemove $((X + 40)) $((Y + HEIGHT - 60)) click 1
sleep 0.5
sx_shot pagina_00 "$dialogo"
paginas=(Montanyas Mundial Fondo Superposiciones Luces Track Simulador GiroContinuo Joystick FullScreen \
         VarioSound Movimientos Animacion)
anterior=pagina_00
for ((i = 0; i < ${#paginas[@]}; i++)); do
  xdotool key Down
  sleep 0.7
  nombre=$(printf 'pagina_%02d_%s' $((i + 1)) "${paginas[$i]}")
  sx_shot "$nombre" "$dialogo"
  sx_check "$(sx_differ "$anterior" "$nombre")" -gt 200 "pixels changed on the way to ${paginas[$i]}" \
    "the arrow key did not show the ${paginas[$i]} page"
  anterior=$nombre
done
# Back to the background page (from the root: maps, track data, 2D view,
# then the 3D view's group opened with "+" and its third page); a click on
# its "Gradient" radio button, relative to the dialog, writes the background
# type at once and turns the preview into the gradient.
xdotool key Home
sleep 0.3
for ((i = 0; i < 4; i++)); do xdotool key Down; sleep 0.3; done
xdotool key plus
sleep 0.3
for ((i = 0; i < 3; i++)); do xdotool key Down; sleep 0.3; done
sleep 0.5
sx_shot fondo "$dialogo"
# The page area stands right of the tree, as much further right as the
# dialog is wider than 639 (the tree as wide as its titles).
dx=$((WIDTH - 639))
xdotool mousemove $((X + 205 + dx)) $((Y + 47)) click 1
sleep 1
sx_shot degradado "$dialogo"
sx_check "$(sx_differ fondo degradado $((483 + dx)) 10 $((630 + dx)) 143)" -gt 5000 "preview pixels the gradient changed" \
  "the background page's preview did not turn into the gradient"
xdotool key Escape
sleep 2
sx_stop
grep -a -q "^Tipo_Fondo_3D=1" "$SX_HOME/gps.ini" || sx_fail "the gradient chosen on the background page is not in gps.ini"
sx_finish
