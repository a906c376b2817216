#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. Exits with CTest's status.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh

BUILD=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
export CCACHE_SLOPPINESS=pch_defines,time_macros
# ccache would hash the precompiled header (75-190 MB) anew for every compile, up to a
# second of processor time each; its inode cache keeps the hash between compiles.
export CCACHE_INODECACHE=true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}

# The benchmarks are built in Release (.ci/run), where they are measured.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSENDERIX_SANITIZE=ON -DSENDERIX_BENCH=OFF >/dev/null
# Each step's wall-clock and processor time (CI's measurements read them).
TIMEFORMAT='Test build: %R s, %U s user, %S s system'
time cmake --build "$BUILD" -j "$JOBS"

# The start-up order checks catch a global that reads another file's global
# before it exists, in every test executable and in the program.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A clean build has no record of how long each test takes, so CTest would start them
# in the order they are declared, the longest start-up checks among the last, and the
# run would end with one of them alone. tests/ctest_cost_data.txt is CTest's own record
# from an earlier run: the longest tests start first. CTest keeps the build's copy up to date.
costes=$BUILD/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costes" ]; then
  mkdir -p "$(dirname "$costes")"
  cp tests/ctest_cost_data.txt "$costes"
fi

# Every process a test starts carries this run's mark in its environment, so
# that those left behind are told from those of other runs on the machine.
marca=$$-$(date +%s%N)
status=0
# Six CTest jobs a core: the tests count processors in sixths of a core
# (SENDERIX_TEST_CORE, tests/CMakeLists.txt), so that start-up checks, which
# mostly wait, run six to a core and suites of unit tests one.
TIMEFORMAT='Tests: %R s, %U s user, %S s system'
time SENDERIX_TEST_RUN=$marca ctest --test-dir "$BUILD" --output-on-failure -j "$((JOBS * 6))" --timeout 600 "$@" ||
  status=$?
# The start-up checks drive the real program on a virtual screen with keys and
# clicks, and a machine loaded by the other tests can swallow one. When only
# such checks failed, they run once more, alone; any other failure stands.
# LeakSanitizer's tracer thread, which stops every thread to scan for leaks at
# exit, now and then dies itself on a loaded machine ("Tracer caught signal
# 11") after all of a suite's tests have passed; such a suite runs once more
# too. A leak it reports, or a test that fails, stands.
fallidos=$BUILD/Testing/Temporary/LastTestsFailed.log
if [ "$status" -ne 0 ] && [ -s "$fallidos" ]; then
  trazador=$(awk '
    / Testing: / { nombre = $NF }
    /Tracer caught signal/ { caido[nombre] = 1 }
    /LeakSanitizer: detected memory leaks|\[  FAILED  \]/ { fallo[nombre] = 1 }
    END { for (n in caido) if (!(n in fallo)) print n }' "$BUILD/Testing/Temporary/LastTest.log")
  otros=$(cut -d: -f2- "$fallidos" | grep -v '^program_' | grep -vxF -f <(printf '%s\n' "$trazador") || true)
  if [ -z "$otros" ]; then
    echo "Start-up checks (or suites whose leak scan crashed) that failed, run again alone:"
    cut -d: -f2- "$fallidos" | sed 's/^/  /'
    status=0
    TIMEFORMAT='Tests run again: %R s, %U s user, %S s system'
    time SENDERIX_TEST_RUN=$marca ctest --test-dir "$BUILD" --output-on-failure --timeout 600 --rerun-failed ||
      status=$?
  fi
fi
# A test leaves no process behind (a virtual screen, the program, a server):
# those still running are named and ended, and the run fails.
./tools/leftover_processes.sh "$marca" || status=1
exit $status
