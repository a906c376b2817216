#!/usr/bin/env bash
# Starts the real program on a virtual screen with [Logbook] Logbook_Name
# naming a logbook database of three flights of the current month (made from
# the template beside the program with sqlite3) and opens the logbook frame
# (704 through the port socket). Checks on screenshots that the table shows
# the title row with the sort mark and three flights, that a click on the
# sorted column's title flips the mark and reverses the rows, that the GPX
# export of the table's menu asks for its file and writes the three flights
# there, and that the calendar page marks the flights' days. Skipped (exit 0)
# without sqlite3, xvfb-run, ImageMagick or xdotool.
#
#   tools/smoke/logbook_frame.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need sqlite3 xvfb-run import xdotool
sx_shots "${2:-}"
sx_home
PLANTILLA=$(dirname "$SX_EXE")/template_logbook.dat
[ -s "$PLANTILLA" ] || { sx_fail "no template_logbook.dat beside the program"; sx_finish; }
LIBRO=$SX_TMP/libro/BOOK.MDB
GPX=$SX_TMP/export/vuelos.gpx
mkdir -p "$(dirname "$LIBRO")" "$(dirname "$GPX")"
cp "$PLANTILLA" "$LIBRO"
# The calendar opens on the current month: the flights are made in it, in
# an order of take-off other than that of their ids.
MES=$(date +%Y-%m)
sqlite3 "$LIBRO" "
INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, PilotName, altura_maxima, IGCReducido2)
VALUES
 (1, '$MES-09 12:00:00', 3600, 'Ager', 'Joan', 2100,
  'B1000004200000N00100000EA0100001000' || char(13,10) || 'B1030004206000N00112000EA0120001200' || char(13,10)),
 (2, '$MES-02 11:00:00', 1800, 'Organya', 'Joan', 1900,
  'B0900004210000N00130000EA0090000900' || char(13,10) || 'B0930004212000N00136000EA0100001000' || char(13,10)),
 (3, '$MES-05 10:00:00', 600, 'Montsec', 'Anna', 1600, '');" ||
  { sx_fail "cannot write the logbook"; sx_finish; }
printf '[Logbook]\r\nLogbook_Name=%s\r\nLogbook_Order_Field=110\r\nLogbook_Order_Direction=1\r\n' "$LIBRO" >>"$SX_HOME/gps.ini"

# The dark (text) pixels of each of the first four table rows under the
# title row whose mark is at y0, and whether row a of one picture equals row b
# of another: "n0 n1 n2 n3".
filas() {  # picture mark_y0
  sx_py "$1" "$2" <<'EOF'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
arriba = int(sys.argv[2]) - 5 + 20  # the title row is 20 high, its mark 5 below its top
out = []
for k in range(4):
    n = 0
    for y in range(arriba + 18 * k + 2, min(h, arriba + 18 * k + 16)):
        for x in range(0, min(w, 700)):
            i = (y * w + x) * 3
            if p[i] < 90 and p[i + 1] < 90 and p[i + 2] < 90:
                n += 1
    out.append(str(n))
print(" ".join(out))
EOF
}
# Inside the table only: from 250 pixels left of the mark to 380 right of it.
misma_fila() {  # picture_a row_a picture_b row_b mark_x0 mark_y0
  sx_py "$@" <<'EOF'
import sys
from pixels import read
wa, ha, a = read(sys.argv[1])
wb, hb, b = read(sys.argv[3])
x0 = int(sys.argv[5])
arriba = int(sys.argv[6]) - 5 + 20
def tira(p, w, k):
    y0 = arriba + 18 * int(k) + 2
    i0, i1 = max(0, x0 - 250), min(w, x0 + 380)
    return b"".join(p[(y * w + i0) * 3:(y * w + i1) * 3] for y in range(y0, y0 + 14))
print(1 if tira(a, wa, sys.argv[2]) == tira(b, wb, sys.argv[4]) else 0)
EOF
}

sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
PRINCIPAL=$(sx_windows | head -1)
sx_wait_log "Logbook: $LIBRO opened, 3 flights" 30 || sx_fail "the logbook did not open at start-up"
sx_shot antes
sx_port "I|704" "command 704"
sx_wait_log "Logbook: frame opened on $LIBRO" 30 || sx_fail "command 704 opened no logbook frame"
M=none
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  sx_shot tabla
  M=$(sx_sort_mark "$SX_SHOTS/tabla.png")
  [ "$M" != none ] && break
