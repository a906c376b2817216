#!/usr/bin/env bash
# Starts the real program on a virtual screen with [Logbook] Logbook_Name
# naming an empty logbook database (made from the template beside the
# program) and opens the logbook frame (704 through the port socket). Two IGC
# track files and a text file are then dragged from another program (the
# drag source arrastra, beside the program) and dropped on the frame's table:
# the question to add to the logbook is answered yes, and the table, the log
# and the database show the two tracks stored as flights, the text file left
# out. Skipped (exit 0) without sqlite3, xvfb-run, ImageMagick or xdotool.
#
#   tools/smoke/logbook_soltar.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need sqlite3 xvfb-run import xdotool
sx_shots "${2:-}"
sx_home
PLANTILLA=$(dirname "$SX_EXE")/template_logbook.dat
ARRASTRA=$(dirname "$SX_EXE")/arrastra
[ -s "$PLANTILLA" ] || { sx_fail "no template_logbook.dat beside the program"; sx_finish; }
[ -x "$ARRASTRA" ] || { sx_fail "no arrastra beside the program"; sx_finish; }
LIBRO=$SX_TMP/libro/BOOK.MDB
mkdir -p "$(dirname "$LIBRO")" "$SX_TMP/pistas"
cp "$PLANTILLA" "$LIBRO"
printf '[Logbook]\r\nLogbook_Name=%s\r\nLogbook_Order_Field=110\r\nLogbook_Order_Direction=1\r\n' "$LIBRO" >>"$SX_HOME/gps.ini"
# Two flights of the current month, on its 3rd and 4th day, and a text file.
sx_py "$SX_TMP/pistas" "$(date +%m%y)" <<'EOF'
import sys
carpeta, mes = sys.argv[1], sys.argv[2]
for dia, lon in ((3, 1.0), (4, 1.5)):
    with open("%s/vuelo%d.igc" % (carpeta, dia), "w", newline="") as f:
        f.write("AXXXsmoke\r\nHFDTE%02d%s\r\nHFPLTPILOTINCHARGE:Smoke\r\n" % (dia, mes))
        for i in range(40):
            lat, lo = 42.0 + i * 0.0025, lon + i * 0.005
            f.write("B10%02d%02d%02d%05dN%03d%05dEA%05d%05d\r\n" % (i // 60, i % 60, int(lat), round((lat % 1) * 60000),
                                                                int(lo), round((lo % 1) * 60000), 1000 + i, 1000 + i))
with open("%s/nota.txt" % carpeta, "w") as f:
    f.write("not a track\n")
EOF


sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
PRINCIPAL=$(sx_windows | head -1)
sx_port "I|704" "command 704"
sx_wait_log "Logbook: frame opened on $LIBRO" 30 || sx_fail "command 704 opened no logbook frame"
M=none
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  sx_shot vacia
  M=$(sx_sort_mark "$SX_SHOTS/vacia.png")
  [ "$M" != none ] && break
done
[ "$M" != none ] || { sx_fail "no logbook table on the screen"; sx_stop; sx_screen_end; sx_finish; }
read -r MX MY _ <<<"$M"
echo "$SX_NAME: the table's sort mark at $MX $MY"

# The drag source, in a corner of the screen over the main window.
"$ARRASTRA" "$SX_TMP/pistas/vuelo3.igc" "$SX_TMP/pistas/nota.txt" "$SX_TMP/pistas/vuelo4.igc" \
  >"$SX_TMP/arrastra.out" 2>"$SX_TMP/arrastra.err" &
ARRASTRA_PID=$!
ORIGEN=""
for ((i = 0; i < 60; i++)); do
  ORIGEN=$(xdotool search --onlyvisible --pid "$ARRASTRA_PID" 2>/dev/null | head -1)
  [ -n "$ORIGEN" ] && break
  sleep 0.5
done
[ -n "$ORIGEN" ] || sx_fail "the drag source showed no window"
sleep 1
sx_shot origen
ventanas=$(sx_windows)
# Pressed in the source, moved in small steps as a hand would, released
# on the table three rows under its title. A busy machine can lose a drag
# before it starts (the source then says nothing or "refused"): up to three.
DX=$((MX + 40)) DY=$((MY + 60))
for ((vez = 1; vez <= 3; vez++)); do
  antes=$(wc -l <"$SX_TMP/arrastra.out")
  xdotool mousemove 80 50
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  for ((k = 1; k <= 20; k++)); do
    xdotool mousemove $((80 + (DX - 80) * k / 20)) $((50 + (DY - 50) * k / 20))
    sleep 0.1
  done
  sleep 0.5
  sx_shot arrastrando
  xdotool mouseup 1
  for ((i = 0; i < 40; i++)); do
    [ "$(wc -l <"$SX_TMP/arrastra.out")" -gt "$antes" ] && break
    sleep 0.25
  done
  DICE=$(tail -n 1 "$SX_TMP/arrastra.out")
  echo "$SX_NAME: drag $vez: the drag source says: ${DICE:-nothing}"
  [ "$DICE" = dropped ] && [ "$(wc -l <"$SX_TMP/arrastra.out")" -gt "$antes" ] && break
  sleep 2
done
[ "$DICE" = dropped ] || sx_fail "the logbook frame did not take the drop"

# The question to add the first track to the logbook: yes.
if sx_wait_new_window 30 $ventanas; then
  sleep 1
  sx_shot pregunta
  for w in $(sx_windows); do [[ " $ventanas " == *" $w "* ]] || xdotool windowfocus --sync "$w" 2>/dev/null; done
  sleep 0.3
  xdotool key --clearmodifiers Return
else
  sx_fail "no question to add the dropped tracks to the logbook"
fi
sx_wait_log "Logbook: 2 of 3 dropped files stored as flights" 60 ||
  sx_fail "the dropped tracks were not stored as two flights"
kill "$ARRASTRA_PID" 2>/dev/null
wait "$ARRASTRA_PID" 2>/dev/null
sleep 1
sx_shot tabla
N=$(sqlite3 "$LIBRO" 'SELECT COUNT(*) FROM TablaVuelos' 2>/dev/null)
echo "$SX_NAME: flights in the database: $N"
[ "$N" = 2 ] || sx_fail "the database holds $N flights, not the two dropped tracks"
# The table shows the two rows (the last one selected) under the title row, and
# no third one.
FILAS=$(sx_py "$SX_SHOTS/tabla.png" "$MY" <<'EOF'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
arriba = int(sys.argv[2]) - 5 + 20
out = []
for k in range(3):
    n = 0
    for y in range(arriba + 18 * k + 2, min(h, arriba + 18 * k + 16)):
        for x in range(0, min(w, 700)):
            i = (y * w + x) * 3
            r, g, b = p[i], p[i + 1], p[i + 2]
            # Dark text, or the selected row's highlight.
            if (r < 90 and g < 90 and b < 90) or (b > 150 and r < 100):
                n += 1
    out.append(str(n))
print(" ".join(out))
EOF
)
echo "$SX_NAME: text pixels of the rows: $FILAS"
read -r F0 F1 F2 <<<"$FILAS"
[ "${F0:-0}" -gt 20 ] && [ "${F1:-0}" -gt 20 ] && [ "${F2:-0}" -lt 5 ] ||
  sx_fail "the table does not show the two flights"
sx_stop "logbook drop"
sx_screen_end
[ "$(sqlite3 "$LIBRO" 'PRAGMA integrity_check')" = ok ] || sx_fail "the logbook is not sound after the exit"
sx_finish
