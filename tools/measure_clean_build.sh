#!/usr/bin/env bash
# Measures a clean CI run (.ci/run: ./test.sh, then the Release build and its
# start-up checks) on empty build folders (build/measure/test and
# build/measure/release, so that build/test and build/release stay), an empty
# compiler cache of its own, and only the first N processors of the machine
# (taskset), N compile and test jobs.
#
#   tools/measure_clean_build.sh [N]     N defaults to every processor
#
# Prints the wall-clock time of the whole run, of the build (from Ninja's log)
# and of the tests (from CTest), and keeps the run's output in build/measure.log.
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
  bash .ci/run >"$log" 2>&1
status=$?
fin=$(date +%s)

# Ninja's logs: start and end (ms from the start of the build) of every step.
ultimo() { awk -F'\t' '!/^#/ && $2 > m { m = $2 } END { print m + 0 }' "$1/.ninja_log" 2>/dev/null; }
build_ms=$(ultimo "$build")
release_ms=$(ultimo "$release")
tests_s=$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$log" | tail -1)
resumen=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)

mmss() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "clean .ci/run on $n processor(s), empty ccache: $(mmss $((fin - inicio))) (exit $status)"
echo "  test build: $(mmss $((build_ms / 1000)))"
echo "  Release build: $(mmss $((${release_ms:-0} / 1000)))"
echo "  tests: ${tests_s:-?} s  ${resumen}"
echo "  load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)   output: $log"
exit $status
