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
# (shown once a run, at any slow frame after the view is resized). The box is
# modal: while it shows, the frame's buttons and drags are lost, also those
# sent just before it showed. It is closed whenever it shows, before each use
# of the mouse and each screenshot; true, and AVISO=1, when one was closed.
AVISO=0
cierra_aviso() {
  local w cerrado=1
  for w in $(sx_windows); do
    if xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep _NET_WM_STATE_MODAL >/dev/null; then
      echo "$SX_NAME: the slow-driver box showed; closed"
      sx_escape_closes "$w" "the slow-driver box"
      cerrado=0
      AVISO=1
    fi
  done
  return $cerrado
}

sx_home
sx_screen
sx_start "$DIR/N41E002.hgt"
sx_wait_map
sx_shot mapa
sx_port "I|112" "command 112"
# A loaded machine may draw the first frames slowly enough for the
# slow-driver box (shown once a run): it goes before the mouse is used. The
# ground is waited for, up to a minute: the floor's blue or the bare surface.
for i in $(seq 1 12); do
  sleep 5
  cierra_aviso && sleep 1
  sx_shot inicial
  read -r a s < <(sx_pixels tally "$SX_SHOTS/inicial.png" --crop "$ABAJO" "$fondo" "$superficie")
  [ $((${a:-0} + ${s:-0})) -gt 5000 ] && break
done
# The view is turned as below; when the box showed meanwhile, a click or the
# drag may have been lost, and the view is turned once more from the initial
# view (the box shows once a run).
for pasada in 1 2; do
  AVISO=0
  # The camera is brought over the floor with the frame's first two buttons:
  # the initial view (orthographic, from above) and back to perspective from
  # it: 2.1 km up, south of the middle, looking north down 45 degrees.
  cierra_aviso
  xdotool mousemove 120 134 click 1
  sleep 3
  cierra_aviso
  xdotool mousemove 153 134 click 1
  sleep 3
  xdotool mousemove 330 300
  for i in $(seq 1 10); do
    sleep 2
    cierra_aviso
    sx_shot inicial
    read -r a s < <(sx_pixels tally "$SX_SHOTS/inicial.png" --crop "$ABAJO" "$fondo" "$superficie")
    [ $((${a:-0} + ${s:-0})) -gt 5000 ] && break
  done
  sleep 2
  cierra_aviso
  sx_shot inicial
  # From 45 degrees down to level: 0.01 rad a pixel, 79 pixels down. A loaded
  # machine draws the turned camera late, some minutes after the drag: any new
  # picture of the view shows that the drag was taken, and only a drag that
  # changed nothing in two minutes is made again (once each frame drew late,
  # and a second turn on top of the first looked up into the sky).
  VISTA="110 130 550 520"
  for intento in 1 2 3; do
    cierra_aviso
    xdotool mousemove 330 300 mousedown 3
    for j in $(seq 1 8); do xdotool mousemove_relative -- 0 10; sleep 0.05; done
    xdotool mousemove_relative -- 0 -1
    xdotool mouseup 3
    girada=0
    for i in $(seq 1 60); do
      sleep 2
      # A box that showed may have taken the drag: waited for a while, then made again.
      cierra_aviso
      sx_shot nivelada
      [ "$(sx_differ inicial nivelada $VISTA)" -gt 2000 ] && { girada=1; break; }
    done
    [ $girada = 1 ] && break
  done
  # The view is measured once it holds still (a frame drawn in the middle of
  # the drag shows half a turn): two screenshots alike 3 s apart.
  for i in $(seq 1 20); do
    sleep 3
    cierra_aviso
    cp "$SX_SHOTS/nivelada.png" "$SX_SHOTS/antes_nivelada.png"
    sx_shot nivelada
    [ "$(sx_differ antes_nivelada nivelada $VISTA)" -lt 50 ] && break
  done
  [ $AVISO = 0 ] && break
  echo "$SX_NAME: the box showed while the view was turned: turned again"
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
