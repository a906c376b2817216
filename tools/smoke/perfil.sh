#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated track running
# west to east and climbing from 0 to 1000 m; marks a subtrack on it as a user
# does (a right click at a quarter of the track, a click beside the menu,
# command 774; a right click at three quarters, command 775, both through the
# port socket) and asks for its graph (779): the graph window must show the
# stretch's altitude profile rising from left to right, and go with Escape.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/perfil.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import xdotool convert
sx_home
export TZ=UTC
printf '[Graficas]\r\nParamX_Graficas=0\r\nGradient=0\r\n' >>"$SX_HOME/gps.ini"

# 61 points a minute and 100 m apart eastwards, 0 to 1000 m high.
python3 - "$SX_TMP" <<'PY'
import sys, os
with open(os.path.join(sys.argv[1], "rampa.trk"), "w", newline="") as f:
    f.write("N  rampa\r\n")
    for m in range(61):
        f.write("T  31T %d.0 4600000.0 14-JUL-23 %02d:%02d:00 s %d\r\n" % (500000 + 100 * m, 10 + m // 60, m % 60,
                                                                        m * 1000 // 60))
PY

sx_screen
sx_start "$SX_TMP/rampa.trk"
sx_wait_map
sx_shot antes
# The track: the row of the map with most black pixels; its points at a
# quarter and at three quarters of its black run.
read -r XA XB YT < <(sx_py "$SX_SHOTS/antes.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def negro(x, y):
    i = (y * w + x) * 3
    return p[i] < 60 and p[i + 1] < 60 and p[i + 2] < 60
mejor = (0, 0, [])
for y in range(150, min(h - 80, 680)):
    xs = [x for x in range(60, w - 60) if negro(x, y)]
    if len(xs) > mejor[0]:
        mejor = (len(xs), y, xs)
n, y, xs = mejor
if n < 100:
    print(0, 0, 0)
else:
    print(xs[len(xs) // 4], xs[len(xs) * 3 // 4], y)
PY
)
if [ "${XA:-0}" = 0 ]; then
  sx_fail "no track drawn on the map"
  sx_stop
  sx_finish
fi
echo "$SX_NAME: track at row $YT, marks at x $XA and $XB"

# A right click at the point (the context menu's position), the menu closed
# by a click on the status bar (Escape would clear the subtrack), the command.
marca() {  # x id
  xdotool mousemove "$1" "$YT"
  sleep 0.3
  xdotool click 3
  sleep 1.5
  xdotool mousemove 500 757 click 1
  sleep 1
  sx_port "I|$2" "command $2"
  sleep 1.5
}
marca "$XA" 774
marca "$XB" 775
sx_shot subtrack
ANTES=$(sx_windows)
sx_port "I|779" "command 779 (subtrack graph)"
if ! sx_wait_new_window 30 $ANTES; then
  sx_fail "command 779 shows no graph window"
else
  sleep 3
  VENTANA=""
  for w in $(sx_windows); do
    [[ " $ANTES " == *" $w "* ]] || VENTANA=$w
  done
  sx_shot ventana_grafica "$VENTANA"
  sx_shot pantalla_grafica
  # The profile in the window: the area under the curve is filled in the
  # track's colour (blue); its height in the plot's left and right quarters.
  read -r CURVA IZQ DER < <(sx_py "$SX_SHOTS/ventana_grafica.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def azul(x, y):
    i = (y * w + x) * 3
    return p[i + 2] > 150 and p[i] < 60 and p[i + 1] < 60
alto = {}
for x in range(w):
    n = sum(1 for y in range(h) if azul(x, y))
    if n > 0:
        alto[x] = n
if len(alto) < 50:
    print(len(alto), -1, -1)
else:
    xs = sorted(alto)
    a, b = xs[0], xs[-1]
    izq = [alto[x] for x in xs if x < a + (b - a) / 4]
    der = [alto[x] for x in xs if x > b - (b - a) / 4]
    print(len(alto), int(sum(izq) / len(izq)), int(sum(der) / len(der)))
PY
)
  sx_check "${CURVA:-0}" -gt 400 "columns of the graph window under the curve" "the graph window shows no profile"
  sx_check "${DER:-0}" -gt "$(( ${IZQ:-0} + 30 ))" "height of the profile on the right (left: ${IZQ:-})" \
    "the subtrack's profile does not climb from left to right"
  xdotool windowfocus "$VENTANA" 2>/dev/null
  sleep 0.5
  xdotool key Escape
  sleep 2
  abierta=0
  for w in $(sx_windows); do [ "$w" = "$VENTANA" ] && abierta=1; done
  [ $abierta = 0 ] || sx_fail "the graph window stays open after Escape"
  sx_alive || sx_fail "the program ended with the graph window"
fi
sx_stop
sx_finish
