# Sourced (bash) by tools/xvfb_test.sh and tools/smoke/lib.sh: a virtual X
# screen that is the calling shell's own child and ends with it.
#
#   xvfb_start folder geometry   starts Xvfb (geometry WxHxDepth), sets
#                                XVFB_PID, DISPLAY and XAUTHORITY (the cookie
#                                lies in folder/Xauthority); false and no
#                                server left when none starts
#   xvfb_end                     ends the server and waits for it
#
# Xvfb picks a free display itself (-displayfd), so that servers started at
# once never take the same one. Its keys do not repeat (-r): on a loaded
# machine a key that xdotool presses can stay down past the repeat delay, and
# a name typed into a dialog then came out as "pageee.html". It does not reset
# when its last client leaves (-noreset): a reset closes the connections that
# have not finished their setup, and a program still setting up its own on a
# loaded machine while a screenshot or xdotool came and went ended with "could
# not connect to display". It gets the parent-death signal: a caller
# killed at its time-out, whose traps never run, still takes its server with
# it. xvfb-run is not used: its clean-up stops at its first error, before it
# ends its server, which then outlives the test.

XVFB_PID=

xvfb_start() {  # folder geometry
  local dir=$1 n i vez
  local auth=$dir/Xauthority fd=$dir/display
  xvfb_end
  command -v Xvfb >/dev/null && command -v setpriv >/dev/null || { echo "no Xvfb or setpriv" >"$dir/xvfb.log"; return 1; }
  # One cookie for any display number (family "wild", no number): the
  # server's display is not known before it starts.
  { printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020' && head -c 16 /dev/urandom; } >"$auth" || return 1
  for ((vez = 0; vez < 5; vez++)); do
    : >"$fd"
    setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$auth" -nolisten tcp -noreset -r -screen 0 "$2" \
      3>"$fd" </dev/null >/dev/null 2>"$dir/xvfb.log" &
    XVFB_PID=$!
    n=
    # Up to 30 s: a loaded machine starts it late.
    for ((i = 0; i < 300; i++)); do
      IFS= read -r n <"$fd" && [[ $n =~ ^[0-9]+$ ]] && break
      n=
      [ -e "/proc/$XVFB_PID" ] && [ "$(cut -d' ' -f3 "/proc/$XVFB_PID/stat" 2>/dev/null)" != Z ] || break
      sleep 0.1
    done
    if [ -n "$n" ]; then
      export DISPLAY=:$n XAUTHORITY=$auth
      return 0
    fi
    # Ended (two servers raced for one display's lock), or still starting
    # after 30 s: ended either way, and tried again.
    xvfb_end
    sleep 0.$((RANDOM % 10))
  done
  return 1
}

xvfb_end() {
  [ -n "$XVFB_PID" ] || return 0
  kill -TERM "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
