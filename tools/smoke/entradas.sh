#!/usr/bin/env bash
# Starts the real program in English on a virtual screen with a small
# document (a track, a waypoint list, a route, a calibrated map and a relief,
# the data tree docked) and activates, with the mouse as a user does, every
# entry of one group: one menu of the menu bar with its submenus, the buttons
# of the bars, the context menu of one element of the data tree, or the map's
# context menu at one element. The program's command trace
# (SENDERIX_TRACE_COMMANDS) tells which command each click ran and which
# windows and frames showed: the command must be the one the entry holds, an
# "Open..." entry must open an open dialog, a "Save..." one a save dialog, a
# "Properties" one must bring the properties in front; a dialog that opens is
# closed with Escape. A window that will not close, or the program ending,
# starts it afresh and the walk goes on. Each disagreement fails with the
# entry's path. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick.
#
#   tools/smoke/entradas.sh path/to/senderix GROUP [out_dir]
#
# GROUP: menu:N (the N-th menu of the bar, from 0), bars, tree:KIND (root,
# maps, reliefs, tracks, waypoints, waypoints+ for a waypoint of the list,
# routes) or map:KIND (track, waypoint, map, relief: the element clicked,
# then a right click on it; without the relief, whose tile would make the
# map too small, or with the relief alone).
# The screenshots (menu_N.png: each menu as the first start opens it) and the
# trace stay in out_dir when one is given.
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix GROUP [out_dir]" "$@"
GROUP=$2
sx_need xvfb-run import xdotool convert
# Entries that show a page (a track's report) start the web engine, whose
# sandbox will not start as root, as checks often run, nor find a GPU.
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

DOC=$SX_TMP/doc
mkdir -p "$DOC"
# The track runs across the middle of the map; the route and the waypoints
# lie beside it.
cat >"$DOC/senda.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>senda</name><trkseg>
<trkpt lat="41.4700" lon="1.9300"><ele>500</ele><time>2024-05-01T08:00:00Z</time></trkpt>
<trkpt lat="41.4800" lon="1.9500"><ele>620</ele><time>2024-05-01T08:20:00Z</time></trkpt>
<trkpt lat="41.4850" lon="1.9700"><ele>700</ele><time>2024-05-01T08:40:00Z</time></trkpt>
<trkpt lat="41.4950" lon="1.9900"><ele>840</ele><time>2024-05-01T09:00:00Z</time></trkpt>
</trkseg></trk>
</gpx>
GPX
cat >"$DOC/cimas.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="41.5050" lon="1.9400"><ele>812</ele><name>Cim</name></wpt>
<wpt lat="41.4550" lon="1.9850"><ele>540</ele><name>Coll</name></wpt>
</gpx>
GPX
cat >"$DOC/vuelta.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>Vuelta</name>
<rtept lat="41.4600" lon="1.9400"><name>R1</name></rtept>
<rtept lat="41.4650" lon="1.9600"><name>R2</name></rtept>
<rtept lat="41.4600" lon="1.9800"><name>R3</name></rtept>
</rte>
</gpx>
GPX
# The map: yellow with a grey grid, over the track's square.
read -r E0 N0 E1 N1 < <(python3 - <<'PY'
import math
def utm(lat, lon, zona=31):
    a, f = 6378137.0, 1 / 298.257223563
    e2 = f * (2 - f)
    k0 = 0.9996
    lon0 = math.radians((zona - 1) * 6 - 180 + 3)
    p, l = math.radians(lat), math.radians(lon)
    n = a / math.sqrt(1 - e2 * math.sin(p) ** 2)
    t = math.tan(p) ** 2
    c = e2 / (1 - e2) * math.cos(p) ** 2
    A = math.cos(p) * (l - lon0)
    m = a * ((1 - e2 / 4 - 3 * e2 ** 2 / 64) * p - (3 * e2 / 8 + 3 * e2 ** 2 / 32) * math.sin(2 * p)
             + (15 * e2 ** 2 / 256) * math.sin(4 * p))
    x = k0 * n * (A + (1 - t + c) * A ** 3 / 6) + 500000
    y = k0 * (m + n * math.tan(p) * (A ** 2 / 2 + (5 - t + 9 * c) * A ** 4 / 24))
    return x, y
e0, n0 = utm(41.52, 1.91)
e1, n1 = utm(41.44, 2.01)
print(int(e0), int(n0), int(e1), int(n1))
PY
)
convert -size 400x400 xc:'#ffff00' -fill none -stroke '#808080' \
  -draw "line 100,0 100,399" -draw "line 200,0 200,399" -draw "line 300,0 300,399" \
  -draw "line 0,100 399,100" -draw "line 0,200 399,200" -draw "line 0,300 399,300" "PNG24:$DOC/mapa.png"
