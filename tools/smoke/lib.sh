# Sourced by the start-up checks of this folder. Each check starts the real
# program in a fresh program folder, offscreen or on a virtual screen, drives
# it, ends it with SIGTERM and looks at what it left; this file holds the
# starting, waiting, requests, screenshots and ending they share, and the
# check keeps what it asserts.
#
# Sourcing sets SX_NAME (smoke_<check>, the start of every line a check
# prints), SX_ROOT (the source tree), SX_DIR (this folder) and SX_TMP, a
# scratch folder removed at exit together with the program and the screen.
set -uo pipefail
# Under pipefail a grep -q that ends a pipe can fail a check by chance: it stops
# reading at its first match, and the command before it, still writing (echo
# writes its text a line at a time), ends on SIGPIPE, the pipe's status then.
# Such a grep reads all it is given: `grep ... >/dev/null`, `grep -q ... <<<"$text"`.

SX_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SX_ROOT=$(cd "$SX_DIR/../.." && pwd)
. "$SX_ROOT/tools/xvfb_lib.sh"
SX_NAME=smoke_$(basename "$0" .sh)
# Short: the port socket lies in a runtime folder below it, and a socket's
# path has room for about a hundred characters.
SX_TMP=$(mktemp -d /tmp/sxXXXXXX)
SX_FAILURES=0
SX_SEQ=0
SX_PID=
SX_END_SECONDS=
SX_SHOTS=$SX_TMP/shots
SX_REMOVE=("$SX_TMP")
mkdir -p "$SX_SHOTS"

# A check waits in many short steps and calls python often. A sleep builtin (a
# read that times out on a pipe nobody writes) and the interpreter that a
# pyenv-style shim would pick, found once, keep each step from starting
# processes: under load those starts cost more processor time than the program.
exec {SX_SLEEP_FD}<> <(:)
sleep() {  # seconds
  read -rt "$1" -u "$SX_SLEEP_FD" _ || :
}
# A link on the path rather than a function: a server started in the
# background must be the job itself, which the cleanup ends. The system's
# interpreter comes first: tools/setup.sh installs the modules that the pixel
# questions need (PIL) as its packages.
for p in /usr/bin/python3 python3; do
  if SX_PYTHON=$("$p" -c 'import PIL, sys; print(sys.executable)' 2>/dev/null) && [ -x "$SX_PYTHON" ]; then
    mkdir -p "$SX_TMP/bin" && ln -s "$SX_PYTHON" "$SX_TMP/bin/python3" && PATH=$SX_TMP/bin:$PATH
    break
  fi
done

sx_fail() {  # message
  echo "$SX_NAME: FAIL: $*"
  SX_FAILURES=$((SX_FAILURES + 1))
}

# Exits 1 after any failure, else 0.
sx_finish() {
  if [ "$SX_FAILURES" -ne 0 ]; then
    echo "$SX_NAME: $SX_FAILURES check(s) failed"
    exit 1
  fi
  echo "$SX_NAME: all checks passed"
  exit 0
}

# A check cannot look without these; it is skipped, not failed.
sx_need() {  # command...
  local c
  for c in "$@"; do
    if ! command -v "$c" >/dev/null; then
      echo "$SX_NAME: $c missing, skipped"
      exit 0
    fi
  done
}

sx_exe() {  # path/to/senderix
  SX_EXE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
}

