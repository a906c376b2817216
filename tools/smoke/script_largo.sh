#!/usr/bin/env bash
# Starts the real program on a virtual screen and hands it, through the
# port's open-file request, a script that writes a waypoint file and then
# loops for ever. The script runs behind the slow-process wait window: the
# file must be written while the loop goes on (the script's calls into the
# program are served), the wait window must show its description (the window
# answers), and Cancel must end the run. A second script through the port
# afterwards must run to its end.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/script_largo.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert
[ -n "${2:-}" ] && sx_shots "$2"


ANTES=$SX_TMP/antes.wpt
DESPUES=$SX_TMP/despues.wpt
cat >"$SX_TMP/largo.sxs" <<SXS
w = Senderix.CreateWpts();
w.SaveAs("$ANTES");
x = 0;
while (1) { x = 1; };
SXS
cat >"$SX_TMP/despues.sxs" <<SXS
w = Senderix.CreateWpts();
w.SaveAs("$DESPUES");
SXS

sx_home
sx_screen
sx_start
sx_wait_map
sx_wait_socket 10 || sx_fail "no port socket"
sx_port "D|$SX_TMP/largo.sxs" "open-file request with the endless script"
espera=
for ((i = 0; i < 60; i++)); do
  sleep 1
  read -r espera ew eh _ < <(sx_small_windows 600 300 | head -1)
  [ -n "$espera" ] && break
done
if [ -z "$espera" ]; then
  sx_fail "no wait window while the endless script runs"
else
  for ((i = 0; i < 60; i++)); do
    [ -s "$ANTES" ] && break
    sleep 0.5
  done
  [ -s "$ANTES" ] || sx_fail "the script's first lines did not run while it loops"
  sleep 2
  sx_shot espera_pantalla
  sx_shot espera "$espera"
  sx_cancel_wait_window "$espera" "$ew" "$eh"
  sleep 1
  sx_shot tras_cancelar
  for v in $(sx_small_windows 700 400 | cut -d' ' -f1); do sx_key_on "$v" Return; done
  sx_alive || sx_fail "the program ended after Cancel"
  sx_port "D|$SX_TMP/despues.sxs" "a script after Cancel"
  for ((i = 0; i < 60; i++)); do
    [ -s "$DESPUES" ] && break
    sleep 0.5
  done
  [ -s "$DESPUES" ] || sx_fail "a script after Cancel did not run"
fi
sx_stop endless
sx_finish
