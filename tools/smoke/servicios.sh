#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, selects the track
# with a click (xdotool) and sends it by e-mail (command 580 through the port
# socket): a recording xdg-email first on PATH must receive the subject
# "Senderix Files" and the track's file as the attachment. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/servicios.sh path/to/senderix track
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track" "$@"
TRACK=$2
sx_need xvfb-run import xdotool convert
sx_home
cp "$TRACK" "$SX_HOME/enviado.trk"

correo=$SX_TMP/email.txt
mkdir -p "$SX_TMP/bin"
cat >"$SX_TMP/bin/xdg-email" <<SH
#!/bin/sh
for a in "\$@"; do echo "\$a" >> "$correo"; done
exit 0
SH
chmod 755 "$SX_TMP/bin/xdg-email"
export PATH="$SX_TMP/bin:$PATH"

sx_screen
sx_start "$SX_HOME/enviado.trk"
sx_wait_map
sx_find_track
sx_select_track
sx_port "I|580" "command 580"
sleep 3
sx_stop

esperado=$(printf -- '--subject\nSenderix Files\n--attach\n%s' "$SX_HOME/enviado.trk")
if [ "$(cat "$correo" 2>/dev/null)" != "$esperado" ]; then
  sx_fail "xdg-email got: $(cat "$correo" 2>/dev/null | tr '\n' ' ')"
fi
sx_finish
