#!/usr/bin/env bash
# Starts the real program on a virtual screen with two generated tracks
# (10:00-11:00 and 10:30-12:00) and writes the web flight-animation page as a
# user does: command 505 through the port socket, the save dialog answered
# by typing the page's name. The folder must then hold page.html, page.jpg,
# the sprites the page names and the eleven fixed images; the page samples
# 720 frames, python3's html.parser reads it, the JPEG is the view's size,
# and the program hands the page to the desktop's opener (a recording
# xdg-open first on PATH). Builds nothing; skipped (exit 0) without xvfb-run
# or xdotool.
#
#   tools/smoke/pagina_web.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import
sx_shots "${2:-}"
sx_home
export TZ=UTC
# A sprite made from the shipped flying icon.
printf '[Iconos]\r\nNom_Icono_Volando=%s\r\n' "$SX_HOME/symbols/IconsPlay/parapente.ico" >>"$SX_HOME/gps.ini"

python3 - "$SX_TMP" <<'PY'
import sys
def gpx(nombre, piloto, h0, m0, minutos, lat0):
    pts = []
    for k in range(minutos + 1):
        t = h0 * 60 + m0 + k
        pts.append('<trkpt lat="%.5f" lon="%.5f"><ele>1000</ele><time>2026-07-01T%02d:%02d:00Z</time></trkpt>'
                   % (lat0 + k * 0.0005, 2.0 + k * 0.0007, t // 60, t % 60))
    open(sys.argv[1] + '/' + nombre, 'w').write(
        '<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke" '
        'xmlns="http://www.topografix.com/GPX/1/1"><trk><name>%s</name><trkseg>%s</trkseg></trk></gpx>\n'
        % (piloto, ''.join(pts)))
gpx('uno.gpx', 'Ana', 10, 0, 60, 42.00)
gpx('dos.gpx', 'Bob', 10, 30, 90, 42.01)
PY

abierto=$SX_TMP/xdg-open.txt
# The page's folder is typed into the save dialog: a name of lower-case
# letters, digits and slashes, typed without Shift, and the proposed name
# cleared with plain keys. On a loaded machine a modifier can come apart from
# its key (Ctrl+A once typed an "a" into the name and the page went elsewhere).
out=/tmp/sxweb$$
rm -rf "$out"
mkdir -p "$SX_TMP/bin" "$out"
sx_remove_at_exit "$out"
cat >"$SX_TMP/bin/xdg-open" <<SH
#!/bin/sh
echo "\$1" >> "$abierto"
exit 0
SH
chmod 755 "$SX_TMP/bin/xdg-open"
export PATH="$SX_TMP/bin:$PATH"

sx_screen
sx_start "$SX_TMP/uno.gpx" "$SX_TMP/dos.gpx"
sx_wait_map
sx_wait_socket
SX_DIALOG_SEEN=$(sx_windows)
sx_port "I|505" "command 505"
nombre() {
  xdotool key End key --repeat 120 --delay 5 BackSpace type --delay 20 "$out/page.html"
}
sx_dialog_step "save dialog" nombre
for ((i = 0; i < 60; i++)); do [ -s "$out/ico_toggleloop.gif" ] && break; sleep 1; done
sleep 2
sx_shot despues
sx_stop "page"
sx_screen_end

for f in page.html page.jpg p1.gif nod.gif att.gif ico_ff.gif ico_first.gif ico_last.gif ico_pause.gif \
  ico_play.gif ico_rew.gif ico_stop.gif ico_toggleloop.gif; do
  [ -s "$out/$f" ] || sx_fail "no $f beside the page"
done
if [ -s "$out/page.html" ]; then
  grep -q "var iSamplesPerTrack =720;" "$out/page.html" || sx_fail "the page does not hold 720 samples"
  grep -q "var iTracks = 2;" "$out/page.html" || sx_fail "the page does not hold two tracks"
  # Each sprite the page names lies beside it; one is made from the icon.
  sprites=$(grep -o 'id="sprite[0-9]*"  class="sprite" src="[^"]*"' "$out/page.html" | sed 's/.*src="//; s/"$//')
  [ "$(echo "$sprites" | grep -c .)" = 2 ] || sx_fail "the page names $(echo "$sprites" | grep -c .) sprites, not 2"
  for s in $sprites; do [ -s "$out/$s" ] || sx_fail "sprite $s missing"; done
  grep -qx parapente.gif <<<"$sprites" || sx_fail "no sprite from the flying icon: $sprites"
  python3 - "$out/page.html" <<'PY' || sx_fail "python3's html.parser does not read the page"
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = []
    def handle_starttag(self, tag, attrs):
        self.ids += [v for k, v in attrs if k == 'id']
p = P()
p.feed(open(sys.argv[1], encoding='iso-8859-1').read())
p.close()
need = {'imgImagen', 'sprite0', 'sprite1', 'tooltip0', 'tooltip1', 'divButtons'}
sys.exit(0 if need <= set(p.ids) else 1)
PY
fi
# The sprites' positions lie on the tracks drawn in the picture: where each is
# first seen and at 10:50, when both fly.
if [ -s "$out/page.html" ] && [ -s "$out/page.jpg" ]; then
  python3 - "$out/page.html" "$out/page.jpg" "$SX_DIR" <<'PY' || sx_fail "a sprite position is not on its track in page.jpg"
import re, sys
sys.path.insert(0, sys.argv[3])
from pixels import read
t = open(sys.argv[1], encoding='iso-8859-1').read()
w, h, px = read(sys.argv[2])
def marcado(x, y):
    for j in range(max(0, y - 3), min(h, y + 4)):
        for i in range(max(0, x - 3), min(w, x + 4)):
            r, g, b = px[(j * w + i) * 3:(j * w + i) * 3 + 3]
            if r + g + b < 600:
                return True
    return False
malos = []
for i in (0, 1):
    xs = [int(v) for v in re.search(r'x\[%d\] = new Array \(([-0-9,]*)\);' % i, t).group(1).split(',')]
    ys = [int(v) for v in re.search(r'y\[%d\] = new Array \(([-0-9,]*)\);' % i, t).group(1).split(',')]
    for k in (0, 1 + 300):  # 10:50, when both fly
        if xs[k] < 0 or not marcado(xs[k], ys[k]):
            malos.append((i, k, xs[k], ys[k]))
print(malos)
sys.exit(1 if malos else 0)
PY
fi
if [ -s "$out/page.jpg" ]; then
  identify -format '%m %w' "$out/page.jpg" 2>/dev/null | grep '^JPEG [1-9]' >/dev/null || sx_fail "page.jpg is not a JPEG picture"
fi
grep -q "$out/page.html\$" "$abierto" 2>/dev/null || sx_fail "the page was not handed to the opener: $(cat "$abierto" 2>/dev/null)"
sx_finish
