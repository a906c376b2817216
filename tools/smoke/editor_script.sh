#!/usr/bin/env bash
# Starts the real program on a virtual screen with the script editor open
# (the start-up test entry SENDERIX_PRUEBA_EDITOR_SCRIPT), types a three-line
# script into it, parses it (the tree button, Alt+E), clicks the
# margin marker beside line 2 and runs (Alt+R): a screenshot must show line 2
# in red and the variable list holding the first variable. Run again until
# the end box shows. Then a script that sends a warning is run: the main
# window's warnings frame must show a new line.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/editor_script.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

sx_home
sx_screen
export SENDERIX_PRUEBA_EDITOR_SCRIPT=1
# Answers the box that showed after the windows given (Return, again while it stays).
cierra_caja() {  # window id...
  local caja i
  caja=$(sx_new_window "$@")
  [ -n "$caja" ] || return 1
  for ((i = 0; i < 20; i++)); do
    sx_key_on "$caja" --clearmodifiers Return 2>/dev/null
    sleep 0.5
    sx_windows | grep -x "$caja" >/dev/null || return 0
  done
  return 1
}

sx_start
sx_wait_map
sx_wait_windows 60 "(VetraScript Debugger|Depurador VetraScript)" || sx_fail "the script editor did not open"
EDITOR=$(xdotool search --onlyvisible --name "(VetraScript Debugger|Depurador VetraScript)" | head -1)
[ -n "$EDITOR" ] || sx_fail "no script editor window"
PRINCIPAL=
for w in $(sx_windows); do [ "$w" != "$EDITOR" ] && PRINCIPAL=$w; done
sx_key_on "$EDITOR"
sleep 1
# Into the editor (below the button row, right of the margin), then type.
xdotool mousemove --window "$EDITOR" 200 120 click 1
sleep 0.5
xdotool type --delay 30 "uno = 1;"
xdotool key Return
xdotool type --delay 30 "dos = uno + 1;"
xdotool key Return
xdotool type --delay 30 "tres = dos * 2;"
xdotool key Return
sleep 0.5
xdotool key alt+e
sleep 1.5
sx_shot escrito "$EDITOR"

# The margin's blue markers, one per statement: the second is line 2's.
read -r MX MY < <(sx_py "$SX_SHOTS/escrito.png" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
ys = {}
for y in range(h):
    for x in range(0, min(60, w)):
        i = (y * w + x) * 3
        r, g, b = d[i], d[i + 1], d[i + 2]
        if b > 200 and r < 60 and g < 60:
            ys.setdefault(y, []).append(x)
grupos = []
for y in sorted(ys):
    if grupos and y - grupos[-1][-1] <= 2:
        grupos[-1].append(y)
    else:
        grupos.append([y])
if len(grupos) < 2:
    print("0 0")
else:
    g = grupos[1]
    xs = ys[g[len(g) // 2]]
    print(xs[len(xs) // 2], g[len(g) // 2])
PY
)
echo "$SX_NAME: marker of line 2 at $MX,$MY"
[ "${MY:-0}" -gt 0 ] || sx_fail "no breakpoint markers in the margin"
xdotool mousemove --window "$EDITOR" "$MX" "$MY" click 1
sleep 1
sx_shot breakpoint "$EDITOR"
rojo_margen=$(sx_pixels count "$SX_SHOTS/breakpoint.png" 255,0,0 --within 60 --box 0 $((MY - 6)) 60 $((MY + 6)))
sx_check "$rojo_margen" -ge 10 "red pixels of the breakpoint marker" "the click set no breakpoint"

xdotool key alt+r
rojo_linea=0
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  sx_shot parado "$EDITOR"
  rojo_linea=$(sx_pixels count "$SX_SHOTS/parado.png" 255,0,0 --within 80 --box 20 $((MY - 8)) 600 $((MY + 8)))
  [ "$rojo_linea" -ge 20 ] && break
done
sleep 1
sx_shot parado "$EDITOR"
sx_check "$rojo_linea" -ge 20 "red text pixels of line 2" "line 2 is not shown in red"
rojo_otra=$(sx_pixels count "$SX_SHOTS/parado.png" 255,0,0 --within 80 --box 20 $((MY + 12)) 600 $((MY + 26)))
sx_check "$rojo_otra" -lt 5 "red text pixels of line 3" "line 3 is red too"
# The variable list (under the editor) now has a row: it differs from before the run.
cambio_vars=$(sx_differ breakpoint parado 0 $((MY + 60)) -1 -60 --except 0 0 60 99999)
sx_check "$cambio_vars" -gt 30 "changed pixels under the editor (the variable list)" "the variable list shows nothing"
if command -v tesseract >/dev/null; then
  tesseract "$SX_SHOTS/parado.png" - 2>/dev/null | grep "uno" >/dev/null || echo "$SX_NAME: (tesseract did not read the variable's name)"
fi

# Run on until the end box shows.
antes=$(sx_windows)
fin=0
for ((i = 0; i < 40; i++)); do
  xdotool windowactivate --sync "$EDITOR" 2>/dev/null
  xdotool key alt+r
  sleep 0.5
  if sx_wait_new_window 1 $antes; then fin=1; break; fi
done
[ $fin = 1 ] || sx_fail "the run did not end"
sx_shot fin
cierra_caja $antes || sx_fail "the end box did not close"

# A script that warns: its line shows in the warnings frame of the main window.
[ -n "$PRINCIPAL" ] && sx_shot sin_aviso "$PRINCIPAL"
xdotool windowactivate --sync "$EDITOR" 2>/dev/null
xdotool mousemove --window "$EDITOR" 200 120 click 1
xdotool key ctrl+a
xdotool type --delay 30 'Senderix.Warning("Look at this", 1);'
xdotool key alt+e
sleep 0.5
antes=$(sx_windows)
xdotool key alt+r
sx_wait_new_window 20 $antes || sx_fail "the warning script did not end"
sx_shot aviso_fin
cierra_caja $antes || sx_fail "the end box did not close"
sleep 1
if [ -n "$PRINCIPAL" ]; then
  sx_shot aviso "$PRINCIPAL"
  cambio=$(sx_differ sin_aviso aviso 0 -250 -1 -1)
  sx_check "$cambio" -gt 100 "changed pixels at the bottom of the main window (the warnings frame)" \
    "no warnings frame line"
else
  sx_fail "no main window"
fi
sx_stop "editor_script"
sx_finish
