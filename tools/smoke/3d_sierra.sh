#!/usr/bin/env bash
# Starts the real program on a virtual screen with a made-up whole SRTM tile
# (N41E002.hgt, 1201 x 1201, one degree square) of mountains from about 250
# to 2100 m, ridges and valleys a few kilometres apart with slopes of up to
# 30 degrees, opens the 3D view through the port interface (I|112) without
# touching the camera, and does the same with a flat tile. The view a relief
# opens with must show the mountains as relief: slopes lit on one side and
# shaded on the other. A flat plane seen obliquely only darkens or fades row
# by row, with distance; lit slopes change brightness along every row. So the
# check measures, over the ground of the picture (below the logo, above the
# compass and the status bar), how much the luminance varies about the mean
# of its own row (pixels.py shading), pixel by pixel and in squares of 20
# pixels: the mountains must pass a limit the flat tile stays under in both.
# Seen from afar, a whole tile's mountains are a fine grain of lit and shaded
# pixels on a flat slab, which passes the first measure but not the second:
# relief looks like relief when its slopes are large in the picture. With the flat tile comes a flight over its middle: the bar's Play
# must bring the replay into the view, the glider's red wing large in the
# picture and moving from one screenshot to the next. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
#
#   tools/smoke/3d_sierra.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert xdotool

# Above what a flat tile reaches (about 2 to 4: the model's edges, fog) and
# what the mountains reach seen with the sun behind the camera (about 3.5).
LIMITE=6
# In squares of 20 pixels: the whole tile's mountains seen from 70 km reach
# about 3.5, from 11 km about 8.5.
LIMITE_CUADROS=6

mkdir -p "$SX_TMP/sierra" "$SX_TMP/llano"
python3 - "$SX_TMP/sierra/N41E002.hgt" "$SX_TMP/llano/N41E002.hgt" "$SX_TMP/llano/vuelo.gpx" <<'PY'
import math, random, struct, sys
# Ridges 7 km apart running from north-west to south-east, bent by a fine noise and raised by a
# broad one, the same mountains every run.
random.seed(11)
def rejilla(k):
    return [[random.random() for _ in range(k + 1)] for _ in range(k + 1)]
def suave(r, k, x, y):
    fx, fy = x * k, y * k
    i, j = min(int(fx), k - 1), min(int(fy), k - 1)
    a, b = fx - i, fy - j
    a, b = a * a * (3 - 2 * a), b * b * (3 - 2 * b)
    return (r[j][i] * (1 - a) + r[j][i + 1] * a) * (1 - b) + (r[j + 1][i] * (1 - a) + r[j + 1][i + 1] * a) * b
ancha, fina = rejilla(6), rejilla(40)
c, s = math.cos(math.radians(35)), math.sin(math.radians(35))
n = 1201
with open(sys.argv[1], "wb") as f:
    for fila in range(n):
        y = 1 - fila / (n - 1)
        alturas = []
        for col in range(n):
            x = col / (n - 1)
            F, G = suave(ancha, 6, x, y), suave(fina, 40, x, y)
            cresta = 1 - abs(math.sin(math.pi * (x * 83.5 * c + y * 111.2 * s) / 7.0 + 3.0 * G))
            alturas.append(round(200 + 1400 * (0.3 + 0.7 * F) * cresta + 400 * F + 150 * G))
        f.write(struct.pack(">%dh" % n, *alturas))
with open(sys.argv[2], "wb") as f:
    f.write(struct.pack(">h", 300) * (n * n))
