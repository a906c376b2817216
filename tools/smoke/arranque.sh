#!/usr/bin/env bash
# Starts the real program the way a user would and checks that it lives, ends
# cleanly on SIGTERM and leaves its log and gps.ini in its program folder.
# Builds nothing.
#
#   tools/smoke/arranque.sh path/to/senderix [file...]
#
# Each start runs offscreen in a fresh program folder (a short path and a long
# one) holding the shipped data, with a fresh private runtime folder so that no
# running copy takes the files, and with the sanitizers' start-up order checks
# on. Exits 0 when every check passes.
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [file...]" "$@"
shift
FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then FILES=("$SX_ROOT/tests/fixtures/gpx_device_log.gpx"); fi
VIVO_S=${SMOKE_ALIVE_SECONDS:-5}
sx_offscreen

# One start in the given program folder; with "exe" as second argument the
# program is copied there and started without SENDERIX_HOME, so that it finds
# its folder from its own path.
run_once() {
  local mode=${2:-home}
  sx_home "$1"
  echo "$SX_NAME: starting in $SX_HOME (${#SX_HOME} characters, $mode)"
  if [ "$mode" = exe ]; then
    sx_start --own-folder "${FILES[@]}"
  else
    sx_start "${FILES[@]}"
  fi
  sleep "$VIVO_S"
  if ! sx_alive; then
    wait "$SX_PID"
    sx_fail "the program ended by itself within ${VIVO_S} s (status $?)"
    sed 's/^/  | /' "$SX_ERR" | head -40
    return
  fi
  # A loaded machine may still be building the main window: SIGTERM goes
  # once it has opened its port socket, late in its start-up.
  sx_wait_socket 60 || sx_fail "no port socket $((VIVO_S + 60)) s after the start"
  sx_stop
  [ -s "$SX_HOME/senderix.log" ] || sx_fail "no senderix.log in $SX_HOME"
  grep -q '^num_idioma=' "$SX_HOME/gps.ini" 2>/dev/null || sx_fail "the program wrote no gps.ini in $SX_HOME"
  grep -q "End on SIGTERM" "$SX_HOME/senderix.log" 2>/dev/null || sx_fail "the log does not record the end on SIGTERM"
}

run_once "$SX_TMP/h"
long=$(mktemp -d /tmp/senderix-smoke-with-a-rather-long-program-folder-XXXXXX)
sx_remove_at_exit "$long"
run_once "$long/program-folder"
run_once "$SX_TMP/x" exe

# The hand-off: a second start with a file (named relative to its own working
# folder) gives it to the running copy and ends at once with 0; the running
# copy opens it by its full name.
handoff() {
  sx_home "$SX_TMP/hand"
  sx_start
  sx_wait_socket 60 || sx_fail "hand-off: the first copy has no port socket"
  local fixture
  fixture=$(cd "$(dirname "${FILES[0]}")" && pwd)/$(basename "${FILES[0]}")
  sx_second_copy "$(dirname "$fixture")" "./$(basename "$fixture")"
  local status=$?
  [ $status -eq 0 ] || sx_fail "hand-off: the second copy ended with status $status (expected 0)"
  for _ in $(seq 1 50); do
    grep -qF "Open $fixture" "$SX_HOME/senderix.log" 2>/dev/null && break
    sleep 0.1
  done
  grep -qF "Open $fixture" "$SX_HOME/senderix.log" || sx_fail "hand-off: the running copy did not open $fixture"
  sx_stop "hand-off: the first copy"
  [ -e "$SX_RUNTIME/senderix_api2" ] && sx_fail "hand-off: the port socket outlives the program"
  sx_sanitizers "hand-off: the second copy" "$SX_RUNTIME/stderr2.txt"
}
handoff

# Started as root with a start page ([AutoOpen] AutoOpen_Web) and the web
# engine's sandbox on: the engine would end the program (it refuses root),
# so the page is not shown, the log says why, and the program lives and ends
# as any other start. Another user sees the page; nothing to check then.
start_page_as_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "$SX_NAME: start page as root: not root, skipped"
    return
  fi
  sx_home "$SX_TMP/web"
  printf '<html><body>start page</body></html>\n' >"$SX_HOME/inicio.html"
  printf '[AutoOpen]\r\nAutoOpen_Web=%s\r\n' "$SX_HOME/inicio.html" >>"$SX_HOME/gps.ini"
  local -a guardadas=()
  for v in QTWEBENGINE_DISABLE_SANDBOX QTWEBENGINE_CHROMIUM_FLAGS; do
    [ -n "${!v+x}" ] && guardadas+=("$v=${!v}")
    unset "$v"
  done
  sx_start
  for v in "${guardadas[@]}"; do export "$v"; done
  local i
  for ((i = 0; i < 600; i++)); do
    grep -aq "runs as the administrator (root)" "$SX_HOME/senderix.log" 2>/dev/null && break
    sx_alive || break
    sleep 0.1
  done
  sleep 2
  if ! sx_alive; then
    wait "$SX_PID"
    sx_fail "start page as root: the program ended by itself (status $?)"
    sed 's/^/  | /' "$SX_ERR" | head -20
    return
  fi
  grep -aq "runs as the administrator (root)" "$SX_HOME/senderix.log" ||
    sx_fail "start page as root: the log does not say why the page is not shown"
  sx_wait_socket 60 || sx_fail "start page as root: no port socket"
  sx_stop "start page as root"
}
start_page_as_root

# A program folder that cannot be created: a message, never a crash.
sx_runtime
SENDERIX_HOME=/proc/senderix-cannot-be-here XDG_RUNTIME_DIR=$SX_RUNTIME "$SX_EXE" >/dev/null 2>"$SX_RUNTIME/err" &
pid=$!
for _ in $(seq 1 50); do
  grep -q "program folder" "$SX_RUNTIME/err" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "Cannot create the program folder /proc/senderix-cannot-be-here" "$SX_RUNTIME/err" ||
  sx_fail "no message on standard error for a program folder that cannot be created"
grep -E "AddressSanitizer|runtime error:|Segmentation" "$SX_RUNTIME/err" >/dev/null && sx_fail "crash for a bad program folder"
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

sx_finish
