#!/usr/bin/env bash
# Starts the real program on a virtual screen with a script file on the
# command line that opens a local page of the temporary folder in the docked
# web navigator (OpenWebPage). The page's links are four coloured blocks,
# found on a screenshot and clicked with xdotool as a user does:
# "qvtx://Senderix.Exec(1001);" (the GPS download frame docks), a "qvtx://"
# script that saves a waypoint file, a .gpx file (the track is drawn on the
# map and the page stays) and "tour.sxs?n=5&m=7" (the script, run with
# n=5 and m=7 in front, saves a file whose name holds them). The navigator
# must show at the right of the window with the blocks drawn. The browser
# engine's own code deletes objects through a base of another size when a
# page goes (Qt WebEngine 6.4, allocation and release both inside it), which
# AddressSanitizer reports as a type mismatch: that check is off here.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool, import or
# convert.
#
#   tools/smoke/enlaces_web.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run xdotool import convert
sx_shots "${2:-}"
sx_home
# Chromium runs unsandboxed (CI runs as root) and draws without a GPU.
export TZ=UTC QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

temp=$SX_HOME/temp
mkdir -p "$temp"
python3 - "$temp/ridge.gpx" <<'PY'
import sys
pts = []
for k in range(121):
    t = 10 * 60 + k
    pts.append('<trkpt lat="%.5f" lon="%.5f"><ele>1000</ele><time>2026-07-01T%02d:%02d:00Z</time></trkpt>'
               % (42.0 + k * 0.0005, 2.0 + k * 0.0007, t // 60, t % 60))
open(sys.argv[1], 'w').write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="smoke" '
    'xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Link Ridge</name><trkseg>%s</trkseg></trk></gpx>\n'
    % ''.join(pts))
PY
# The script file of the page's link: its file name carries n and m.
cat >"$temp/tour.sxs" <<SXS
w = Senderix.CreateWpts();
b = w.CreateWpt();
c = Senderix.new("TCoord");
c.lon = 2.0;
c.lat = 42.0;
b.Coord = c;
f = "$SX_TMP/tour_";
f << n;
f << "_";
f << m;
f << ".wpt";
w.SaveAs(f);
SXS
bloque() {  # id colour href text
  printf '<a id="%s" href="%s" style="display:block;height:110px;margin:8px;background:%s;color:white">%s</a>\n' \
    "$1" "$3" "$2" "$4"
}
{
  echo '<html><head><title>Links</title></head><body style="margin:0;background:white">'
  bloque exec '#c81ec8' 'qvtx://Senderix.Exec(1001);' 'GPS'
  bloque guion '#e68c14' "qvtx://w=Senderix.CreateWpts();w.SaveAs(%22$SX_TMP/qvtx.wpt%22);" 'Script'
  bloque gpx '#14b414' 'ridge.gpx' 'Track'
  bloque sxs '#a01414' 'tour.sxs?n=5&amp;m=7' 'Tour'
  echo '</body></html>'
} >"$temp/enlaces.html"
printf 'Senderix.OpenWebPage("%s");\n' "$temp/enlaces.html" >"$SX_TMP/abre.sxs"

# The centre of each block on a screenshot ("id x y count" a line), the
# navigator's part of the window only (right of the middle).
bloques() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
colores = {"exec": (200, 30, 200), "guion": (230, 140, 20), "gpx": (20, 180, 20), "sxs": (160, 20, 20)}
suma = {k: [0, 0, 0] for k in colores}
for y in range(0, h, 2):
    for x in range(w // 2, w, 2):
        i = (y * w + x) * 3
        p = d[i:i + 3]
        for k, c in colores.items():
            if all(abs(p[j] - c[j]) < 12 for j in range(3)):
                s = suma[k]
                s[0] += x
                s[1] += y
                s[2] += 1
for k, (sx, sy, n) in suma.items():
    print(k, sx // n if n else 0, sy // n if n else 0, n)
PY
}
# Blue pixels of a track in the map's part of the window (left of the middle).
azules() {  # picture
  sx_pixels tally "$1" --crop 600x700+20+100 "b > 150 and r < 80 and g < 80"
}

sx_screen
export ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0"
sx_start "$SX_TMP/abre.sxs"
sx_wait_map
declare -A X Y N
visto=0
for ((i = 0; i < 90; i++)); do
  sx_shot pagina
  while read -r id x y n; do X[$id]=$x Y[$id]=$y N[$id]=$n; done < <(bloques "$SX_SHOTS/pagina.png")
  if [ "${N[exec]:-0}" -gt 500 ] && [ "${N[sxs]:-0}" -gt 500 ]; then visto=1; break; fi
  sleep 1
done
echo "$SX_NAME: blocks seen: exec ${N[exec]:-0} guion ${N[guion]:-0} gpx ${N[gpx]:-0} sxs ${N[sxs]:-0}"
[ $visto = 1 ] || sx_fail "the docked navigator does not show the page's links"
if [ $visto = 1 ]; then
  ventana=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
  # The navigator docks at the right: the blocks lie in the window's right part.
  [ "${X[exec]}" -gt 640 ] || sx_fail "the navigator is not docked at the right (x ${X[exec]})"
  azul_antes=$(azules "$SX_SHOTS/pagina.png")
  pulsa() {  # id
    xdotool mousemove "${X[$1]}" "${Y[$1]}" sleep 0.3 click 1
  }
  pulsa sxs
  for ((i = 0; i < 60; i++)); do [ -s "$SX_TMP/tour_5_7.wpt" ] && break; sleep 0.5; done
  [ -s "$SX_TMP/tour_5_7.wpt" ] || sx_fail "tour.sxs?n=5&m=7 did not run with n=5 and m=7: $(ls "$SX_TMP")"
  pulsa guion
  for ((i = 0; i < 60; i++)); do [ -s "$SX_TMP/qvtx.wpt" ] && break; sleep 0.5; done
  [ -s "$SX_TMP/qvtx.wpt" ] || sx_fail "the qvtx script link did not run"
  pulsa gpx
  azul=0
  for ((i = 0; i < 60; i++)); do
    sleep 1
    sx_shot track
    azul=$(azules "$SX_SHOTS/track.png")
    [ "$azul" -gt $((azul_antes + 200)) ] && break
  done
  sx_check "$azul" -gt $((azul_antes + 200)) "blue track pixels on the map (before: $azul_antes)" \
    "the GPX link did not open the track on the map"
  # The page stays where it was.
  while read -r id x y n; do N[$id]=$n; done < <(bloques "$SX_SHOTS/track.png")
  [ "${N[gpx]:-0}" -gt 500 ] || sx_fail "the page did not stay after the GPX link"
  sx_shot antes_gps
  # The GPS download frame docks below the map, which shrinks: the band
  # above the window's bottom turns from the map's white to the frame's grey.
  gris() {  # picture
    sx_pixels tally "$1" --crop 640x90+50+640 "200 < r < 250 and abs(r - g) < 5 and abs(g - b) < 5"
  }
  gris_antes=$(gris "$SX_SHOTS/antes_gps.png")
  pulsa exec
  for ((i = 0; i < 30; i++)); do
    sleep 1
    sx_shot gps
    gris_gps=$(gris "$SX_SHOTS/gps.png")
    [ "$gris_gps" -gt $((gris_antes + 20000)) ] && break
  done
  sx_check "$gris_gps" -gt $((gris_antes + 20000)) "grey pixels of the band below the map after Exec(1001) (before: $gris_antes)" \
    "qvtx://Senderix.Exec(1001); showed no GPS frame"
fi
sx_stop "links"
sx_screen_end
sx_finish
