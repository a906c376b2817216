#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps that
# overlap by half, then drives its map commands by id through the port socket
# as another program would: 335 blends the first map of the display order
# over the other (the pure colours of the overlap give way), 335 again draws
# it whole once more, and 302 closes every map (no map colour is left).
# Then starts it again with a copy of a track, selects the track with a click
# and saves it as DXF (753, the file and projection dialogs answered with the
# keyboard): GDAL's ogrinfo must read one line with the track's points.
# The view of both maps exported as a picture (550) holds their colours where
# the screen shows them, and the one map saved as JPEG 2000 (363, the ratio
# question answered) reads in GDAL and opens again.
# Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick; the parts
# with dialogs without xdotool, the DXF part without ogrinfo (gdal-bin).
#
#   tools/smoke/elementos.sh path/to/senderix track [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix track [out_dir]" "$@"
sx_need xvfb-run import convert

# a: red left half, blue right half; b: all green, over a's blue half and east of it.
sx_two_maps "$SX_TMP" 430400
sx_home
sx_screen
# The pixels of pure red and blue (map a), and of pure green (map b).
colores() {
  local r b g
  read -r r b g < <(sx_pixels count "$SX_SHOTS/$1.png" 255,0,0 0,0,255 0,255,0)
  echo "$((r + b)) $g"
}
sx_start "$SX_TMP/a.map" "$SX_TMP/b.map"
# The program may start late on a loaded machine: the maps must show first,
# and each command's picture is waited for until it changes (up to 30 s).
sx_wait_map
for ((i = 0; i < 60; i++)); do
  sx_shot antes
  read -r a b <<<"$(colores antes)"
  [ "${a:-0}" -gt 2000 ] && [ "${b:-0}" -gt 2000 ] && break
  sleep 1
