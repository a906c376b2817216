#!/usr/bin/env bash
# Starts the real program on a virtual screen with a Log-it logger simulated
# on a pseudo-terminal as COM3 (port slot 0, protocol Log_It) and drives the
# receiver from the program's own GPS commands through the port interface:
# 1018 reads the logger's identity, asks for its name (the question shows the
# name the logger holds) and sends the name typed; the logger must get it.
# 1015 answered No must send nothing more. Then 1013 shows the communications
# page of the options dialog with the link in its settings (a grab is kept);
# choosing several links and adding one (OK in the link dialog) must leave
# [Com] total_puertos = 2 in gps.ini once the options dialog is closed with OK.
# Builds nothing; skipped (exit 0) without xvfb-run, xdotool and ImageMagick.
# The clicks on the page are relative to the dialog's window.
#
#   tools/smoke/gps.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool
sx_home
gpsdir=$SX_TMP/gps
mkdir -p "$gpsdir"

# The simulated logger: answers the identity request with its model and the
# name "VIEJO", and writes everything it receives to the file "recibido".
cat >"$gpsdir/logit.py" <<'PY'
import os, sys, time, tty
carpeta = sys.argv[1]
m, s = os.openpty()
tty.setraw(s)
tty.setraw(m)
with open(os.path.join(carpeta, "pty"), "w") as f:
    f.write(os.ttyname(s))
def linea(cuerpo):
    c = 0
    for ch in cuerpo:
        c ^= ord(ch)
    return ("$%s*%02X\r\n" % (cuerpo, c)).encode()
recibido = b""
while not os.path.exists(os.path.join(carpeta, "fin")):
    try:
        os.set_blocking(m, False)
        trozo = os.read(m, 4096)
    except BlockingIOError:
        trozo = b""
    except OSError:
        trozo = b""
    if trozo:
        antes = recibido.count(b"$PMLR,26,01,01,0339")
        recibido += trozo
        with open(os.path.join(carpeta, "recibido"), "wb") as f:
            f.write(recibido)
        for _ in range(recibido.count(b"$PMLR,26,01,01,0339") - antes):
            os.write(m, linea("PMLR,IDGPS,01,LOGIT,VIEJO,1234"))
    time.sleep(0.05)
PY

python3 "$gpsdir/logit.py" "$gpsdir" &
gps=$!
for _ in $(seq 50); do [ -s "$gpsdir/pty" ] && break; sleep 0.1; done
pty=$(cat "$gpsdir/pty")
printf '[Com]\r\ntotal_puertos=1\r\nconfig0=1,2,0,4800,-2,-2,0,0,Log_It,0\r\nDevice_COM3=%s\r\n' "$pty" >>"$SX_HOME/gps.ini"

recibido() { cat "$gpsdir/recibido" 2>/dev/null; }

# Where the dialog lays out the "Several GPS" choice, the Add button and OK,
# from its top-left corner.
VARIOS_X=30
VARIOS_Y=78
ANYADIR_X=569
ANYADIR_Y=122
OK_X=482
OK_Y=346

sx_screen
sx_start
sx_wait_map
sx_wait_socket || sx_fail "no port socket"
SX_DIALOG_SEEN=$(sx_windows)

# 1018: the wait dialog reads the identity, then the name question.
sx_port "I|1018" "command 1018"
sx_dialog_step "name question" xdotool key ctrl+a type --delay 30 "NUEVO"
sleep 3
recibido | grep 'PMLR,IDGPS,01,NUEVO    ,' >/dev/null || sx_fail "the logger did not get the name typed"
echo "$SX_NAME: the logger got: $(recibido | tr '\r\n' '  ' | tail -c 200)"

# 1015 answered No: nothing more goes to the logger. The box takes "n" (its
# No button's mnemonic) and no Return after it, which would answer Yes.
antes=$(recibido | wc -c)
sx_port "I|1015" "command 1015"
if sx_wait_new_window 60 $SX_DIALOG_SEEN; then
  sleep 3
  sx_shot borrar
  xdotool key n
  sleep 3
  SX_DIALOG_SEEN=$(sx_windows)
else
  sx_fail "1015 asked nothing"
fi
[ "$(recibido | wc -c)" -eq "$antes" ] || sx_fail "1015 answered No still talked to the logger"
recibido | grep 'PMLR,99,00' >/dev/null && sx_fail "the tracks were deleted after No"

# 1013: the communications page alone, with the link of slot 0 in its
# settings; "Several GPS" and Add (the link dialog's OK keeps a new link),
# then OK: gps.ini holds two links.
sx_port "I|1013" "command 1013"
if sx_wait_new_window 60 $SX_DIALOG_SEEN; then
  sleep 3
  d=""
  for w in $(sx_windows); do [[ " $SX_DIALOG_SEEN " == *" $w "* ]] || d=$w; done
  sx_shot comunicaciones "$d"
  # The link's settings are shown: text in the page's upper half.
  read -r texto _ < <(sx_pixels tally "$SX_SHOTS/comunicaciones.png" --crop 600x250+10+30 "r < 90 and g < 90 and b < 90")
  sx_check "${texto:-0}" -gt 150 "text pixels of the page" "the communications page shows nothing"
  SX_DIALOG_SEEN="$SX_DIALOG_SEEN $d"
  xdotool mousemove --window "$d" $VARIOS_X $VARIOS_Y click 1
  sleep 1.5
  sx_shot varios "$d"
  xdotool mousemove --window "$d" $ANYADIR_X $ANYADIR_Y click 1
  if sx_wait_new_window 30 $SX_DIALOG_SEEN; then
    sleep 3
    sx_shot enlace_nuevo
    xdotool key Return
    sleep 2
  else
    sx_fail "Add did not open the link dialog"
  fi
  sx_shot lista "$d"
  # OK of the options dialog (Return would press the focused Add again).
  xdotool mousemove --window "$d" $OK_X $OK_Y click 1
  sleep 2
  sx_windows | grep -x "$d" >/dev/null && sx_fail "OK left the options dialog open"
  # The settings are written a moment after the dialog goes.
  for ((i = 0; i < 20; i++)); do
    tr -d '\r' <"$SX_HOME/gps.ini" | grep -x "total_puertos=2" >/dev/null && break
    sleep 0.5
  done
  if ! tr -d '\r' <"$SX_HOME/gps.ini" | grep -x "total_puertos=2" >/dev/null; then
    sx_fail "gps.ini does not hold two links: $(tr -d '\r' <"$SX_HOME/gps.ini" | grep -i "puertos\|^config[0-9]" | tr '\n' ' ')"
  fi
else
  sx_fail "command 1013 showed no dialog"
fi
sx_stop
touch "$gpsdir/fin"
wait $gps
sx_finish
