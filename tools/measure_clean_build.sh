#!/usr/bin/env bash
# Measures a clean CI run (.ci/run: ./test.sh with the Release build beside it,
# then the Release program's start-up checks) on empty build folders
# (build/measure/test and build/measure/release, so that the usual ones stay), an
# empty compiler cache of its own, and only the first N processors of the machine
# (taskset), N compile and test jobs.
#
#   tools/measure_clean_build.sh [N]     N defaults to every processor
#
# Prints the wall-clock and CPU time of the whole run and the time of each of
# its steps (the test build, the tests, the Release build beside
# them, the wait for it after the tests, the Release program's checks), and
# keeps the run's output in build/measure.log.
# On a shared machine the figures move with the others' load: measure twice, or
# when the machine is quiet, before trusting a difference.
set -uo pipefail
cd "$(dirname "$0")/.."

n=${1:-$(nproc)}
if ! [[ "$n" =~ ^[1-9][0-9]*$ ]] || [ "$n" -gt "$(nproc)" ]; then
  echo "usage: $0 [processors, 1..$(nproc)]" >&2
  exit 2
fi

build=build/measure/test
release=build/measure/release
log=build/measure.log
mkdir -p build
rm -rf build/measure
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT

inicio=$(date +%s)
BUILD_DIR=$build RELEASE_BUILD_DIR=$release JOBS=$n CCACHE_DIR=$cache taskset -c "0-$((n - 1))" \
  /usr/bin/time -o "$cache/cpu" -f "%U %S" bash .ci/run >"$log" 2>&1
status=$?
fin=$(date +%s)
cpu=$(awk '{ printf "%d", $1 + $2 }' "$cache/cpu" 2>/dev/null)

# The CI steps' start times, as .ci/run prints them.
paso() { sed -n "s/^CI step: $1 at \([0-9]*\)$/\1/p" "$log" | tail -1; }
duracion() { local a b; a=$(paso "$1"); b=$(paso "$2"); [ -n "$a" ] && [ -n "$b" ] && echo $((b - a)); }
mmss() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
tests_s=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$log" | head -1)
resumen=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)

echo "clean .ci/run on $n processor(s), empty ccache: $(mmss $((fin - inicio))), ${cpu:-?} CPU-s (exit $status)"
if r=$(duracion "test build and tests" "Release build") && [ -n "$tests_s" ]; then
  echo "  test build: $(mmss $((r - ${tests_s%.*})))"
fi
echo "  tests: ${tests_s:-?} s  ${resumen}"
r=$(duracion "Release build beside the tests" "Release build beside the tests ended") &&
  echo "  Release build, beside the tests at idle priority: $(mmss "$r")"
r=$(duracion "Release build" "Release program checks") && echo "  then waiting for the Release build: $(mmss "$r")"
r=$(duracion "Release program checks" "end") && echo "  Release program checks: $(mmss "$r")"
# Each step's own wall-clock and processor time, as test.sh and .ci/run print them.
grep -E '^(Test build|Tests|Tests run again|Release build): [0-9]' "$log" | sed 's/^/  /'
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)   output: $log"
exit $status