done
previo=antes
for paso in 335:mezcla 335:entera 302:cerrados; do
  sx_port "I|${paso%%:*}" "command ${paso%%:*}"
  for ((i = 0; i < 30; i++)); do
    sleep 1
    sx_shot "${paso##*:}"
    [ "$(colores "${paso##*:}")" != "$(colores "$previo")" ] && break
  done
  # The change may come in more than one repaint.
  sleep 2
  sx_shot "${paso##*:}"
  previo=${paso##*:}
done
sx_stop

for f in antes mezcla entera cerrados; do
  [ -s "$SX_SHOTS/$f.png" ] || sx_fail "no screenshot $f"
done
if [ "$SX_FAILURES" -eq 0 ]; then
  read -r a_antes b_antes <<<"$(colores antes)"
  read -r a_mezcla b_mezcla <<<"$(colores mezcla)"
  read -r a_entera b_entera <<<"$(colores entera)"
  read -r a_cerrados b_cerrados <<<"$(colores cerrados)"
  echo "$SX_NAME: map pixels (a b): before $a_antes $b_antes, blended $a_mezcla $b_mezcla," \
       "whole $a_entera $b_entera, closed $a_cerrados $b_cerrados"
  [ "$a_antes" -gt 2000 ] && [ "$b_antes" -gt 2000 ] || sx_fail "the maps are not drawn"
  # The overlap (a quarter of the map pixels) lost its pure colours to the blend.
  antes=$((a_antes + b_antes)) mezcla=$((a_mezcla + b_mezcla)) entera=$((a_entera + b_entera))
  [ $mezcla -lt $((antes * 9 / 10)) ] && [ $mezcla -gt $((antes / 2)) ] || sx_fail "command 335 did not blend one map"
  [ $entera -gt $((antes * 95 / 100)) ] || sx_fail "command 335 again did not draw the map whole"
  [ "$a_cerrados" -lt 100 ] && [ "$b_cerrados" -lt 100 ] || sx_fail "command 302 left maps drawn"
fi

if ! command -v xdotool >/dev/null; then
  echo "$SX_NAME: xdotool missing, the view export, the save as JPEG 2000 and the DXF export skipped"
  sx_finish
fi
# The program's visible windows but the main one, one id a line.
otras_ventanas() {
  xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | grep -v "^$PRINCIPAL$"
}
# Waits up to 20 s for a window other than the main one and the given one.
espera_ventana() {  # [window to ignore]
  local i w
  for ((i = 0; i < 40; i++)); do
    sleep 0.5
    w=$(otras_ventanas | grep -v "^${1:-none}$" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
  done
  return 1
}
# Types a file name into the file dialog that command id opens; false when
# none opened.
nombra_fichero() {  # id file
  local w
  sx_port "I|$1" "command $1"
  w=$(espera_ventana) || return 1
  sleep 1
  # No window manager: the dialog takes the keyboard when asked to.
  sx_key_on "$w" --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key --clearmodifiers Return
  echo "$w"
}
# Waits up to 20 s for a file and for the dialogs to go.
espera_fichero() {  # file
  local i
  for ((i = 0; i < 40; i++)); do
    [ -s "$1" ] && [ -z "$(otras_ventanas)" ] && return 0
    sleep 0.5
  done
  return 1
}

# --- the view of both maps exported as a picture (550)
VISTA=$SX_TMP/vista.png
sx_home
sx_start "$SX_TMP/a.map" "$SX_TMP/b.map"
sx_wait_map
PRINCIPAL=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
sx_shot vista_pantalla "$PRINCIPAL"
if nombra_fichero 550 "$VISTA" >/dev/null; then
  espera_fichero "$VISTA" || sx_fail "command 550 wrote no picture"
else
  sx_fail "no file dialog after command 550"
fi
sx_stop "view export"
if [ -s "$VISTA" ]; then
  [ -n "${3:-}" ] && cp "$VISTA" "$SX_SHOTS/"
  # Where the screen shows each map's colour, the picture shows it too: the
  # picture is the map frame's, inside the window.
  sx_py "$VISTA" "$SX_SHOTS/vista_pantalla.png" <<'PY' || sx_fail "the exported view does not hold the maps' colours"
import sys
from pixels import read
w, h, p = read(sys.argv[1])
ws, hs, s = read(sys.argv[2])
colores = {(255, 0, 0): "red", (0, 0, 255): "blue", (0, 255, 0): "green"}
def media(ancho, alto, d, c):
    xs = [i % ancho for i in range(ancho * alto) if tuple(d[i * 3:i * 3 + 3]) == c]
    return len(xs), (sum(xs) / len(xs) if xs else 0)
ok = True
for c, nombre in colores.items():
    n, x = media(w, h, p, c)
    ns, xs = media(ws, hs, s, c)
    print("smoke_elementos: %s in the exported view %d pixels (mean x %.0f), on the screen %d" % (nombre, n, x, ns))
    ok = ok and n > 1000 and abs(n - ns) < ns / 10
# Red west of blue, blue west of green, as the maps lie.
xr, xb, xg = (media(w, h, p, c)[1] for c in colores)
sys.exit(0 if ok and xr < xb < xg else 1)
PY
fi

# --- the one map saved as JPEG 2000 (363, the ratio question answered)
JP2=$SX_TMP/a_copia.jp2
sx_home
sx_start "$SX_TMP/a.map"
sx_wait_map
PRINCIPAL=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
if FICHERO=$(nombra_fichero 363 "$JP2"); then
  if RATIO=$(espera_ventana "$FICHERO"); then
    sleep 1
    sx_shot jp2_ratio
    sx_key_on "$RATIO" --clearmodifiers ctrl+a
    xdotool type --delay 20 "10"
    xdotool key --clearmodifiers Return
  else
    sx_fail "no ratio question for the JPEG 2000"
  fi
  espera_fichero "$JP2" || sx_fail "command 363 wrote no JPEG 2000"
else
  sx_fail "no file dialog after command 363"
fi
sx_stop "save as JPEG 2000"
if [ -s "$JP2" ]; then
  grep -a '^ECW_Compresion=' "$SX_HOME/gps.ini" | tail -1 | grep '=10' >/dev/null ||
    sx_fail "the ratio answered is not kept: $(grep -a '^ECW_Compresion=' "$SX_HOME/gps.ini")"
  if command -v gdalinfo >/dev/null; then
    gdalinfo "$JP2" >"$SX_TMP/gdalinfo.txt" 2>&1 || sx_fail "gdalinfo cannot read the JPEG 2000"
    grep -q 'Size is 80, 60' "$SX_TMP/gdalinfo.txt" || sx_fail "the JPEG 2000 is not of the map's size: $(grep Size "$SX_TMP/gdalinfo.txt")"
    [ "$(grep -c '^Band ' "$SX_TMP/gdalinfo.txt")" -ge 3 ] || sx_fail "the JPEG 2000 has fewer than three bands"
  fi
  # The program draws it again as the picture of a map.
  sx_ozi_map "$SX_TMP/c.map" c a_copia.jp2 80 60 430000 4600000 430800 4599400
  sx_home
  sx_start "$SX_TMP/c.map"
  sx_wait_map
  sx_shot jp2_abierto
  sx_stop "JPEG 2000 reopened"
  read -r r b < <(sx_pixels count "$SX_SHOTS/jp2_abierto.png" 255,0,0 0,0,255 --within 24)
  sx_check "$((${r:-0} + ${b:-0}))" -gt 2000 "red and blue pixels of the reopened JPEG 2000" \
    "the JPEG 2000 written does not reopen with the map's colours"
fi

# --- the selected track saved as DXF
if ! command -v ogrinfo >/dev/null; then
  echo "$SX_NAME: ogrinfo missing, the DXF export skipped"
  sx_finish
fi
sx_home
TRACK=$SX_TMP/senda.trk
DXF=$SX_TMP/senda.dxf
cp "$2" "$TRACK"
sx_start "$TRACK"
sx_wait_map
PRINCIPAL=$(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null | head -1)
sx_find_track
[ "$SX_X" -gt 0 ] || sx_fail "no track drawn near the middle of the map"
# A click makes the track the active element, which the commands act on.
sx_select_track
sx_port "I|753" "command 753"
if FICHERO=$(espera_ventana); then
  sleep 1
  sx_shot dxf_fichero
  # No window manager: the dialog takes the keyboard when asked to.
  sx_key_on "$FICHERO" --clearmodifiers ctrl+a
  xdotool type --delay 20 "$DXF"
  xdotool key --clearmodifiers Return
  if PROYECCION=$(espera_ventana "$FICHERO"); then
    sleep 1
    sx_shot dxf_proyeccion
    # UTM is offered without a zone: the track's, 31, typed in the zone
    # field (a click there gives it the keyboard; the dialog shows in the
    # middle of the main window), then OK.
    xdotool mousemove 511 359 click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "31"
    sx_shot dxf_zona
    xdotool key --clearmodifiers Return
  else
    sx_fail "no projection question for the DXF export"
  fi
  for ((i = 0; i < 40; i++)); do
    [ -s "$DXF" ] && [ -z "$(otras_ventanas)" ] && break
    sleep 0.5
  done
  sx_shot dxf_guardado
else
  sx_fail "no file dialog after command 753"
fi
sx_stop "DXF export"
if [ ! -s "$DXF" ]; then
  sx_fail "no DXF file written"
else
  ogrinfo -ro -al "$DXF" >"$SX_TMP/ogrinfo.txt" 2>&1 || sx_fail "ogrinfo cannot read the DXF file"
  [ -n "${3:-}" ] && cp "$DXF" "$SX_TMP/ogrinfo.txt" "$SX_SHOTS/"
  sx_py "$TRACK" "$SX_TMP/ogrinfo.txt" <<'PY' || sx_fail "the DXF file does not hold the track's points"
import re, sys
puntos = [l.split() for l in open(sys.argv[1], encoding="latin-1") if l.startswith("T ")]
texto = open(sys.argv[2], encoding="latin-1").read()
lineas = re.findall(r"LINESTRING Z ?\(([^)]*)\)", texto)
print("smoke_elementos: %d track points, DXF lines with %s vertices" %
      (len(puntos), [len(l.split(",")) for l in lineas]))
if len(lineas) != 1 or len(lineas[0].split(",")) != len(puntos):
    sys.exit(1)
# In order, in the track's UTM metres (zone 31 was chosen), with its altitudes.
vertices = [tuple(float(v) for v in p.split()) for p in lineas[0].split(",")]
print("smoke_elementos: first vertex %s, last %s" % (vertices[0], vertices[-1]))
sys.exit(0 if all(abs(v[0] - float(p[2])) < 0.5 and abs(v[1] - float(p[3])) < 0.5 and
                  abs(v[2] - float(p[7])) < 0.5 for v, p in zip(vertices, puntos)) else 1)
PY
fi
sx_finish