# Checks the arguments against the check's usage line: the words before the
# first "[", but for a "file...", are required. Sets SX_EXE from the first
# argument and SX_SHOTS from an "[out_dir]" or "[-- out_dir]" one.
sx_args() {  # usage argument...
  local usage=$1 required=0 w
  local -a words
  shift
  read -ra words <<<"$usage"
  for w in "${words[@]}"; do
    [[ $w == \[* ]] && break
    [[ $w == *... ]] || required=$((required + 1))
  done
  if [ $# -lt $required ]; then
    echo "usage: tools/smoke/$(basename "$0") $usage" >&2
    exit 1
  fi
  sx_exe "$1"
  case "$usage" in
    *"[-- out_dir]"*)
      while [ $# -gt 0 ] && [ "$1" != -- ]; do shift; done
      sx_shots "${2:-}" ;;
    *"[out_dir]"*)
      w=$((required + 1))
      sx_shots "${!w:-}" ;;
  esac
}

sx_remove_at_exit() {  # path...
  SX_REMOVE+=("$@")
}

# Offscreen, with the sanitizers' start-up order and leak checks; the program
# gets 10 s (SMOKE_END_SECONDS) to end after SIGTERM.
sx_offscreen() {
  export QT_QPA_PLATFORM=offscreen
  unset DISPLAY WAYLAND_DISPLAY
  export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1:detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS=suppressions=$SX_ROOT/tools/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  SX_END_SECONDS=${SMOKE_END_SECONDS:-10}
}

# Starts a virtual screen of 1280 x 900 and points DISPLAY at it; leaks are
# looked for offscreen (sx_offscreen), not here. The server is this shell's
# own child (tools/xvfb_lib.sh): sx_screen_end and the exit end it, and it
# ends with this shell when a time-out kills the check.
sx_screen() {
  sx_screen_end
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  if ! xvfb_start "$SX_TMP" 1280x900x24; then
    sx_fail "no virtual screen: $(tail -3 "$SX_TMP/xvfb.log" 2>/dev/null)"
    sx_finish
  fi
}

sx_screen_end() {
  [ -n "$XVFB_PID" ] || return 0
  xvfb_end
  unset DISPLAY XAUTHORITY
}

# A fresh runtime folder (SX_RUNTIME) for the next start. Each start has its
# own: copies sharing one hand their files to the running copy through the
# port socket and end.
sx_runtime() {
  SX_SEQ=$((SX_SEQ + 1))
  SX_RUNTIME=$SX_TMP/r$SX_SEQ
  mkdir -p "$SX_RUNTIME"
  chmod 700 "$SX_RUNTIME"
}

# A fresh program folder (SX_HOME, the given one or a new one) holding the
# shipped data and a gps.ini that does not ask for the language (the first
# start's question would hold the start; checks add their keys with >>), and
# a fresh runtime folder.
sx_home() {  # [folder]
  SX_SEQ=$((SX_SEQ + 1))
  SX_HOME=${1:-$SX_TMP/h$SX_SEQ}
  mkdir -p "$SX_HOME"
  cp -r "$SX_ROOT/data/." "$SX_HOME/"
  printf '[Windows]\r\nPreguntar_Idiomas_Inicio=0\r\n' >>"$SX_HOME/gps.ini"
  sx_runtime
}

# Where sx_shot writes: the given folder, kept, or one of SX_TMP.
sx_shots() {  # [folder]
  SX_SHOTS=${1:-$SX_TMP/shots}
  mkdir -p "$SX_SHOTS"
}

# Starts the program in the background (SX_PID) with SX_HOME and SX_RUNTIME;
# its standard error goes to SX_ERR. With --own-folder it is copied into
# SX_HOME and started without SENDERIX_HOME, to find its folder from its path.
# Killed when this shell dies: a check killed at its time-out leaves no copy.
sx_start() {  # [--own-folder] argument...
  local exe=$SX_EXE
  local -a env=(SENDERIX_HOME="$SX_HOME")
  if [ "${1:-}" = --own-folder ]; then
    shift
    exe=$SX_HOME/senderix
    cp "$SX_EXE" "$exe"
    env=(-u SENDERIX_HOME)
  fi
  SX_ERR=$SX_RUNTIME/stderr.txt
  setpriv --pdeathsig KILL env "${env[@]}" XDG_RUNTIME_DIR="$SX_RUNTIME" "$exe" "$@" \
    >"$SX_RUNTIME/stdout.txt" 2>"$SX_ERR" &
  SX_PID=$!
}

sx_alive() {
  kill -0 "$SX_PID" 2>/dev/null
}

# A second copy in the foreground, from the given folder, with the running
# copy's folders; it must hand its arguments over and end within 10 s.
# Returns its status; its standard error goes to SX_RUNTIME/stderr2.txt.
sx_second_copy() {  # folder argument...
  local dir=$1
  shift
  (cd "$dir" && SENDERIX_HOME=$SX_HOME XDG_RUNTIME_DIR=$SX_RUNTIME timeout 10 "$SX_EXE" "$@" \
    >/dev/null 2>"$SX_RUNTIME/stderr2.txt")
}

# The splash covers the map for its first five seconds after it shows. On a
# screen the wait goes on, up to 30 s more, until the program shows a window
# and no splash: a loaded machine starts it late.
sx_wait_map() {  # [seconds, 10 unless SMOKE_GRAB_SECONDS]
  sleep "${SMOKE_GRAB_SECONDS:-${1:-10}}"
  [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null && command -v xprop >/dev/null || return 0
  local i w ventana splash
  for ((i = 0; i < 60; i++)); do
    ventana=0 splash=0
    for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
      ventana=1
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep _SPLASH >/dev/null && splash=1
    done
    [ $ventana = 1 ] && [ $splash = 0 ] && return 0
    sleep 0.5
  done
}

sx_wait_socket() {  # [seconds, 10]
  local i
  for ((i = 0; i < ${1:-10} * 10; i++)); do
    [ -S "$SX_RUNTIME/senderix_api2" ] && return 0
    sleep 0.1
  done
  [ -S "$SX_RUNTIME/senderix_api2" ]
}

# Waits, a second at a time, until a window of each name shows.
sx_wait_windows() {  # seconds name-pattern...
  local s=$1 i p found
  shift
  for ((i = 0; i < s; i++)); do
    sleep 1
    found=1
    for p in "$@"; do
      xdotool search --name "$p" >/dev/null 2>&1 || { found=0; break; }
    done
    [ $found = 1 ] && return 0
  done
  return 1
}

# Keys pressed as a user presses them, on the given window focused first (of
# several, each in turn: the last keeps the keyboard); xdotool key's options
# (--delay, --clearmodifiers) go before the keys. Without keys the window is
# only focused, for the text or clicks that follow. A key sent to a window
# alone (xdotool key --window) is lost with it when its press closes the
# window, release and all, and Qt then rejects the next dialog the program
# opens at once; a window focused without waiting can still be without the
# keyboard when the key comes on a loaded machine.
sx_key_on() {  # window... [option...] [key...]
  local w ultima=
  for w in $1; do
    [ -n "$ultima" ] && xdotool windowfocus "$ultima" 2>/dev/null
    ultima=$w
  done
  [ -n "$ultima" ] && timeout 5 xdotool windowfocus --sync "$ultima" 2>/dev/null
  [ $# -lt 2 ] || xdotool key "${@:2}"
}

# One request line ("letter|data") to the running program's port socket; a
# refusal (no "A|" answer) fails the check.
sx_port() {  # request [what, for the failure]
  XDG_RUNTIME_DIR=$SX_RUNTIME python3 "$SX_DIR/port_request.py" "$1" || sx_fail "port: ${2:-$1} refused"
}

# import waits for ever when the window it was given is gone.
sx_shot() {  # name [window id]: SX_SHOTS/name.png
  if [ "${2:-root}" = root ]; then
    timeout 60 python3 "$SX_DIR/pixels.py" shot "$SX_SHOTS/$1.png"
  else
    timeout 60 import -window "$2" "$SX_SHOTS/$1.png"
  fi
}

# Screenshots name until one differs from the screenshot since inside box
# (left top right bottom, then pixels.py differ's options), up to seconds: a
# posted command shows late on a loaded machine, and input sent before it
# shows would reach the program first.
sx_wait_shot_change() {  # name since seconds left top right bottom [option...]
  local i
  for ((i = 0; i < $3 * 2; i++)); do
    sx_shot "$1"
    [ "$(sx_differ "$2" "$1" "${@:4}")" -gt 0 ] && return 0
    sleep 0.5
  done
  return 1
}

# The program's visible windows, one id a line.
sx_windows() {
  xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null
}

# Waits up to seconds until the program shows a window other than the given
# ones (those it had before the request that opens a dialog): keys and clicks
# sent before the dialog shows would reach the window under it.
sx_wait_new_window() {  # seconds [window id...]
  local i w
  for ((i = 0; i < $1 * 2; i++)); do
    for w in $(sx_windows); do
      [[ " ${*:2} " == *" $w "* ]] || return 0
    done
    sleep 0.5
  done
  return 1
}

# The program's window that is not among the given ones (the last one shown,
# when there are more), or nothing.
sx_new_window() {  # [window id...]
  local w nueva=
  for w in $(sx_windows); do
    [[ " $* " == *" $w "* ]] || nueva=$w
  done
  echo "$nueva"
}

# Waits up to seconds for a window of the program other than the given ones;
# once it has settled (3 s), its id goes into SX_WINDOW and screenshots are
# taken of it (ventana_<name>) and of the screen (pantalla_<name>).
sx_shoot_new_window() {  # name seconds [window id...]
  SX_WINDOW=
  sx_wait_new_window "$2" "${@:3}" || return 1
  sleep 3
  SX_WINDOW=$(sx_new_window "${@:3}")
  sx_shot "ventana_$1" "$SX_WINDOW"
  sx_shot "pantalla_$1"
}

# Escape on a window, which must be gone within 10 s; fails naming what.
sx_escape_closes() {  # window what
  local i
  sx_key_on "$1" Escape
  for ((i = 0; i < 20; i++)); do
    sx_windows | grep -x "$1" >/dev/null || return 0
    sleep 0.5
  done
  sx_fail "$2 stays open after Escape"
}

# Closes the program's modal boxes with Escape (the 3D view's "slow 3D" box
# can show at any slow frame and takes the clicks meant for the view); status
# 0 when one was closed.
sx_close_modal() {  # what
  local w cerrado=1
  for w in $(sx_windows); do
    if xprop -id "$w" _NET_WM_STATE 2>/dev/null | grep _NET_WM_STATE_MODAL >/dev/null; then
      echo "$SX_NAME: $1 showed; closed"
      sx_escape_closes "$w" "$1"
      cerrado=0
    fi
  done
  return $cerrado
}

# "x y", the middle of the mobile's red mark (pixels.py red-mobile) in a
# screenshot of SX_SHOTS, or "none".
sx_red_mobile() {  # name
  sx_pixels red-mobile "$SX_SHOTS/$1.png"
}

# Screenshots name_1, name_2 ... every 2 s, up to tries of them, until one
# shows the red mark; then the last one is also kept as name. Prints the mark
# ("x y" or "none"); returns 0 when it showed.
sx_wait_red_mobile() {  # name tries
  local i marca=none
  for ((i = 1; i <= $2; i++)); do
    sleep 2
    sx_shot "$1_$i"
    cp "$SX_SHOTS/$1_$i.png" "$SX_SHOTS/$1.png" 2>/dev/null
    marca=$(sx_red_mobile "$1_$i")
    [ "$marca" != none ] && break
  done
  echo "$marca"
  [ "$marca" != none ]
}

# The options dialog: the program's window 363 high and at least 639 wide, as
# wide as its page tree's titles need; nothing when none shows.
sx_options_dialog() {
  local w
  for w in $(sx_windows); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -E 'Geometry: (639|6[4-9][0-9]|[7-9][0-9][0-9])x363' >/dev/null; then
      echo "$w"
      return
    fi
  done
}

# Runs the command (501 unless given) through the port socket and waits up
# to a minute (a loaded machine) for the options dialog: its window id in
# SX_OPTIONS, empty when it did not show.
sx_open_options() {  # [command]
  local i
  SX_OPTIONS=
  sx_port "I|${1:-501}" "command ${1:-501}" >/dev/null
  for ((i = 0; i < 60; i++)); do
    sleep 1
    SX_OPTIONS=$(sx_options_dialog)
    [ -n "$SX_OPTIONS" ] && return 0
  done
  return 1
}

# Runs the command through the port socket and types the file's name into the
# file dialog it shows (screenshot dialogo_<shot>), after the keys given (ctrl+a
# over a proposed name), then waits up to seconds for the file to be written,
# and takes the screenshot <shot>.
sx_save_through_dialog() {  # command file shot seconds [key...]
  local antes i
  antes=$(sx_windows | tr '\n' ' ')
  sx_port "I|$1" "command $1"
  sx_wait_new_window 30 $antes || sx_fail "command $1 showed no file dialog"
  sleep 1
  sx_shot "dialogo_$3"
  [ $# -lt 5 ] || xdotool key "${@:5}"
  xdotool type --delay 20 "$2"
  xdotool key Return
  for ((i = 0; i < $4 * 2; i++)); do
    [ -s "$2" ] && break
    sleep 0.5
  done
  sleep 2
  sx_shot "$3"
}

# Runs the command through the port socket and waits up to seconds for a
# window of the program other than those it had: its id in SX_WINDOW, empty
# when none showed.
sx_command_window() {  # command seconds
  local antes i
  antes=$(sx_windows | tr '\n' ' ')
  SX_WINDOW=
  sx_port "I|$1" "command $1"
  for ((i = 0; i < $2 * 2; i++)); do
    sleep 0.5
    SX_WINDOW=$(sx_new_window $antes)
    [ -n "$SX_WINDOW" ] && return 0
  done
  return 1
}

# Prints "ok" (else "bad") and the counts when a screenshot shows a relief in
# its colours: lowland green (green well above red and blue) lying west of
# highland brown (red above green above blue, dark).
sx_relief_colours() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, px = read(sys.argv[1])
cuenta = {"verde": 0, "marron": 0}
suma_x = {"verde": 0, "marron": 0}
for y in range(0, h, 2):
    for x in range(0, w, 2):
        i = (y * w + x) * 3
        r, g, b = px[i], px[i + 1], px[i + 2]
        k = None
        if g > 100 and g > r + 60 and g > b + 60:
            k = "verde"
        elif r > g + 20 and g > b + 20 and r < 160:
            k = "marron"
        if k:
            cuenta[k] += 1
            suma_x[k] += x
media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
ok = all(n > 1000 for n in cuenta.values()) and media["verde"] < media["marron"]
print(("ok" if ok else "bad"), cuenta, media)
PY
}

# Answers the program's dialogs one after another. Each waits (up to 60 s)
# for a window other than those in SX_DIALOG_SEEN (set it to the main
# window's before the first), runs the keys with the dialog's windows in
# SX_DIALOG, presses Return and waits for the dialog to close. On a loaded
# machine keys can be lost: a dialog still open 20 s later is answered
# again, up to three times, and the next dialog is waited for only once this
# one has gone, so that no key reaches it.
SX_DIALOG_SEEN=
SX_DIALOG=
# The new windows once they have settled: a loaded machine lays a dialog out
# late, and an untitled pop-up of the dialog before (a completer's list) can
# still show, or show alone, while the next dialog is on its way. A titled
# window is the dialog; untitled ones count only when none comes within 10 s.
sx_dialog_windows() {
  local w i nuevas titulo
  for ((i = 0; i < 20; i++)); do
    nuevas="" titulo=""
    for w in $(sx_windows); do
      [[ " $SX_DIALOG_SEEN " == *" $w "* ]] && continue
      nuevas="$nuevas $w"
      [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && titulo="$titulo $w"
    done
    [ -n "$titulo" ] && { SX_DIALOG=$titulo; return 0; }
    sleep 0.5
  done
  SX_DIALOG=$nuevas
  [ -n "$SX_DIALOG" ]
}
sx_dialog_step() {  # what keys...
  local que=$1 w i vez abierta=1
  shift
  sx_wait_new_window 60 $SX_DIALOG_SEEN || { sx_fail "no $que"; return 1; }
  sleep 3
  sx_dialog_windows || { sx_wait_new_window 30 $SX_DIALOG_SEEN && sleep 3 && sx_dialog_windows; } ||
    { sx_fail "no $que"; return 1; }
  for ((vez = 0; vez < 3 && abierta; vez++)); do
    [ $vez = 0 ] || sleep 3
    sx_key_on "$SX_DIALOG"
    "$@"
    xdotool key Return
    for ((i = 0; i < 40; i++)); do
      abierta=0
      for w in $(sx_windows); do
        [[ " $SX_DIALOG " == *" $w "* ]] && abierta=1
      done
      [ $abierta = 0 ] && break
      sleep 0.5
    done
  done
  if [ $abierta = 1 ]; then
    sx_shot "open_${que// /_}"
    sx_fail "the $que stays open:$(for w in $SX_DIALOG; do printf ' "%s"' "$(xdotool getwindowname "$w" 2>/dev/null)"; done)"
  fi
  SX_DIALOG_SEEN="$SX_DIALOG_SEEN $SX_DIALOG"
}

# Command 1627 through the port socket builds the routing network of the
# open vector map; its questions take their defaults: the proposed tolerance,
# then Yes to searching crossings (keys... run before that answer).
sx_build_network() {  # keys...
  SX_DIALOG_SEEN=$(sx_windows | tr '\n' ' ')
  sx_port "I|1627" "command 1627"
  sx_dialog_step "tolerance question" true
  sx_dialog_step "crossings question" "${@:-true}"
}

# Clicks the track that sx_find_track found and waits, up to 30 s, until its
# selection shows on the map (screenshot "seleccion"): a command sent through
# the port socket runs before a click that the program has not read yet.
sx_select_track() {
  local i
  xdotool mousemove "$SX_X" "$SX_Y" click 1
  for ((i = 0; i < 60; i++)); do
    sleep 0.5
    sx_shot seleccion
    [ "$(sx_differ antes seleccion 0 20 1000 650)" -gt 200 ] && return 0
  done
  echo "$SX_NAME: the click on the track showed no selection within 30 s"
  return 1
}

# The screenshot "antes" and in it the black track pixel nearest to the map's
# middle: SX_X and SX_Y, 0 0 without one.
sx_find_track() {
  sx_shot antes
  read -r SX_X SX_Y < <(sx_pixels dark-nearest "$SX_SHOTS/antes.png")
}

# Screenshots name_1 to name_4, 8, 14, 20 and 30 s after the start: a loaded
# machine starts the program late.
sx_shots_while_starting() {  # name
  local i=0 t
  for t in 8 6 6 10; do
    sleep $t
    i=$((i + 1))
    sx_shot "${1}_$i"
  done
}

# On a fresh screen: starts the program with the arguments, takes the
# screenshots of sx_shots_while_starting and ends it.
sx_shoot_start() {  # name argument...
  local name=$1
  shift
  sx_screen
  sx_start "$@"
  sx_shots_while_starting "$name"
  sx_stop
}

# Reports of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
sx_sanitizers() {  # label file...
  local label=${1:+$1: } f
  local pattern="ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:"
  shift
  for f in "$@"; do
    if grep -qE "$pattern" "$f" 2>/dev/null; then
      sx_fail "${label}sanitizer report in $(basename "$f")"
      grep -m1 -A60 -E "$pattern" "$f" | sed 's/^/  | /'
    fi
  done
}

# SIGTERM, then the exit status must be 0 and standard error free of sanitizer
# reports. Offscreen the program gets SX_END_SECONDS to end, else is killed.
sx_stop() {  # [label, for the failures]
  local label=${1:+$1: } waited=0 status
  kill -TERM "$SX_PID" 2>/dev/null
  if [ -n "$SX_END_SECONDS" ]; then
    while sx_alive && [ $waited -lt $((SX_END_SECONDS * 10)) ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
  fi
  if [ -n "$SX_END_SECONDS" ] && sx_alive; then
    sx_fail "${label}still running $SX_END_SECONDS s after SIGTERM"
    kill -KILL "$SX_PID" 2>/dev/null
    wait "$SX_PID" 2>/dev/null
  else
    wait "$SX_PID"
    status=$?
    if [ $status -ne 0 ]; then
      sx_fail "${label}exit status $status after SIGTERM (expected 0)"
      # A program that died by itself (an abort) says why at the end of its standard error.
      tail -n 15 "$SX_ERR" 2>/dev/null | sed 's/^/  | /'
    fi
  fi
  SX_PID=
  sx_sanitizers "${1:-}" "$SX_ERR"
}

# Pixel questions on screenshots: see pixels.py.
sx_pixels() {
  python3 "$SX_DIR/pixels.py" "$@"
}

# pixels.py differ on two screenshots of SX_SHOTS, by name.
sx_differ() {  # a b [box] [option...]
  sx_pixels differ "$SX_SHOTS/$1.png" "$SX_SHOTS/$2.png" "${@:3}"
}

# Prints what was measured and fails unless it compares with the limit.
sx_check() {  # value -gt|-ge|-lt|-le limit what failure
  echo "$SX_NAME: $4: $1"
  [ "$1" "$2" "$3" ] || sx_fail "$5"
}

# A check's own pixel question, a Python program on standard input that can
# import pixels.
sx_py() {  # argument...
  PYTHONPATH=$SX_DIR python3 - "$@"
}

# Asks check (a command, the screenshot appended) about each screenshot in
# turn until an answer starts with "ok", and prints the last answer; returns 0
# on "ok".
sx_first_good_shot() {  # check screenshot...
  local check=$1 result="bad: no screenshot" shot
  shift
  for shot in "$@"; do
    [ -f "$shot" ] || continue
    result=$($check "$shot")
    case "$result" in ok*) break ;; esac
  done
  echo "$SX_NAME: $result"
  case "$result" in ok*) return 0 ;; *) return 1 ;; esac
}

# An OziExplorer MAP file calibrating a picture in UTM zone 31: its top left
# corner at east0 north0, its right edge at east1, its bottom edge at north1.
sx_ozi_map() {  # file title picture width height east0 north0 east1 north1
  {
    printf 'OziExplorer Map Data File Version 2.2\r\n%s\r\n%s\r\n1 ,Map Code,\r\n' "$2" "$3"
    printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
    printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
    printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    %d,N\r\n' "$6" "$7"
    printf 'Point02,xy, %4d,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    %d,N\r\n' "$4" "$8" "$7"
    printf 'Point03,xy,    0, %4d,in, deg,    ,        ,,    ,        ,, grid,  31,     %d,    %d,N\r\n' "$5" "$6" "$9"
    printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,%d,%d\r\n' "$4" "$5"
  } >"$1"
}

# folder/a.png (80 x 60 pixels, red left half, blue right half) and b.png
# (all green), with their calibrations a.map and b.map: 800 x 600 m each,
# a's west edge at 430000 and b's at the given easting.
sx_two_maps() {  # folder east_of_b
  convert -size 40x60 xc:'#ff0000' -size 40x60 xc:'#0000ff' +append "PNG24:$1/a.png"
  convert -size 80x60 xc:'#00ff00' "PNG24:$1/b.png"
  sx_ozi_map "$1/a.map" a a.png 80 60 430000 4600000 430800 4599400
  sx_ozi_map "$1/b.map" b b.png 80 60 "$2" 4600000 $(($2 + 800)) 4599400
}

# The 3D frame's picture on the screen, "WxH+X+Y": the frame floats at
# 100,100 (500 x 460) when gps.ini has no place for it.
SX_3D_PICTURE=440x390+110+130

sx_no_3d_errors() {
  grep -E "OpenGL Error|Undefined critical" "$SX_HOME/senderix.log" && sx_fail "the 3D view reported an error"
}

# The 3D checks' map: folder/a.png and its calibration folder/a.map, 4 km by
# 3 km of UTM 31 around (432000, 4598500), red west half, green east half.
sx_map_red_green() {  # folder
  convert -size 400x300 xc:'#00c000' -fill '#d00000' -draw "rectangle 0,0 199,299" "PNG24:$1/a.png"
  sx_ozi_map "$1/a.map" a a.png 400 300 430000 4600000 434000 4597000
}

# An SRTM tile of 1201 x 1201 big-endian samples, each column one height,
# rising evenly from the west edge's to the east edge's.
sx_hgt() {  # file west_m east_m
  python3 - "$@" <<'PY'
import struct, sys
n = 1201
oeste, este = int(sys.argv[2]), int(sys.argv[3])
fila = b"".join(struct.pack(">h", oeste + c * (este - oeste) // (n - 1)) for c in range(n))
with open(sys.argv[1], "wb") as f:
    f.write(fila * n)
PY
}

# Whatever way the check ends: the program and the screen go, then the files.
# The centre of a waypoint's cross (red, arms of 2 or 3 pixels) nearest the
# map's middle: "x y", "0 0" without one.
sx_waypoint_cross() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def rojo(x, y):
    if x < 0 or y < 0 or x >= w or y >= h:
        return False
    r, g, b = p[(y * w + x) * 3:(y * w + x) * 3 + 3]
    return r > 200 and g < 60 and b < 60
mejor = None
for y in range(60, h - 60):
    for x in range(20, w - 20):
        if rojo(x, y) and all(rojo(x + d, y) and rojo(x - d, y) and rojo(x, y + d) and rojo(x, y - d)
                             for d in (1, 2)) and not rojo(x + 1, y + 1) and not rojo(x - 1, y - 1):
            d = (x - w / 2) ** 2 + (y - h / 2) ** 2
            if mejor is None or d < mejor[0]:
                mejor = (d, x, y)
print("0 0" if mejor is None else "%d %d" % (mejor[1], mejor[2]))
PY
}

# A GGA sentence of a fix at this moment, checksum included.
sx_gga() {  # latitude longitude (north, east)
  python3 - "$1" "$2" <<'PY'
import datetime, sys
lat, lon = float(sys.argv[1]), float(sys.argv[2])
t = datetime.datetime.utcnow()
la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
lo = "%03d%07.4f" % (int(lon), (lon - int(lon)) * 60)
cuerpo = "GPGGA,%02d%02d%02d.%02d,%s,N,%s,E,1,08,0.9,20.0,M,50.0,M,," % (
    t.hour, t.minute, t.second, t.microsecond // 10000, la, lo)
c = 0
for ch in cuerpo:
    c ^= ord(ch)
print("$%s*%02X" % (cuerpo, c))
PY
}

sx_cleanup() {
  if [ -n "$SX_PID" ] && sx_alive; then
    kill -KILL "$SX_PID" 2>/dev/null
    wait "$SX_PID" 2>/dev/null
  fi
  sx_screen_end
  local j
  for j in $(jobs -p); do kill "$j" 2>/dev/null; done
  rm -rf "${SX_REMOVE[@]}"
}
trap sx_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The program in English on a virtual screen with its map drawn, for the checks
# that read its menus: sets principal (the main window) and WX, WY, WW (its
# place and width); filas reads a menu's rows from a screenshot.
filas() { PYTHONPATH=$SX_DIR python3 "$SX_DIR/menu_filas.py" "$@"; }
sx_start_english_menus() {
  sx_home
  printf '[General]\r\nnum_idioma=0\r\n' >>"$SX_HOME/gps.ini"
  sx_screen
  sx_start
  sx_wait_map 9
  principal=$(sx_windows | head -1)
  [ -n "$principal" ] || { sx_fail "no main window"; sx_finish; }
  xdotool mousemove 640 500
  eval "$(xdotool getwindowgeometry --shell "$principal")"
  WX=$X WY=$Y WW=$WIDTH
}

# A local server started in the background writes its port to a file: waits
# for it and sets PUERTO.
sx_server_port() {  # file
  local i
  for ((i = 0; i < 100; i++)); do [ -s "$1" ] && break; sleep 0.1; done
  [ -s "$1" ] || { sx_fail "the local server did not start"; sx_finish; }
  PUERTO=$(cat "$1")
}

# On-road routes drawn in pure red, and the home waypoint Casa (Home.wpt) at
# the given place, in SX_HOME.
sx_on_road_home() {  # latitude longitude
  # The mobile's own track in green, so that only the route is red.
  printf '[TiempoReal]\r\nOffRoadOnRoadMode=1\r\nColorInicial__Movingmap=40960\r\n[Colores]\r\nRutas=255\r\n' \
    >>"$SX_HOME/gps.ini"
  {
    printf 'OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\ngarmin\n'
    printf '   1,Casa            ,%11.6f,%11.6f,36386.53521, 18, 1, 4,         0,     65535,' "$1" "$2"
    printf '                                        , 0, 0,    0 ,  -777, 6, 0,17\n'
  } >"$SX_HOME/Home.wpt"
}

# Live mode without a device, the mobile put at the given place by three
# sentences, the screenshot antes, then the route home (271): the log's line
# of the on-road route, once it is there (up to 30 s), is printed and kept in
# SX_ROUTE_LINE; fails without it.
sx_route_home_from() {  # latitude longitude
  local i log=$SX_HOME/senderix.log
  SX_ROUTE_LINE=
  sx_port "B|1" "live mode without a device"
  for i in 1 2 3; do
    sx_port "E|$(sx_gga "$1" "$2")" "sentence"
    sleep 1
  done
  sx_shot antes
  sx_port "I|271" "command 271"
  for ((i = 0; i < 60; i++)); do
    grep -q "On-road route to Casa" "$log" 2>/dev/null && break
    sleep 0.5
  done
  SX_ROUTE_LINE=$(grep "On-road route to Casa" "$log") ||
    { sx_fail "command 271 made no on-road route (log: $(tail -3 "$log"))"; return 1; }
  echo "$SX_ROUTE_LINE"
}

# A GPX of two waypoints, Cim (812 m) and Pou (450 m), and the climbing track
# Ruta of three points (400, 600 and 830 m) between them.
sx_gpx_two_waypoints_and_track() {  # file
  cat >"$1" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="41.5300" lon="1.9800"><ele>812</ele><name>Cim</name></wpt>
<wpt lat="41.4700" lon="2.0200"><ele>450</ele><name>Pou</name></wpt>
<trk><name>Ruta</name><trkseg>
<trkpt lat="41.4600" lon="1.9600"><ele>400</ele></trkpt>
<trkpt lat="41.5000" lon="2.0000"><ele>600</ele></trkpt>
<trkpt lat="41.5400" lon="2.0400"><ele>830</ele></trkpt>
</trkseg></trk>
</gpx>
GPX
}

# The photo checks' material, with thumbnails on the map (Thumbnail=2):
# SX_HOME/track.gpx, the track Excursion of a point every 10 s from 10:00:00
# UTC on 2024-05-01 north-eastwards from 41.40 N 2.00 E, and in FOTOS
# (SX_TMP/fotos) a plain-coloured JPEG for each line of standard input, "name
# colour time latitude longitude": taken at that time of the day, with GPS
# tags (north, east) unless the latitude is "-". Needs convert and exiftool.
sx_photos_and_track() {
  local nombre color hora lat lon
  printf '[Fotos]\r\nThumbnail=2\r\n' >>"$SX_HOME/gps.ini"
  FOTOS=$SX_TMP/fotos
  mkdir -p "$FOTOS"
  sx_py "$SX_HOME/track.gpx" <<'PY'
import sys
pts = []
for i in range(31):
    pts.append('<trkpt lat="%.6f" lon="%.6f"><ele>%d</ele><time>2024-05-01T10:%02d:%02dZ</time></trkpt>'
               % (41.40 + 0.004 * i, 2.00 + 0.006 * i, 100 + i, (i * 10) // 60, (i * 10) % 60))
open(sys.argv[1], "w").write('<?xml version="1.0" encoding="UTF-8"?>\n'
    '<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">\n'
    '<trk><name>Excursion</name><trkseg>\n' + "\n".join(pts) + '\n</trkseg></trk>\n</gpx>\n')
PY
  while read -r nombre color hora lat lon; do
    convert -size 320x240 "xc:$color" -quality 90 "$FOTOS/$nombre.jpg"
    exiftool -q -overwrite_original "-DateTimeOriginal=2024:05:01 $hora" "$FOTOS/$nombre.jpg"
    if [ "$lat" != - ]; then
      exiftool -q -overwrite_original "-GPSLatitude=$lat" -GPSLatitudeRef=N "-GPSLongitude=$lon" \
        -GPSLongitudeRef=E "$FOTOS/$nombre.jpg"
    fi
  done
}

# Two waypoints spanning a small zone inside the elevation tile N41E002.
sx_zone_n41e002() {  # file
  cat >"$1" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="smoke" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="41.65" lon="2.25"><name>SW</name></wpt>
  <wpt lat="41.75" lon="2.35"><name>NE</name></wpt>
</gpx>
GPX
}

# Waits up to `seconds` for a text in the program's log; false when the
# program ends or the time runs out.
sx_wait_log() {  # text seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -aq "$1" "$SX_HOME/senderix.log" 2>/dev/null && return 0
    sx_alive || return 1
    sleep 0.1
  done
  return 1
}

# The sort mark of a table's title row in a screenshot (dark grey 0x777777,
# the pixels with grey neighbours): "x0 y0 x1 y1 up|down", "none" without one.
sx_sort_mark() {  # picture
  sx_py "$1" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
def gris(x, y):
    i = (y * w + x) * 3
    return p[i] == 0x77 and p[i + 1] == 0x77 and p[i + 2] == 0x77
pts = [(x, y) for y in range(h // 3, h - 1) for x in range(1, w - 1)
       if gris(x, y) and sum(gris(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)) >= 5]
if len(pts) < 10:
    print("none")
    sys.exit()
xs, ys = [x for x, _ in pts], [y for _, y in pts]
x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
medio = (y0 + y1) / 2
abajo = sum(1 for _, y in pts if y > medio)
arriba = sum(1 for _, y in pts if y < medio)
print(x0, y0, x1, y1, "up" if abajo > arriba else "down")
PY
}

# The visible windows of the program smaller than w x h: "id width height x y" lines.
sx_small_windows() {  # w h
  local v g W H X Y
  for v in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    g=$(xdotool getwindowgeometry --shell "$v" 2>/dev/null) || continue
    W=$(sed -n 's/^WIDTH=//p' <<<"$g") H=$(sed -n 's/^HEIGHT=//p' <<<"$g")
    X=$(sed -n 's/^X=//p' <<<"$g") Y=$(sed -n 's/^Y=//p' <<<"$g")
    [ -n "$W" ] && [ "$W" -gt 50 ] && [ "$W" -lt "$1" ] && [ "$H" -lt "$2" ] && echo "$v $W $H $X $Y"
  done
}

# The wait window (w x h) shows its description (dark text in its upper part),
# its Cancel (the button at its bottom middle) closes it within a minute.
sx_cancel_wait_window() {  # window w h
  local texto i cerrada=0
  texto=$(sx_py "$SX_SHOTS/espera.png" <<'PY'
import sys
from pixels import read
w, h, p = read(sys.argv[1])
print(sum(1 for y in range(4, 60) for x in range(8, w - 8) if max(p[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 100))
PY
)
  sx_check "${texto:-0}" -gt 20 "dark pixels of the description" "the wait window shows no description"
  xdotool mousemove --window "$1" $(($2 / 2)) $(($3 - 20)) click 1
  for ((i = 0; i < 60; i++)); do
    sleep 1
    if ! xdotool getwindowname "$1" >/dev/null 2>&1 || ! sx_small_windows 600 300 | grep "^$1 " >/dev/null; then
      cerrada=1
      break
    fi
  done
  [ $cerrada = 1 ] || sx_fail "the wait window stays after Cancel"
}