sx_ozi_map "$DOC/mapa.map" mapa mapa.png 400 400 "$E0" "$N0" "$E1" "$N1"
# The relief: one SRTM tile under all of it, rising from west to east.
sx_hgt "$DOC/N41E001.hgt" 300 1400

# The points of the map group in the first screenshot: "kind x y" lines.
puntos() {  # picture
  python3 "$SX_DIR/entradas.py" --points "$1"
}

ESTADO=$SX_TMP/estado.json
PLANTILLA=$SX_TMP/plantilla
sx_home "$PLANTILLA"
printf '[General]\r\nnum_idioma=0\r\n[Vistas]\r\nVer_Arbol=1\r\n' >>"$PLANTILLA/gps.ini"
sx_screen
# The web engine's own sized deletes mismatch (inside Chromium, at its end).
export ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0"
for ((vez = 1; vez <= 12; vez++)); do
  # Each start in a fresh copy of the program folder: what a command wrote
  # into gps.ini stays with that start.
  SX_HOME=$SX_TMP/h$vez
  rm -rf "$SX_HOME"
  cp -r "$PLANTILLA" "$SX_HOME"
  sx_runtime
  TRAZA=$SX_SHOTS/traza_$vez.txt
  export SENDERIX_TRACE_COMMANDS=$TRAZA
  case $GROUP in
    map:relief) sx_start "$DOC/N41E001.hgt" ;;
    # The relief's tile would make the map too small to click on.
    map:*) sx_start "$DOC/senda.gpx" "$DOC/cimas.gpx" "$DOC/vuelta.gpx" "$DOC/mapa.map" ;;
    *) sx_start "$DOC/senda.gpx" "$DOC/cimas.gpx" "$DOC/vuelta.gpx" "$DOC/mapa.map" "$DOC/N41E001.hgt" ;;
  esac
  unset SENDERIX_TRACE_COMMANDS
  sx_wait_map 9
  sleep 2
  sx_shot inicio_$vez
  puntos_grupo=()
  if [[ $GROUP == map:* ]]; then
    read -r _ PX PY < <(puntos "$SX_SHOTS/inicio_$vez.png" | grep "^${GROUP#map:} ")
    if [ -z "${PX:-}" ]; then
      sx_fail "map: no ${GROUP#map:} found on the map (screenshot inicio_$vez)"
      sx_stop
      break
    fi
    puntos_grupo=("$PX" "$PY")
  fi
  python3 "$SX_DIR/entradas.py" "$GROUP" "$TRAZA" "$SX_PID" "$ESTADO" "$SX_SHOTS" "${puntos_grupo[@]}" \
    >"$SX_SHOTS/informe_$vez.txt"
  rc=$?
  grep -E "^(PLAN|ENTRY|SKIP)" "$SX_SHOTS/informe_$vez.txt" | sed "s/^/$SX_NAME: /"
  while IFS=$'\t' read -r _ que; do
    sx_fail "$que"
  done < <(grep "^FAIL" "$SX_SHOTS/informe_$vez.txt")
  sx_shot fin_$vez
  if sx_alive; then
    sx_stop
  else
    wait "$SX_PID" 2>/dev/null
    SX_PID=
    # Why it ended, when it said so.
    tail -n 40 "$SX_ERR" | sed "s/^/$SX_NAME: stderr: /"
  fi
  [ $rc = 3 ] || break
  echo "$SX_NAME: started afresh"
done
[ $rc = 3 ] && sx_fail "$GROUP: not done after $((vez - 1)) starts"
sx_finish
