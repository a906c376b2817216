#!/usr/bin/env bash
# Starts the real program on a virtual screen with a Log-it logger simulated
# on a pseudo-terminal as COM3 (port slot 0, protocol Log_It) and drives the
# receiver from the program's own GPS commands through the port interface:
# 1018 reads the logger's identity, asks for its name (the question shows the
# name the logger holds) and sends the name typed; the logger must get it.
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
recibido | grep -q 'PMLR,99,00' && sx_fail "the tracks were deleted after No"

# 1013: the communications page alone, with the link of slot 0 in its
# settings; "Several GPS" and Add (the link dialog's OK keeps a new link),
# then OK: gps.ini holds two links.
sx_port "I|1013" "command 1013"
if sx_wait_new_window 60 $SX_DIALOG_SEEN; then
  sleep 3
  d=""
  for w in $(sx_windows); do [[ " $SX_DIALOG_SEEN " == *" $w "* ]] || d=$w; done
  sx_shot comunicaciones "$d"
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
  xdotool windowfocus "$d" 2>/dev/null
  xdotool key Return
  sleep 2
  tr -d '\r' <"$SX_HOME/gps.ini" | grep -qx "total_puertos=2" || sx_fail "gps.ini does not hold two links"
else
  sx_fail "command 1013 showed no dialog"
fi
sx_stop
touch "$gpsdir/fin"
wait $gps
sx_finish
