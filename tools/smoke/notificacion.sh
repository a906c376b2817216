#!/usr/bin/env bash
# Starts the real program on a virtual screen with [Internet] Version_Server
# naming a web server that this check runs on 127.0.0.1, answering a version
# newer than the program's: the notification popup "New Version!" must slide
# up in the lower right corner of the main window to 150 pixels (screenshot),
# and be gone again after its 20 s. Builds nothing; skipped (exit 0) without
# xvfb-run, xdotool and ImageMagick's import.
#
#   tools/smoke/notificacion.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run xdotool import

web=$SX_TMP/web
mkdir -p "$web"
respuesta=$'RecentPCVersion=99999999\r\nVersionMessage=A new Senderix is out.\r\n'
respuesta+=$'PCDownloadURL=http://127.0.0.1:9/setup.exe\r\nWebRecentNews=http://127.0.0.1:9/news\r\n'
python3 "$SX_DIR/servidor_texto.py" "$web" 0 "$respuesta" &
sx_server_port "$web/puerto"
puerto=$PUERTO

sx_home
printf '[General]\r\nSearch_New_Version_=1\r\n[Internet]\r\nVersion_Server=127.0.0.1:%s\r\n' "$puerto" >>"$SX_HOME/gps.ini"
sx_screen
# On the virtual screen whatever the caller's platform: the popup is a window.
export QT_QPA_PLATFORM=xcb
sx_start
sx_wait_socket 60 || sx_fail "no port socket"
sx_wait_map 5

# The popup: its window, grown to 150 pixels, in the main window's corner.
popup=
for ((i = 0; i < 120; i++)); do
  popup=$(xdotool search --all --onlyvisible --pid "$SX_PID" --name "^New Version!$" 2>/dev/null | head -1)
  [ -n "$popup" ] && break
  sleep 0.5
done
[ -n "$popup" ] || { sx_fail "no popup (the server got: $(cat "$web/peticiones.txt" 2>/dev/null))"; sx_stop; sx_finish; }
alto=0
for ((i = 0; i < 40; i++)); do
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  alto=$HEIGHT
  [ "$alto" -ge 150 ] && break
  sleep 0.25
done
echo "$SX_NAME: popup ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$alto" = 150 ] || sx_fail "the popup grew to $alto pixels, not 150"
[ "$WIDTH" = 225 ] || sx_fail "the popup is $WIDTH pixels wide, not 225"
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
principal=
for w in $(sx_windows); do
  [ "$w" = "$popup" ] && continue
  eval "$(xdotool getwindowgeometry --shell "$w")"
  if [ "$WIDTH" -gt 300 ]; then principal=$w; break; fi
done
if [ -n "$principal" ]; then
  # The popup's right and bottom edges on the main window's, within its frame.
  fr=$((X + WIDTH)) fb=$((Y + HEIGHT))
  dr=$((fr - px - pw)) db=$((fb - py - ph))
  [ ${dr#-} -le 12 ] && [ ${db#-} -le 40 ] || sx_fail "the popup ($px,$py ${pw}x$ph) is not in the main window's corner ($X,$Y ${WIDTH}x$HEIGHT)"
else
  sx_fail "no main window"
fi
sx_shot notificacion
sx_shot notificacion_ventana "$popup"
# Blue link text on the popup: the links are there.
azul=$(sx_py "$SX_SHOTS/notificacion_ventana.png" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
print(sum(1 for i in range(0, len(d), 3) if d[i + 2] > 180 and d[i] < 80 and d[i + 1] < 80))
PY
)
echo "$SX_NAME: $azul blue pixels in the popup"
[ "${azul:-0}" -gt 40 ] || sx_fail "no link text in the popup"

# Gone after its 20 s (and the slide down).
ido=0
for ((i = 0; i < 120; i++)); do
  xdotool search --all --onlyvisible --pid "$SX_PID" --name "^New Version!$" >/dev/null 2>&1 || { ido=1; break; }
  sleep 0.5
done
[ $ido = 1 ] || sx_fail "the popup did not go after its time"
sx_stop
sx_finish