done
echo "$SX_NAME: sort mark: $M"
[ "$M" != none ] || { sx_fail "no sort mark on the table's title row"; sx_stop; sx_screen_end; sx_finish; }
read -r MX0 MY0 MX1 MY1 SENTIDO <<<"$M"
[ "$SENTIDO" = up ] || sx_fail "the ascending sort mark does not point up ($M)"
read -r N0 N1 N2 N3 <<<"$(filas "$SX_SHOTS/tabla.png" "$MY0")"
echo "$SX_NAME: text pixels of the rows: $N0 $N1 $N2 $N3"
[ "$N0" -gt 20 ] && [ "$N1" -gt 20 ] && [ "$N2" -gt 20 ] || sx_fail "the table does not show three flights"
[ "$N3" -lt 5 ] || sx_fail "the table shows a fourth row"

# The sorted column's title, clicked inside the main window: descending now.
read -r WX WY < <(xdotool getwindowgeometry --shell "$PRINCIPAL" | sed -n 's/^[XY]=//p' | tr '\n' ' ')
xdotool mousemove --window "$PRINCIPAL" $((MX1 + 15 - WX)) $((MY0 + 4 - WY)) click 1
M2=$M
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  sx_shot ordenada
  M2=$(sx_sort_mark "$SX_SHOTS/ordenada.png")
  [ "$M2" != "$M" ] && [ "$M2" != none ] && break
done
echo "$SX_NAME: sort mark after the click: $M2"
[ "$(echo "$M2" | awk '{print $5}')" = down ] || sx_fail "the click on the title did not flip the sort mark ($M2)"
[ "$(misma_fila "$SX_SHOTS/tabla.png" 0 "$SX_SHOTS/ordenada.png" 2 "$MX0" "$MY0")" = 1 ] &&
  [ "$(misma_fila "$SX_SHOTS/tabla.png" 2 "$SX_SHOTS/ordenada.png" 0 "$MX0" "$MY0")" = 1 ] &&
  [ "$(misma_fila "$SX_SHOTS/tabla.png" 0 "$SX_SHOTS/ordenada.png" 0 "$MX0" "$MY0")" = 0 ] ||
  sx_fail "the rows are not in the reverse order after the click"

# The GPX export of the table's menu: the last entry of its logbook submenu.
ventanas=$(sx_windows)
xdotool mousemove --window "$PRINCIPAL" $((MX0 - WX)) $((MY0 + 15 + 9 - WY)) click 3
sleep 2
xdotool key Up Right Up Return
if sx_wait_new_window 30 $ventanas; then
  sleep 3
  sx_shot dialogo_gpx
  sx_key_on "$(sx_new_window $ventanas)" ctrl+a type --delay 20 "$GPX"
  xdotool key Return
  for ((i = 0; i < 60; i++)); do [ -s "$GPX" ] && break; sleep 0.5; done
  [ -s "$GPX" ] || sx_fail "the GPX export wrote nothing to the chosen file"
  [ "$(grep -o '<trk>' "$GPX" 2>/dev/null | wc -l)" = 3 ] || sx_fail "the GPX export does not hold the three flights"
else
  sx_shot sin_dialogo_gpx
  sx_fail "the GPX export asked for no file"
fi

# The calendar page, from the table's keyboard.
sleep 1
xdotool mousemove --window "$PRINCIPAL" $((MX0 - WX)) $((MY0 + 15 + 9 - WY)) click 1
sleep 1
sx_shot antes_calendario
xdotool key ctrl+Tab
sx_wait_shot_change calendario antes_calendario 20 0 "$((MY0 - 60))" 1280 900 ||
  sx_fail "ctrl+Tab showed no calendar page"
sleep 1
sx_shot calendario
AZUL=$(sx_pixels count "$SX_SHOTS/calendario.png" 0,0,255 --within 80 --box 0 "$((MY0 - 60))" 1280 900 | awk '{print $1}')
sx_check "${AZUL:-0}" -gt 30 "blue flight lines in the calendar" "the calendar marks no flight days"
sx_stop "logbook frame"
sx_screen_end
[ "$(sqlite3 "$LIBRO" 'PRAGMA integrity_check')" = ok ] || sx_fail "the logbook is not sound after the exit"
sx_finish
