#!/usr/bin/env bash
# Starts the real program on a virtual screen with a full-resolution SRTM tile
# (N41E002.hgt, 3601 x 3601: too large for a relief picture, so the map view
# draws it as lit triangles) holding a north-south valley along 2.5 E: a
# floor at 0 m 1.5 km wide each side of the middle, walls climbing to 4000 m
# 4.5 km out and a plateau beyond. Opens the 3D view through the port
# interface (I|112) and puts the camera over the floor, 2.1 km up, looking
# north down 45 degrees, with the initial view and perspective buttons. Checks on screenshots that the ground carries the
# relief's colours (the floor's sea-level blue, not the bare surface colour),
# then turns the camera with the right button until it looks level and
# checks that both walls stand above eye level left and right of the valley,
# where flat ground would leave sky, while the sky shows down the valley.
# The camera's pitch is read from the screen, from the view's compass, before
# the turn and after it: a loaded machine draws the turn late, in steps.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/3d_relieve.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool xprop
DIR=$SX_TMP

python3 - "$DIR/N41E002.hgt" <<'PY'
import struct, sys
n = 3601
# A cell is 23 m east-west at 41.5 N: the floor ends 65 cells out, the walls 194.
def altura(c):
    d = abs(c - (n - 1) // 2)
    return max(0, min(4000, round((d - 65) * 4000 / (194 - 65))))
fila = b"".join(struct.pack(">h", altura(c)) for c in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(fila * n)
PY

# The 3D frame floats at 100,100; its picture spans 100..529 x 139..625 and
# its eye level, once the camera looks level, is the row about 390 (the far
# ground's edge). Just above it, near the picture's left and right edges,
# the walls stand where flat ground would leave sky; in its middle the sky
# shows down the valley. The lower half looks at the floor.
IZQUIERDA=50x20+110+367
DERECHA=50x20+469+367
CENTRO=50x80+290+300
ABAJO=400x150+130+340
cielo="b > 150 and b > r + 60 and b > g + 30"
# The relief's sea-level colour (deep blue) and the bare surface colour
# ([3D] Surface_3D_Color, olive, lit).
fondo="b > 100 and r < 40 and g < 40"
superficie="b < 40 and r > 60 and abs(r - g) < 12"

# A loaded machine may draw a frame slowly enough for the slow-driver box
# (shown once a run, at the first slow frame after the view is resized). The
# box is modal: while it shows, the frame's buttons and drags are lost. It is
# closed whenever it shows, before each use of the mouse and each screenshot;
# true, and AVISO=1, when one was closed.
AVISO=0
cierra_aviso() {
  sx_close_modal "the slow-driver box" || return 1
  AVISO=1
}

# The compass in the view's bottom left corner (light and dark grey, 78
# pixels across) turns with the camera: a disc seen from above, flattened as
# the camera's pitch comes up to the horizon, a line of two rows when it looks
# level. Prints its height in rows in a screenshot (0 without it): about 56
# looking down 45 degrees, 41 at 30, at most 4 level.
BRUJULA=90x99+98+542
brujula() {  # screenshot name
  sx_py "$SX_SHOTS/$1.png" "$BRUJULA" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1], sys.argv[2])
def gris(i):
    r, g, b = p[i], p[i + 1], p[i + 2]
    return max(r, g, b) - min(r, g, b) <= 6 and (155 <= r <= 190 or 45 <= r <= 75)
filas = [sum(gris((y * w + x) * 3) for x in range(w)) >= 8 for y in range(h)]
mejor = seguidas = 0
for f in filas:
    seguidas = seguidas + 1 if f else 0
    mejor = max(mejor, seguidas)
print(mejor)
PY
}

# Screenshots name every second or so until the program shows the wanted
# state (the test, a shell condition on B, the compass's height, and on the
# screenshot), a box was closed (AVISO=1: a click or drag sent before it may
# be lost), the program ended, or the seconds ran out; true in the first case.
espera_camara() {  # name seconds test
  local fin=$((SECONDS + $2))
  B=0
  while [ $SECONDS -lt $fin ] && sx_alive; do
    sleep 1
    cierra_aviso
    sx_shot "$1"
    B=$(brujula "$1")
    eval "$3" && return 0
    [ $AVISO = 1 ] && return 1
  done
  return 1
}

