#!/usr/bin/env bash
# Starts the real program offscreen with [Internet] Version_Server naming a
# web server that this check runs on 127.0.0.1 (Python's http.server, which
# answers after 3 s): the server must log the version question with its
# query, the program must answer a port request while it waits, and the
# answer must reach the program's log. A second start without the setting
# must ask nothing. Builds nothing.
#
#   tools/smoke/version.sh path/to/senderix
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix" "$@"
sx_offscreen

web=$SX_TMP/web
mkdir -p "$web"
python3 "$SX_DIR/servidor_texto.py" "$web" 3 6.4.f &
sx_server_port "$web/puerto"
puerto=$PUERTO

# Without the setting: no question goes out.
sx_home
printf '[General]\r\nSearch_New_Version_=1\r\n' >>"$SX_HOME/gps.ini"
sx_start
sx_wait_socket 30 || sx_fail "no port socket (first start)"
sleep 2
sx_stop "without the setting"
[ -e "$web/peticiones.txt" ] && sx_fail "asked the server without [Internet] Version_Server: $(cat "$web/peticiones.txt")"

sx_home
printf '[General]\r\nSearch_New_Version_=1\r\n[Internet]\r\nVersion_Server=127.0.0.1:%s\r\n' "$puerto" >>"$SX_HOME/gps.ini"
sx_start
sx_wait_socket 30 || sx_fail "no port socket"
for ((i = 0; i < 100; i++)); do [ -s "$web/peticiones.txt" ] && break; sleep 0.1; done
peticion=$(head -1 "$web/peticiones.txt" 2>/dev/null)
echo "$SX_NAME: the server got $peticion"
case "$peticion" in
  /vetraversioninfo2.php\?actver=*\&prod=*\&lang=*) ;;
  *) sx_fail "no version question reached the server (got '$peticion')" ;;
esac
# The answer takes 3 s: the interface answers meanwhile.
sx_port "I|102" "a command while the version question waits"
for ((i = 0; i < 100; i++)); do grep -q "Version check: 6.4.f" "$SX_HOME/senderix.log" 2>/dev/null && break; sleep 0.1; done
grep -q "Version check: 6.4.f" "$SX_HOME/senderix.log" 2>/dev/null || sx_fail "the answer did not reach the program"
sx_stop
sx_finish
