#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (address and undefined-
# behaviour sanitizers) and runs each for the given number of seconds
# (default 60), at most FUZZ_JOBS (default 3) at a time. Seeds come from
# fuzz/semillas.py; what a harness finds lands in build/fuzz/hallazgos/<name>/
# and becomes a fixture replayed by an ordinary test. Exits non-zero when any
# harness found something.
#   tools/fuzz.sh [seconds] [harness...]
# --build only builds them; --replay runs each once over its seeds, as
# ./test.sh does for the same harnesses built with GCC (fuzz_* tests). The
# harnesses are every fuzz/fuzz_*.cpp unless named.
#   tools/fuzz.sh --build
#   tools/fuzz.sh --replay [harness...]
set -euo pipefail
cd "$(dirname "$0")/.."

modo=fuzz
case "${1:-}" in
  --build) modo=build; shift ;;
  --replay) modo=replay; shift ;;
  *)
    SEGUNDOS=${1:-60}
    shift || true
    ;;
esac
JOBS=${JOBS:-3}
FUZZ_JOBS=${FUZZ_JOBS:-3}
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}

# clang and its sanitizer and libFuzzer runtimes are in the packages too.
./tools/setup.sh

export CCACHE_SLOPPINESS=pch_defines,time_macros
# The precompiled headers' hash is kept between compiles (test.sh says why).
export CCACHE_INODECACHE=true
# In unity units, like the test configuration: the Release build already compiles
# every file on its own, so a missing include cannot hide here.
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSENDERIX_FUZZ=ON -DSENDERIX_UNITY=ON -DSENDERIX_TESTS=OFF -DSENDERIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_all
[ "$modo" != build ] || exit 0

rm -rf "$BUILD/semillas"
python3 fuzz/semillas.py "$BUILD/semillas"

if [ $# -gt 0 ]; then
  arneses=("$@")
else
  arneses=()
  for f in fuzz/fuzz_*.cpp; do arneses+=("$(basename "$f" .cpp)"); done
fi

# The harnesses write their inputs to files and the program syncs what it
# saves: in memory that costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "$modo" = replay ]; then
  fallos=0
  for a in "${arneses[@]}"; do
    # A harness whose seeds are not written yet still runs once, on an empty input.
    mkdir -p "$BUILD/semillas/$a"
    n=$(find "$BUILD/semillas/$a" -type f | wc -l)
    [ "$n" -gt 0 ] || echo "$a: no seeds in fuzz/semillas.py"
    inicio=$SECONDS
    estado=0
    "$BUILD/bin/$a" -runs=0 -timeout=20 -rss_limit_mb=2560 "$BUILD/semillas/$a" >"$BUILD/replay_$a.log" 2>&1 || estado=$?
    echo "$a: $n seed(s), $((SECONDS - inicio)) s, exit $estado"
    if [ "$estado" -ne 0 ]; then
      fallos=$((fallos + 1))
      tail -40 "$BUILD/replay_$a.log"
    fi
  done
  echo "fuzz replay: ${#arneses[@]} harness(es), $fallos failed"
  [ "$fallos" -eq 0 ]
  exit
fi

mkdir -p "$BUILD/hallazgos" "$BUILD/corpus" "$BUILD/registros"
corre() {
  local a=$1
  local corpus="$BUILD/corpus/$a" hallazgos="$BUILD/hallazgos/$a/"
  mkdir -p "$corpus" "$hallazgos"
  local inicio=$SECONDS
  local estado=0
  "$BUILD/bin/$a" "$corpus" "$BUILD/semillas/$a" -max_total_time="$SEGUNDOS" -timeout=20 -rss_limit_mb=2560 \
    -max_len=65536 -artifact_prefix="$hallazgos" -print_final_stats=1 >"$BUILD/registros/$a.log" 2>&1 || estado=$?
  local n
  n=$(find "$hallazgos" -type f | wc -l)
  echo "$a: $((SECONDS - inicio)) s, exit $estado, $n finding(s)"
  [ "$estado" -eq 0 ] && [ "$n" -eq 0 ]
}

fallos=0
activos=0
pids=()
for a in "${arneses[@]}"; do
  corre "$a" &
  pids+=($!)
  activos=$((activos + 1))
  if [ "$activos" -ge "$FUZZ_JOBS" ]; then
    wait -n || fallos=$((fallos + 1))
    activos=$((activos - 1))
  fi
done
while [ "$activos" -gt 0 ]; do
  wait -n || fallos=$((fallos + 1))
  activos=$((activos - 1))
done
echo "fuzz: ${#arneses[@]} harness(es), $SEGUNDOS s each, $fallos with findings"
[ "$fallos" -eq 0 ]
