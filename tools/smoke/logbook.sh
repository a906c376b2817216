#!/usr/bin/env bash
# Starts the real program offscreen with [Logbook] Logbook_Name naming a
# logbook database of three flights (made from the template logbook beside
# the program with the sqlite3 tool), checks the log line of the opened
# logbook, ends it with SIGTERM and checks that the database reads as before,
# row for row, and is sound. Builds nothing; skipped (exit 0) without sqlite3.
#
#   tools/smoke/logbook.sh path/to/senderix
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix" "$@"
sx_need sqlite3
sx_offscreen
sx_home
PLANTILLA=$(dirname "$SX_EXE")/template_logbook.dat
[ -s "$PLANTILLA" ] || { sx_fail "no template_logbook.dat beside the program"; sx_finish; }
LIBRO=$SX_TMP/libro/BOOK.MDB
mkdir -p "$(dirname "$LIBRO")"
cp "$PLANTILLA" "$LIBRO"
sqlite3 "$LIBRO" "
INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, PilotName, altura_maxima, IGCReducido2)
VALUES
 (1, '2026-06-14 12:00:00', 3600, 'Ager', 'Joan', 2100,
  'B1000004200000N00100000EA0100001000' || char(13,10) || 'B1030004206000N00112000EA0120001200' || char(13,10)),
 (2, '2026-06-15 11:00:00', 1800, 'Organya', 'Joan', 1900,
  'B0900004210000N00130000EA0090000900' || char(13,10) || 'B0930004212000N00136000EA0100001000' || char(13,10)),
 (3, '2026-06-16 10:00:00', 600, 'Montsec', 'Anna', 1600, '');" ||
  { sx_fail "cannot write the logbook"; sx_finish; }
ANTES=$(sqlite3 "$LIBRO" .dump)
printf '[Logbook]\r\nLogbook_Name=%s\r\n' "$LIBRO" >>"$SX_HOME/gps.ini"

sx_start
LINEA=
for ((i = 0; i < 300; i++)); do
  LINEA=$(grep -a "Logbook: " "$SX_HOME/senderix.log" 2>/dev/null | tail -1)
  [ -n "$LINEA" ] && break
  sx_alive || break
  sleep 0.1
done
[ "$LINEA" = "Logbook: $LIBRO opened, 3 flights" ] ||
  sx_fail "log line of the logbook: '${LINEA:-none}' (expected 'Logbook: $LIBRO opened, 3 flights')"
sx_stop

[ "$(sqlite3 "$LIBRO" .dump)" = "$ANTES" ] || sx_fail "the logbook changed"
[ "$(sqlite3 "$LIBRO" 'PRAGMA integrity_check')" = ok ] || sx_fail "the logbook is not sound after the exit"
[ -z "$(ls "$(dirname "$LIBRO")" | grep -v '^BOOK.MDB$')" ] ||
  sx_fail "files left beside the logbook: $(ls "$(dirname "$LIBRO")")"
sx_finish
