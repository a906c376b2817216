#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track and an NMEA
# receiver simulated on a pseudo-terminal. Port slot 0 holds the NMEA
# protocol on COM9, which names no device: the check chooses the
# pseudo-terminal as a user does, in the communications page of the options
# dialog (command 1013) through its "Other port..." entry, typing the
# device's path, and OK. It
# then switches live mode on through the port interface (command 201, as the
# menu does). The receiver sends fixes at one place, then at
# another 700 m away: the mobile's icon must be drawn, stay at the same screen
# place (the view follows it) while the track under it moves, and be gone
# once command 201 switches live mode off again. Live mode without a device
# ("B|" of the port interface) then shows the mobile of the sentences that
# another program sends ("E|"). No line may run from the mobile to a point
# that was never set (the map below it stays bare). The program folder
# copied elsewhere then records its live track inside itself. Builds
# nothing; skipped
# (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke/movingmap.sh path/to/senderix track [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix track [-- out_dir]" "$@"
TRACK=$2
sx_need xvfb-run import xdotool
sx_home
gpsdir=$SX_TMP/gps
mkdir -p "$gpsdir"

# The simulated receiver: GGA sentences with the current time every 250 ms at
# the place the file "fase" names (1 or 2), until the file "fin" appears.
cat >"$gpsdir/gps.py" <<'PY'
import os, sys, time, tty, datetime
lugares = {"1": (40.6530, 3.0050), "2": (40.6565, 3.0120)}
def gga(lat, lon):
    t = datetime.datetime.utcnow()
    la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lo = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
    cuerpo = "GPGGA,%02d%02d%02d.%02d,%s,N,%s,E,1,08,0.9,420.0,M,50.0,M,," % (
        t.hour, t.minute, t.second, t.microsecond // 10000, la, lo)
    c = 0
    for ch in cuerpo:
        c ^= ord(ch)
    return "$%s*%02X" % (cuerpo, c)
# "--una N": one sentence at place N, printed (the port interface's input).
if sys.argv[1] == "--una":
    print(gga(*lugares[sys.argv[2]]))
    sys.exit(0)
carpeta = sys.argv[1]
m, s = os.openpty()
tty.setraw(s)
tty.setraw(m)
# A full buffer (nobody reading yet) drops the sentence instead of blocking.
os.set_blocking(m, False)
with open(os.path.join(carpeta, "pty"), "w") as f:
    f.write(os.ttyname(s))
while not os.path.exists(os.path.join(carpeta, "fin")):
    try:
        fase = open(os.path.join(carpeta, "fase")).read().strip()
    except OSError:
        fase = "1"
    lat, lon = lugares.get(fase, lugares["1"])
    try:
        os.write(m, (gga(lat, lon) + "\r\n").encode())
    except OSError:
        pass
    time.sleep(0.25)
PY

python3 "$gpsdir/gps.py" "$gpsdir" &
gps=$!
for _ in $(seq 50); do [ -s "$gpsdir/pty" ] && break; sleep 0.1; done
pty=$(cat "$gpsdir/pty")
printf '[Com]\r\ntotal_puertos=1\r\nconfig0=1,8,0,4800,-2,-2,0,0,NMEA,0\r\n[TiempoReal]\r\nVoice_Message_GPS_Connect=0\r\nModoDesplaza_MovingMap=3\r\nGiraMapa_MovingMap=0\r\nAutozoom_MovingMap=0\r\n' \
  >>"$SX_HOME/gps.ini"

# The windows shown now, one id a line.
ventanas() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }

sx_screen
sx_start "$TRACK"
sx_wait_map
sx_shot antes
# The port settings: the port list has the focus; its last entry is "Other
# port...", which asks for the port; the path typed there becomes the
# slot's port and OK (the default button) keeps it.
antes_dialogo=$(ventanas)
sx_port "I|1013" "command 1013"
dialogo=
for _ in $(seq 20); do
  sleep 0.5
  dialogo=$(comm -13 <(echo "$antes_dialogo") <(ventanas) | head -1)
  [ -n "$dialogo" ] && break
done
if [ -z "$dialogo" ]; then
  sx_fail "the port settings dialog did not open"
else
  sleep 1
  sx_shot puerto_antes
  xdotool key End
  pregunta=
  for _ in $(seq 20); do
    sleep 0.5
    pregunta=$(comm -13 <(echo "$antes_dialogo") <(ventanas) | grep -vx "$dialogo" | head -1)
    [ -n "$pregunta" ] && break
  done
  [ -n "$pregunta" ] || sx_fail "\"Other port...\" did not ask for the port"
  xdotool key ctrl+a type --delay 20 "$pty"
  sleep 0.5
  sx_shot puerto_pregunta
  xdotool key Return
  sleep 1.5
  sx_shot puerto_elegido
  xdotool key Return
  sleep 1.5
  sx_shot puerto_despues
  tr -d '\r' <"$SX_HOME/gps.ini" | grep -x "Device_COM[0-9]*=$pty" >/dev/null ||
    sx_fail "the chosen device is not in the COM map of gps.ini"
  tr -d '\r' <"$SX_HOME/gps.ini" | grep "^config0=1,8," >/dev/null &&
    sx_fail "the port chosen in the dialog did not reach port slot 0"