# Looking down 45 degrees over the ground: the floor's blue or the bare surface.
abajo() {
  local a s
  [ "$B" -ge 48 ] && [ "$B" -le 64 ] || return 1
  read -r a s < <(sx_pixels tally "$SX_SHOTS/inicial.png" --crop "$ABAJO" "$fondo" "$superficie")
  [ $((${a:-0} + ${s:-0})) -gt 5000 ]
}

# Level: the compass a line.
nivel() {
  [ "$B" -ge 1 ] && [ "$B" -le 4 ]
}

sx_home
sx_screen
sx_start "$DIR/N41E002.hgt"
sx_wait_map
sx_shot mapa
sx_port "I|112" "command 112"
# The frame's buttons act once the view is drawn: its compass shows.
fin=$((SECONDS + 180))
while [ $SECONDS -lt $fin ] && sx_alive; do
  sleep 1
  cierra_aviso
  sx_shot vista
  [ "$(brujula vista)" -ge 30 ] && break
done
# Up to two passes: a box that showed during the first may have taken one of
# its clicks or the drag, and the camera is then set again from the initial
# view (the box shows once a run).
for pasada in 1 2; do
  AVISO=0
  # The camera is brought over the floor with the frame's first two buttons:
  # the initial view (orthographic, from above) and back to perspective from
  # it: 2.1 km up, south of the middle, looking north down 45 degrees.
  cierra_aviso
  xdotool mousemove 120 134 click 1
  cierra_aviso
  xdotool mousemove 153 134 click 1
  xdotool mousemove 330 300
  if ! espera_camara inicial 240 abajo; then
    [ $AVISO = 1 ] && [ $pasada = 1 ] && continue
    sx_fail "the camera does not look down 45 degrees over the ground after the initial view and perspective buttons (compass $B rows high)"
    break
  fi
  # From 45 degrees down to level: 0.01 rad a pixel, 79 pixels down.
  cierra_aviso
  xdotool mousemove 330 300 mousedown 3
  for j in $(seq 1 8); do xdotool mousemove_relative -- 0 10; sleep 0.05; done
  xdotool mousemove_relative -- 0 -1
  xdotool mouseup 3
  if ! espera_camara nivelada 240 nivel; then
    [ $AVISO = 1 ] && [ $pasada = 1 ] && { echo "$SX_NAME: the box showed while the view was turned: turned again"; continue; }
    sx_fail "the camera does not look level after the drag (compass $B rows high)"
    break
  fi
  # Nothing turns it further: the same pitch a moment later.
  sleep 2
  sx_shot despues
  B=$(brujula despues)
  echo "$SX_NAME: height of the compass a moment after the camera looked level: $B rows"
  nivel || sx_fail "the camera turned on after it looked level"
  break
done
sx_stop
sx_no_3d_errors

read -r azul superficie_ini < <(sx_pixels tally "$SX_SHOTS/inicial.png" --crop "$ABAJO" "$fondo" "$superficie")
echo "$SX_NAME: looking down, the valley floor shows ${azul:-} sea-level blue and ${superficie_ini:-} bare surface pixels"
sx_check "${azul:-0}" -gt 5000 "sea-level blue pixels of the floor" "the ground does not carry the relief's colours"
sx_check "${superficie_ini:-0}" -lt 2000 "bare surface pixels" "the ground shows the bare surface colour"
read -r cielo_izq < <(sx_pixels tally "$SX_SHOTS/nivelada.png" --crop "$IZQUIERDA" "$cielo")
read -r cielo_der < <(sx_pixels tally "$SX_SHOTS/nivelada.png" --crop "$DERECHA" "$cielo")
read -r cielo_centro < <(sx_pixels tally "$SX_SHOTS/nivelada.png" --crop "$CENTRO" "$cielo")
echo "$SX_NAME: looking level, sky pixels above eye level: ${cielo_izq:-} left, ${cielo_centro:-} down the valley, ${cielo_der:-} right"
sx_check "${cielo_centro:-0}" -gt 3000 "sky pixels down the valley" "the camera does not look level down the valley"
sx_check "${cielo_izq:-1000}" -lt 100 "sky pixels left of the valley" "the west wall does not rise above eye level"
sx_check "${cielo_der:-1000}" -lt 100 "sky pixels right of the valley" "the east wall does not rise above eye level"
sx_finish
