#!/usr/bin/env bash
# Starts the real program offscreen with [Logbook] Logbook_Name naming a
# read-only logbook database of three flights in a folder it cannot write
# (run as root, the program runs as the user "nobody": root may write any
# file), checks the log lines of the logbook opened read-only, ends it with
# SIGTERM and checks that the file is as before, byte for byte, and that
# nothing was left beside it. Builds nothing; skipped (exit 0) without
# sqlite3, or as root without setpriv.
#
#   tools/smoke/logbook_solo_lectura.sh path/to/senderix
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix" "$@"
sx_need sqlite3
[ "$(id -u)" -ne 0 ] || sx_need setpriv
sx_offscreen
sx_home
PLANTILLA=$(dirname "$SX_EXE")/template_logbook.dat
[ -s "$PLANTILLA" ] || { sx_fail "no template_logbook.dat beside the program"; sx_finish; }
LIBRO=$SX_TMP/libro/BOOK.MDB
mkdir -p "$(dirname "$LIBRO")"
cp "$PLANTILLA" "$LIBRO"
sqlite3 "$LIBRO" "
INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, PilotName)
VALUES (1, '2026-06-14 12:00:00', 3600, 'Ager', 'Joan'), (2, '2026-06-15 11:00:00', 1800, 'Organya', 'Joan'),
 (3, '2026-06-16 10:00:00', 600, 'Montsec', 'Anna');" ||
  { sx_fail "cannot write the logbook"; sx_finish; }
chmod 0444 "$LIBRO"
chmod 0555 "$(dirname "$LIBRO")"
ANTES=$(sha256sum <"$LIBRO")
printf '[Logbook]\r\nLogbook_Name=%s\r\n' "$LIBRO" >>"$SX_HOME/gps.ini"

if [ "$(id -u)" -eq 0 ]; then
  chmod 0755 "$SX_TMP"
  chown -R 65534:65534 "$SX_HOME" "$SX_RUNTIME"
  SX_ERR=$SX_RUNTIME/stderr.txt
  setpriv --reuid=65534 --regid=65534 --clear-groups env SENDERIX_HOME="$SX_HOME" XDG_RUNTIME_DIR="$SX_RUNTIME" \
    "$SX_EXE" >"$SX_RUNTIME/stdout.txt" 2>"$SX_ERR" &
  SX_PID=$!
else
  sx_start
fi
LINEA=
for ((i = 0; i < 300; i++)); do
  LINEA=$(grep -a "Logbook: .* flights" "$SX_HOME/senderix.log" 2>/dev/null | tail -1)
  [ -n "$LINEA" ] && break
  sx_alive || break
  sleep 0.1
done
[ "$LINEA" = "Logbook: $LIBRO opened, 3 flights" ] ||
  sx_fail "log line of the logbook: '${LINEA:-none}' (expected 'Logbook: $LIBRO opened, 3 flights')"
grep -aqF "Logbook: $LIBRO opened read-only: the file is read-only: Permission denied" "$SX_HOME/senderix.log" ||
  sx_fail "no log line of the logbook opened read-only: $(grep -a 'Logbook' "$SX_HOME/senderix.log")"
sx_stop

[ "$(sha256sum <"$LIBRO")" = "$ANTES" ] || sx_fail "the logbook changed"
[ -z "$(ls "$(dirname "$LIBRO")" | grep -v '^BOOK.MDB$')" ] ||
  sx_fail "files left beside the logbook: $(ls "$(dirname "$LIBRO")")"
chmod 0755 "$(dirname "$LIBRO")"
sx_finish
