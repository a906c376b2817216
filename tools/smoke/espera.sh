#!/usr/bin/env bash
# Starts the real program on a virtual screen with a GPX of three million
# points named on the command line: its reading runs behind the slow-process
# wait window, which must show its description and its bar; Cancel (a click
# on the button) stops the reading and the program goes on without the
# track. A second start shows the track list (command 702), floats it from its
# header's menu and grabs the floating window with its own menu button.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/espera.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
[ -n "${2:-}" ] && sx_shots "$2"


# --- a long reading, cancelled
python3 - "$SX_TMP/grande.gpx" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke">\n<trk><name>grande</name><trkseg>\n')
    fila = '<trkpt lat="41.%06d" lon="2.%06d"><ele>%d</ele></trkpt>\n'
    for b in range(300):
        f.write("".join(fila % (i % 1000000, (i * 7) % 1000000, i % 2000) for i in range(b * 10000, (b + 1) * 10000)))
    f.write("</trkseg></trk>\n</gpx>\n")
PY
sx_home
sx_screen
sx_start "$SX_TMP/grande.gpx"
espera=
for ((i = 0; i < 120; i++)); do
  sleep 1
  read -r espera ew eh ex ey < <(sx_small_windows 600 300 | head -1)
  [ -n "$espera" ] && break
done
if [ -z "$espera" ]; then
  sx_fail "no wait window while the GPX is read"
else
  # The bar shows once the reader reports a position.
  sleep 3
  sx_shot espera_pantalla
  sx_shot espera "$espera"
  # The bar's filled part has the highlight colour: a row of it inside the bar.
  barra=$(sx_py "$SX_SHOTS/espera.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
# Below the labels: count the coloured (not grey) pixels of the bar.
n = 0
for y in range(h // 2, h):
    for x in range(8, w - 8):
        r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
        if max(r, g, b) - min(r, g, b) > 40:
            n += 1
print(n)
PY
)
  echo "$SX_NAME: wait window $ew x $eh"
  sx_check "${barra:-0}" -gt 20 "coloured pixels of the bar" "the wait window shows no progress bar"
  sx_cancel_wait_window "$espera" "$ew" "$eh"
  sleep 2
  sx_shot tras_cancelar
  # A box may tell that the reading was cancelled: it goes with Return.
  for v in $(sx_small_windows 700 400 | cut -d' ' -f1); do sx_key_on "$v" Return; done
  sleep 1
  sx_alive || sx_fail "the program ended after Cancel"
  sx_wait_socket 10 && sx_port "I|102" "a command after Cancel"
fi
sx_stop cancel

# --- the track list floated from its header
sx_home
sx_screen
sx_start
sx_wait_map 12
sx_wait_socket 10 || sx_fail "no port socket"
sx_port "I|702" "command 702 (track list)"
sleep 3
sx_shot lista_acoplada
# The docked set's header: the topmost row of the left panel whose pixels
# carry the header's gradient; its right click opens the set's menu, whose
# "Float" entry floats the list.
read -r hx hy < <(sx_py "$SX_SHOTS/lista_acoplada.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
# The header is a strip 15 pixels high across the docked set, a gradient
# from (218, 214, 182) at its top down to white: its first such row.
for y in range(30, h):
    xs = [x for x in range(w) if all(abs(c - e) < 6 for c, e in zip(p[(y * w + x) * 3:(y * w + x) * 3 + 3], (218, 214, 182)))]
    if len(xs) > 80:
        print(xs[0] + 20, y + 6)
        break
else:
    print(0, 0)
PY
)
if [ "${hx:-0}" = 0 ]; then
  sx_fail "no header of the docked track list"
else
  xdotool mousemove "$hx" "$hy" click 3
  sleep 1
  sx_shot menu_cabecera
  # The entry "Float": the fourth position entry of the menu, below Maximise,
  # Minimise and the three sides.
  xdotool key Down Down Down Down Down Down Return
  sleep 2
  flotante=$(xdotool search --onlyvisible --name "Tracks" 2>/dev/null | head -1)
  if [ -z "$flotante" ]; then
    read -r flotante _ < <(sx_small_windows 700 700 | head -1)
  fi
  if [ -z "$flotante" ]; then
    sx_fail "the track list did not float"
  else
    sx_shot flotante "$flotante"
    sx_shot flotante_pantalla
    g=$(xdotool getwindowgeometry --shell "$flotante")
    fw=$(sed -n 's/^WIDTH=//p' <<<"$g")
    # Its menu: the button at the right of its title strip.
    xdotool mousemove --window "$flotante" $((fw - 8)) 7 click 1
    sleep 1
    sx_shot flotante_menu
    sx_check "$(sx_differ flotante_pantalla flotante_menu --over 40)" -gt 500 "pixels the window menu changed" \
      "the floating window's menu button opens no menu"
  fi
fi
sx_stop float
sx_finish
