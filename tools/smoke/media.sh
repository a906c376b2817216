#!/usr/bin/env bash
# Starts the real program on a virtual screen with a flight whose third point
# carries an attached picture (a plain orange JPEG) and replays it through the
# port socket (706): the animation passes the point and the docked "Media"
# frame shows the picture, so the screen fills with its colour. A second start
# with a three-frame Motion JPEG AVI (plain green, written here) attached to
# the point shows the video's colour in the same frame. Builds nothing;
# skipped (exit 0) without xvfb-run and ImageMagick's import and convert.
#
#   tools/smoke/media.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import convert

sx_home
convert -size 320x240 xc:'#ff8000' -quality 95 "$SX_TMP/foto.jpg"
convert -size 160x120 xc:'#00c040' -quality 95 "$SX_TMP/verde.jpg"
# A Motion JPEG AVI 1.0 of three frames at 2 a second, each the green picture.
python3 - "$SX_TMP/verde.jpg" "$SX_TMP/video.avi" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
n, w, h, fps = 3, 160, 120, 2
def chunk(cc, data):
    return cc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
def lista(tipo, data):
    return b"LIST" + struct.pack("<I", len(data) + 4) + tipo + data
avih = struct.pack("<14I", 1000000 // fps, 0, 0, 0x10, n, 0, 1, len(jpeg), w, h, 0, 0, 0, 0)
strh = b"vids" + b"MJPG" + struct.pack("<IHHIIIIIIIiHHHH", 0, 0, 0, 0, 1, fps, 0, n, len(jpeg), 0xFFFFFFFF, 0, 0, 0, w, h)
strf = struct.pack("<IiiHH4sIiiII", 40, w, h, 1, 24, b"MJPG", w * h * 3, 0, 0, 0, 0)
hdrl = lista(b"hdrl", chunk(b"avih", avih) + lista(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
frames, idx, pos = b"", b"", 4
for i in range(n):
    c = chunk(b"00dc", jpeg)
    idx += b"00dc" + struct.pack("<III", 0x10, pos, len(jpeg))
    pos += len(c)
    frames += c
movi = lista(b"movi", frames)
cuerpo = b"AVI " + hdrl + movi + chunk(b"idx1", idx)
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(cuerpo)) + cuerpo)
PY

# A ten-minute flight, a point a second; the third point carries the file.
vuelo() {  # file attachment
  python3 - "$1" "$2" <<'PY'
import sys
lineas = ["AXXX001 FlightLogger 2.1", "HFDTE140723", "HFPLTPILOTINCHARGE:Ana", "HFDTMGPSDATUM:WGS-1984"]
for i in range(600):
    s = 12 * 3600 + i
    lat, lon = 46.5 + 0.00003 * i, 8.0 + 0.00004 * i
    def dm(v, ancho):
        g = int(v)
        return "%0*d%05d" % (ancho, g, int(round((v - g) * 60 * 1000)))
    lineas.append("B%02d%02d%02d%sN%sEA%05d%05d" % (s // 3600, s // 60 % 60, s % 60, dm(lat, 2), dm(lon, 3),
                                                  1500 + i, 1500 + i))
    if i == 2:
        lineas.append("LSENDERIXTRA" + sys.argv[2] + ",0")
with open(sys.argv[1], "w") as f:
    f.write("\r\n".join(lineas) + "\r\n")
PY
}

# Pixels of a colour on the screen above the status bar.
cuenta() {  # shot colour
  sx_pixels count "$SX_SHOTS/$1.png" "$2" --within 40 --box 0 0 1280 -40
}

una_vez() {  # name file colour what
  local nombre=$1 fichero=$2 color=$3
  vuelo "$SX_TMP/$nombre.igc" "$fichero"
  sx_runtime
  sx_screen
  sx_start "$SX_TMP/$nombre.igc"
  sx_wait_map
  sx_shot "${nombre}_antes"
  sx_port "I|706"
  local visto=0 fin=$((SECONDS + 90))
  # The animation reaches the attached point later on a loaded machine; the
  # limit is on the clock, as each screenshot is slow there too.
  while ((SECONDS < fin)); do
    sleep 1
    sx_shot "$nombre"
    visto=$(cuenta "$nombre" "$color")
    [ "$visto" -gt 5000 ] && break
  done
  sx_port "I|707"
  sx_stop "$nombre: "
  sx_screen_end
  sx_check "$(cuenta "${nombre}_antes" "$color")" -lt 2000 "pixels of the $4's colour before play" \
    "the $4's colour is on the screen before play"
  sx_check "$visto" -gt 5000 "pixels of the $4's colour in the media frame" "the media frame does not show the $4"
}

una_vez foto "$SX_TMP/foto.jpg" 255,128,0 picture
una_vez video "$SX_TMP/video.avi" 0,192,64 video
sx_finish