fi
# Shoots the screen as `name` until the mobile's mark shows at rest (at one
# place in two shots in a row and, after the shot `desde`, on a view that
# has moved from it), or until no mark shows: a loaded machine takes the
# fixes and draws them late. The checks below judge the last shot.
espera_marca() {  # name present|none seconds [desde]
  local i m previa=none xa ya xb yb
  for ((i = 0; i < $3; i++)); do
    sleep 1
    sx_shot "$1"
    m=$(sx_red_mobile "$1")
    if [ "$2" = none ]; then
      [ "$m" = none ] && return 0
      continue
    fi
    if [ "$m" = none ] || { [ -n "${4:-}" ] && [ "$(sx_differ "$4" "$1")" -le 100 ]; }; then
      previa=none
      continue
    fi
    if [ "$previa" != none ]; then
      read -r xa ya <<<"$previa"
      read -r xb yb <<<"$m"
      [ $(((xa - xb) * (xa - xb) + (ya - yb) * (ya - yb))) -le 4 ] && return 0
    fi
    previa=$m
  done
  return 1
}
sx_port "I|201" "command 201"
espera_marca lugar1 present 40 || true
echo 2 >"$gpsdir/fase"
espera_marca lugar2 present 40 lugar1 || true
sx_port "I|201" "second command 201"
espera_marca parado none 30 || true
sx_port "B|1" "live mode without a device"
for s in 1 2 3; do
  sx_port "E|$(python3 "$gpsdir/gps.py" --una 1)" "sentence"
  sleep 0.5
done
espera_marca externo present 30 || true
sx_stop
touch "$gpsdir/fin"
wait $gps

# The program folder copied elsewhere (a portable folder taken to a stick):
# the copy records its live track inside itself, not in the folder it came
# from, and its gps.ini no longer names the old folder.
viejo=$SX_HOME
pistas() { find "$1/tracks" -maxdepth 1 -type f 2>/dev/null | wc -l; }
n_viejo=$(pistas "$viejo")
mkdir -p "$SX_TMP/stick"
cp -a "$viejo" "$SX_TMP/stick/senderix"
SX_HOME=$SX_TMP/stick/senderix
sx_runtime
n_copia=$(pistas "$SX_HOME")
sx_start "$TRACK"
sx_wait_map
sx_wait_socket 30 || sx_fail "the copy opened no port socket"
sx_port "B|1" "live mode without a device, in the copy"
for s in 1 2 3; do
  sx_port "E|$(python3 "$gpsdir/gps.py" --una 1)" "sentence"
  sleep 0.6
done
sleep 1
n_vivo=$(pistas "$SX_HOME")
sx_shot copia
sx_stop "the copy"
echo "$SX_NAME: track files: old folder $n_viejo then $(pistas "$viejo"), copy $n_copia, after live mode $n_vivo"
[ "$(pistas "$viejo")" -eq "$n_viejo" ] || sx_fail "the copy wrote a track into the folder it was copied from"
[ "$n_vivo" -gt "$n_copia" ] || sx_fail "the copy's live track is not in its own tracks folder"
tr -d '\r' <"$SX_HOME/gps.ini" | grep -F "$viejo/" >/dev/null && sx_fail "the copy's gps.ini still names the old folder"

# The mobile's mark (the default icon, a red arrow) on the map area.
cruz() { sx_red_mobile "$1"; }
c0=$(cruz antes)
c1=$(cruz lugar1)
c2=$(cruz lugar2)
c3=$(cruz parado)
c4=$(cruz externo)
echo "$SX_NAME: mark before live mode: $c0, at the first place: $c1, at the second: $c2, after: $c3, from the port interface: $c4"
[ "$c0" = none ] || sx_fail "a mark is drawn before live mode"
[ "$c1" != none ] || sx_fail "the mobile is not drawn at the first place"
[ "$c2" != none ] || sx_fail "the mobile is not drawn at the second place"
if [ "$c1" != none ] && [ "$c2" != none ]; then
  read -r x1 y1 <<<"$c1"
  read -r x2 y2 <<<"$c2"
  dx=$((x1 - x2)); dy=$((y1 - y2))
  # The icon turns with the course, which moves its box by a few pixels;
  # 700 m unfollowed would be hundreds.
  [ $((dx * dx + dy * dy)) -le 64 ] || sx_fail "the mark moved on the screen: the view did not follow"
fi
if [ "$c2" != none ]; then
  # Nothing runs from the mobile to a point that was never set (an
  # unprojected last point once drew a line to the projection's origin, due
  # south): the map below the mark is bare, in a strip 60 pixels wide from 50
  # to 250 pixels below it.
  read -r x2 y2 <<<"$c2"
  sx_check "$(sx_pixels tally "$SX_SHOTS/lugar2.png" --crop "60x200+$((x2 - 30))+$((y2 + 50))" "min(r, g, b) < 200")" \
    -le 20 "drawn pixels below the mobile" "a line runs from the mobile to the south"
fi
sx_check "$(sx_differ lugar1 lugar2)" -gt 100 "pixels the view changed between the two places" \
  "the map did not move under the mobile"
[ "$c3" = none ] || sx_fail "the mark stays after live mode was switched off"
[ "$c4" != none ] || sx_fail "the port interface's sentences do not show the mobile"
sx_finish