# Ten minutes of a glider circling 300 m round the middle, 10 degrees and
# 5 m up each 5 s: the wing turns from one picture to the next.
puntos = "".join('<trkpt lat="%.6f" lon="%.6f"><ele>%d</ele><time>2024-05-01T12:%02d:%02dZ</time></trkpt>'
                 % (41.5 + 300 * math.sin(math.radians(10 * i)) / 111320,
                    2.5 + 300 * math.cos(math.radians(10 * i)) / (111320 * math.cos(math.radians(41.5))),
                    2000 + 5 * i, i * 5 // 60, i * 5 % 60) for i in range(120))
with open(sys.argv[3], "w") as f:
    f.write('<?xml version="1.0"?><gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">'
            "<trk><name>vuelo</name><trkseg>" + puntos + "</trkseg></trk></gpx>")
PY

# The ground: what is neither the sky's blue, the frame's grey nor the olive
# of the background beyond the model's edges.
suelo="not (b > 150 and b > r + 60 and b > g + 30) and not (abs(r - g) < 4 and abs(g - b) < 4 and r > 200)"
suelo="$suelo and not (abs(r - g) < 4 and b < 8 and r > 140)"
# The 3D picture's ground part: below the logo, above the compass.
CAJA=410x340+110+220

# The glider's wing: the default 3D glider's red, lit.
ala="r > 120 and g < r // 3 and b < r // 3"

sx_screen
# Opens the 3D view on the tile of the folder (and the flight there, if
# any); n and sd of its settled picture.
sombreado() {  # name
  sx_home
  sx_start "$SX_TMP/$1/N41E002.hgt" $(ls "$SX_TMP/$1/"*.gpx 2>/dev/null)
  sx_wait_map
  sx_port "I|112" "command 112"
  # A loaded machine draws the first frames late (and may show the
  # slow-driver box once): the picture is taken again until the ground fills
  # it and two pictures in a row measure alike, up to a minute and a half.
  local i antes=
  for i in $(seq 1 18); do
    sleep 5
    xdotool key Escape
    sleep 1
    sx_shot "$1"
    read -r n sd < <(sx_pixels shading "$SX_SHOTS/$1.png" --crop "$CAJA" --ground "$suelo")
    [ "${n:-0}" -gt 40000 ] && [ "$sd" = "$antes" ] && break
    antes=$sd
  done
  read -r _ sd_cuadros < <(sx_pixels shading "$SX_SHOTS/$1.png" --crop "$CAJA" --ground "$suelo" --cell 20)
  [ -e "$SX_TMP/$1/vuelo.gpx" ] && replay
  sx_stop "$1"
  sx_no_3d_errors
}

# Play on the 3D bar (its fifth button), then the wing's pixels in the
# picture before and after, and how much the picture changed 3 s later (the
# camera follows the glider over a plain: what changes is the wing turning).
replay() {
  read -r ala_antes < <(sx_pixels tally "$SX_SHOTS/llano.png" --crop "$CAJA" "$ala")
  xdotool mousemove 204 134 click 1
  local i
  for i in $(seq 1 20); do
    sleep 1
    xdotool key Escape
    sx_shot play
    read -r ala_play < <(sx_pixels tally "$SX_SHOTS/play.png" --crop "$CAJA" "$ala")
    [ "${ala_play:-0}" -gt 5000 ] && break
  done
  sleep 3
  sx_shot play_luego
  movido=$(sx_differ play play_luego 110 220 520 560)
}

sombreado sierra
n_sierra=$n sd_sierra=$sd cuadros_sierra=$sd_cuadros
sombreado llano
n_llano=$n sd_llano=$sd cuadros_llano=$sd_cuadros
echo "$SX_NAME: mountains: ${n_sierra:-} ground pixels varying by ${sd_sierra:-} along their rows," \
  "${cuadros_sierra:-} in squares; flat: ${n_llano:-} varying by ${sd_llano:-}, ${cuadros_llano:-} in squares"
sx_check "${n_sierra:-0}" -gt 40000 "ground pixels of the mountains' opening view" "the opening view shows little ground"
sx_check "${n_llano:-0}" -gt 40000 "ground pixels of the flat tile's opening view" "the opening view shows little ground"
sx_check "$(printf '%.0f' "${sd_llano:-99}")" -lt $LIMITE "luminance variation along the rows of the flat ground" \
  "a flat tile's plane varies along its rows: the measure does not tell relief"
sx_check "$(printf '%.0f' "${sd_sierra:-0}")" -ge $LIMITE "luminance variation along the rows of the mountains" \
  "the opening view shows the mountains as a flat plane"
sx_check "$(printf '%.0f' "${cuadros_llano:-99}")" -lt $LIMITE_CUADROS "the same in squares of 20 pixels, flat ground" \
  "a flat tile's plane varies along its rows in squares: the measure does not tell relief"
sx_check "$(printf '%.0f' "${cuadros_sierra:-0}")" -ge $LIMITE_CUADROS "the same in squares of 20 pixels, mountains" \
  "the opening view shows the mountains too small to see as relief: a flat slab seen from afar"
sx_check "${ala_antes:-99999}" -lt 500 "red wing pixels before Play" "the opening view shows red where no glider is"
sx_check "${ala_play:-0}" -gt 5000 "red wing pixels once Play is pressed" "Play shows no glider in the 3D view"
sx_check "${movido:-0}" -gt 2000 "pixels changed by 3 s of replay" "the replay does not move in the 3D view"
sx_finish
