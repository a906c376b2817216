#!/usr/bin/env bash
# Starts the real program on a virtual screen with two calibrated maps that
# overlap by half, then drives its map commands by id through the port socket
# as another program would: 335 blends the first map of the display order
# over the other (the pure colours of the overlap give way), 335 again draws
# it whole once more, and 302 closes every map (no map colour is left).
# Then starts it again with a copy of a track, selects the track with a click
# and saves it as DXF (753, the file and projection dialogs answered with the
# keyboard): GDAL's ogrinfo must read one line with the track's points.
# Builds nothing; skipped (exit 0) without xvfb-run and ImageMagick; the DXF
# part without xdotool or ogrinfo (gdal-bin).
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

# --- the selected track saved as DXF
if ! command -v xdotool >/dev/null || ! command -v ogrinfo >/dev/null; then
  echo "$SX_NAME: xdotool or ogrinfo missing, the DXF export skipped"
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
  xdotool windowfocus --sync "$FICHERO" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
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
