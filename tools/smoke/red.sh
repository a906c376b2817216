#!/usr/bin/env bash
# Starts the real program on a virtual screen with a generated vector map of
# a road grid in a layer usable for routing (tools/smoke/red.py) and [Mapa]
# Draw_Net_Info on: no network is drawn at first. Command 1627 through the
# port socket, after its questions answered by keys, builds the map's
# routing network, which is then drawn in red
# over the blue roads: its nodes at the 36 crossings and its links along the
# roads. Builds nothing; skipped (exit 0) without xvfb-run, xdotool or
# ImageMagick.
#
#   tools/smoke/red.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert

python3 "$SX_DIR/red.py" "$SX_TMP/carreteras.mpv"
sx_home
printf '[Mapa]\r\nDraw_Net_Info=1\r\n' >>"$SX_HOME/gps.ini"
sx_screen
sx_start "$SX_TMP/carreteras.mpv"
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
sx_shot antes
cuentas=$(sx_pixels count "$SX_SHOTS/antes.png" 255,0,0 0,0,255 --within 40 --box 40 90 1005 730)
read -r rojo azul <<<"$cuentas"
sx_check "$azul" -gt 2000 "blue road pixels" "the roads are not drawn"
sx_check "$rojo" -lt 50 "red pixels before the network" "a network is drawn before one was built"

sx_build_network sx_shot pregunta_cruces
sx_wait_shot_change despues antes 30 40 90 1005 730 || sx_fail "command 1627 changed nothing on the map"
sleep 1
sx_shot despues
sx_stop
cuentas=$(sx_pixels count "$SX_SHOTS/despues.png" 255,0,0 0,0,255 --within 40 --box 40 90 1005 730)
read -r rojo azul <<<"$cuentas"
sx_check "$rojo" -gt 2000 "red network pixels" "the built network is not drawn"
grep -E "Error #1 creating net info|You should activate" "$SX_ERR" && sx_fail "the network was not built"
sx_finish
