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
set -uo pipefail

EXE=${1:?usage: tools/smoke/arranque.sh path/to/senderix [file...]}
shift
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then FILES=("$ROOT/tests/fixtures/gpx_device_log.gpx"); fi
VIVO_S=${SMOKE_ALIVE_SECONDS:-5}
FIN_S=${SMOKE_END_SECONDS:-10}

failures=0
fail() { echo "smoke: FAIL: $*"; failures=$((failures + 1)); }

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1:detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$ROOT/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One start in the given program folder; with "exe" as second argument the
# program is copied there and started without SENDERIX_HOME, so that it finds
# its folder from its own path.
run_once() {
  local home=$1
  local mode=${2:-home}
  local runtime
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  mkdir -p "$home"
  cp -r "$ROOT/data/." "$home/"
  local err="$runtime/stderr.txt"
  echo "smoke: starting in $home (${#home} characters, $mode)"
  if [ "$mode" = exe ]; then
    cp "$EXE" "$home/senderix"
    env -u SENDERIX_HOME XDG_RUNTIME_DIR=$runtime "$home/senderix" "${FILES[@]}" >"$runtime/stdout.txt" 2>"$err" &
  else
    SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime "$EXE" "${FILES[@]}" >"$runtime/stdout.txt" 2>"$err" &
  fi
  local pid=$!
  sleep "$VIVO_S"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fail "the program ended by itself within ${VIVO_S} s (status $?)"
    sed 's/^/  | /' "$err" | head -40
    rm -rf "$runtime"
    return
  fi
  kill -TERM "$pid"
  local waited=0
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt $((FIN_S * 10)) ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running ${FIN_S} s after SIGTERM"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  else
    wait "$pid"
    local status=$?
    [ $status -eq 0 ] || fail "exit status $status after SIGTERM (expected 0)"
  fi
  if grep -E "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$err" >/dev/null; then
    fail "sanitizer report on standard error"
    sed 's/^/  | /' "$err" | head -60
  fi
  [ -s "$home/senderix.log" ] || fail "no senderix.log in $home"
  [ -s "$home/gps.ini" ] || fail "no gps.ini in $home"
  grep -q "End on SIGTERM" "$home/senderix.log" 2>/dev/null || fail "the log does not record the end on SIGTERM"
  rm -rf "$runtime"
}

base=$(mktemp -d /tmp/sxXXXX)
run_once "$base/h"
long=$(mktemp -d /tmp/senderix-smoke-with-a-rather-long-program-folder-XXXXXX)
run_once "$long/program-folder"
run_once "$base/x" exe

# The hand-off: a second start with a file (named relative to its own working
# folder) gives it to the running copy and ends at once with 0; the running
# copy opens it by its full name.
handoff() {
  local home=$base/hand
  local runtime
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  mkdir -p "$home"
  cp -r "$ROOT/data/." "$home/"
  SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime "$EXE" >/dev/null 2>"$runtime/err1" &
  local pid=$!
  local waited=0
  while [ ! -S "$runtime/senderix_api2" ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -S "$runtime/senderix_api2" ] || fail "hand-off: the first copy has no port socket"
  local fixture
  fixture=$(cd "$(dirname "${FILES[0]}")" && pwd)/$(basename "${FILES[0]}")
  (cd "$(dirname "$fixture")" &&
    SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime timeout 10 "$EXE" "./$(basename "$fixture")" \
      >/dev/null 2>"$runtime/err2")
  local status=$?
  [ $status -eq 0 ] || fail "hand-off: the second copy ended with status $status (expected 0)"
  local full
  full=$(cd "$(dirname "$fixture")" && pwd)/$(basename "$fixture")
  for _ in $(seq 1 50); do
    grep -qF "Open $full" "$home/senderix.log" 2>/dev/null && break
    sleep 0.1
  done
  grep -qF "Open $full" "$home/senderix.log" || fail "hand-off: the running copy did not open $full"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "hand-off: the first copy ended with status $status after SIGTERM"
  [ -e "$runtime/senderix_api2" ] && fail "hand-off: the port socket outlives the program"
  if grep -E "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" "$runtime/err1" "$runtime/err2" >/dev/null; then
    fail "hand-off: sanitizer report on standard error"
    sed 's/^/  | /' "$runtime/err1" "$runtime/err2" | head -60
  fi
  rm -rf "$runtime"
}
handoff

# A program folder that cannot be created: a message, never a crash.
runtime=$(mktemp -d)
SENDERIX_HOME=/proc/senderix-cannot-be-here XDG_RUNTIME_DIR=$runtime "$EXE" >/dev/null 2>"$runtime/err" &
pid=$!
for _ in $(seq 1 50); do
  grep -q "program folder" "$runtime/err" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "Cannot create the program folder /proc/senderix-cannot-be-here" "$runtime/err" ||
  fail "no message on standard error for a program folder that cannot be created"
grep -E "AddressSanitizer|runtime error:|Segmentation" "$runtime/err" >/dev/null && fail "crash for a bad program folder"
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

rm -rf "$base" "$long" "$runtime"
if [ $failures -ne 0 ]; then
  echo "smoke: $failures check(s) failed"
  exit 1
fi
echo "smoke: all checks passed"
