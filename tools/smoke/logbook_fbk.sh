#!/usr/bin/env bash
# Starts the real program on a virtual screen with [Logbook] Logbook_Name
# naming a flight book (FBK) of three flights, written field by field here,
# and an IGC flight named on the command line. Selects the IGC track and
# stores it in the logbook (763 through the port socket), shows every flight
# (1207) and opens the logbook frame (704): the four flights are drawn on the map, north-west, south-west,
# north-east and south-east; the question to convert the flight book is
# answered yes, and the database it became holds the four flights (sqlite3),
# with LOG.FBK.BAK beside it. Skipped (exit 0) without sqlite3 or xdotool.
#
#   tools/smoke/logbook_fbk.sh path/to/senderix
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix" "$@"
sx_need sqlite3 xdotool xvfb-run import
sx_home
sx_shots "${SMOKE_SHOTS:-}"
LIBRO=$SX_TMP/libro/LOG.FBK
IGC=$SX_TMP/vuelo4.igc
mkdir -p "$(dirname "$LIBRO")"
python3 - "$LIBRO" "$IGC" <<'EOF' || { sx_fail "cannot write the fixtures"; sx_finish; }
import struct, sys

def trk(dia, lon, lat):
    # The program's TRK text: datum, system, points, end marker.
    l = ["G  WGS 84", "U  1"]
    for i in range(40):
        l.append("T  A %.10f\u00baN %.10f\u00baE %02d-JUN-26 10:%02d:%02d s %.1f 0.0 0.0 0.0 0 -1000.0 -1.0 -1 -1.0 -1.0"
                 % (lat + i * 0.0025, lon + i * 0.005, dia, i // 60, i % 60, 1000.0 + i))
    l.append("F")
    return ("\r\n".join(l) + "\r\n").encode("utf-8")

def texto(t):
    b = t.encode("utf-8")
    return struct.pack("<H", len(b)) + b + b"\0"

vuelos = [(1, 14, 1.0, 42.6, "Ager"), (2, 15, 1.0, 42.0, "Organya"), (3, 16, 1.8, 42.6, "Montsec")]
datos, registros = b"", b""
for id_, dia, lon, lat, sitio in vuelos:
    bloque = b"INITRACK %d \r\n " % id_ + trk(dia, lon, lat)
    offset = 48 + len(datos)
    datos += bloque
    registros += struct.pack("<iiii5if2d", id_, offset, len(bloque), id_, dia, 6, 2026, 10, 0, 0.0, 39.0, 39.0 * id_)
    registros += texto(sitio) + texto("")
    registros += struct.pack("<6i6d", 0, 0, 0, 0, 1039, 1000, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0) + texto("")
    # No take-off point: zone 0.
    registros += struct.pack("<2dfBB", 0.0, 0.0, 0.0, 0, 0)
indice = 48 + len(datos)
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<ii", 1, indice) + b"\0" * 40 + datos + struct.pack("<ii", len(vuelos), 3) + registros)

# The fourth flight: south-east of the others, on June 20.
with open(sys.argv[2], "w", newline="") as f:
    f.write("AXXXsmoke\r\nHFDTE200626\r\nHFPLTPILOTINCHARGE:Smoke\r\n")
    for i in range(40):
        lat, lon = 42.0 + i * 0.0025, 1.8 + i * 0.005
        f.write("B10%02d%02d%02d%05dN%03d%05dEA%05d%05d\r\n" % (i // 60, i % 60, int(lat), round((lat % 1) * 60000),
                                                            int(lon), round((lon % 1) * 60000), 1000 + i, 1000 + i))
EOF
printf '[Logbook]\r\nLogbook_Name=%s\r\n' "$LIBRO" >>"$SX_HOME/gps.ini"


# The window other than the main one: its id.
otra_ventana() {  # seconds
  local i w
  for ((i = 0; i < $1 * 2; i++)); do
    for w in $(sx_windows); do
      [ "$w" != "$PRINCIPAL" ] && { echo "$w"; return 0; }
    done
    sleep 0.5
  done
  return 1
}

sx_screen
sx_start "$IGC"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
PRINCIPAL=$(sx_windows | head -1)
sx_wait_log "Logbook: $LIBRO opened, 3 flights" 30 || sx_fail "the flight book did not open at start-up"
sx_find_track
[ "$SX_X" -gt 0 ] && { sx_select_track || true; }

sx_port "I|763" "command 763"
sx_wait_log "Logbook: flight 4 stored in $LIBRO" 30 || sx_fail "the IGC track was not stored in the flight book"

sx_shot antes
# The logbook frame opens with the flights hidden (its show-all switch off):
# 1207 shows them all first, and the question of 704 comes over them.
sx_port "I|1207" "command 1207"
sx_port "I|704" "command 704"
PREGUNTA=$(otra_ventana 30) || sx_fail "no question to convert the flight book"
sleep 2
sx_shot libro
# Red sample lines in each corner of the view, where the screenshot before
# the logbook showed none.
RESULTADO=$(sx_py "$SX_SHOTS/antes.png" "$SX_SHOTS/libro.png" <<'EOF'
import sys
from pixels import read
def rojos(path):
    w, h, p = read(path)
    n = {}
    for y in range(60, h - 60):
        for x in range(0, w):
            r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
            if r > 200 and g < 60 and b < 60:
                k = ("N" if y < h // 2 else "S") + ("W" if x < w // 2 else "E")
                n[k] = n.get(k, 0) + 1
    return n
a, d = rojos(sys.argv[1]), rojos(sys.argv[2])
print(" ".join("%s=%d" % (k, d.get(k, 0) - a.get(k, 0)) for k in ("NW", "SW", "NE", "SE")))
EOF
)
echo "$SX_NAME: red pixels added by the logbook: $RESULTADO"
for k in NW SW NE; do
  v=$(echo "$RESULTADO" | tr ' ' '\n' | sed -n "s/^$k=//p")
  [ "${v:-0}" -gt 20 ] || sx_fail "no flight drawn in the $k of the view ($RESULTADO)"
done

if [ -n "${PREGUNTA:-}" ]; then
  sx_key_on "$PREGUNTA" --clearmodifiers Return
  sx_wait_log "Logbook: converted into " 60 || sx_fail "the flight book was not converted"
  AVISO=$(otra_ventana 20) && {
    sx_key_on "$AVISO" --clearmodifiers Return
  }
fi
MDB=$SX_TMP/libro/LOG.MDB
[ -s "$MDB" ] || sx_fail "no LOG.MDB after the conversion"
[ -s "$LIBRO.BAK" ] || sx_fail "no LOG.FBK.BAK after the conversion"
N=$(sqlite3 "$MDB" 'SELECT COUNT(*) FROM TablaVuelos' 2>&1)
[ "$N" = 4 ] || sx_fail "the converted logbook holds '$N' flights (expected 4)"
S=$(sqlite3 "$MDB" "SELECT NombreSitio FROM TablaVuelos WHERE IdVuelo=2" 2>&1)
[ "$S" = Organya ] || sx_fail "flight 2's site in the database: '$S'"
grep -aq "Logbook_Name=$MDB" "$SX_HOME/gps.ini" || sx_fail "gps.ini does not name the database"
sx_stop
sx_screen_end
sx_finish
