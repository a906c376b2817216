#!/usr/bin/env bash
# Builds the benchmarks in the Release configuration and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
# bench_script measures lua5.4 beside the script executor (python3 is there
# already); a benchmark's peer, not something the build needs.
if ! command -v lua5.4 >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get install -y --no-install-recommends lua5.4 || echo "lua5.4 not installed: bench_script skips it"
fi
# gnuplot is the yardstick of the graph benchmark (never needed by the build or the tests).
if ! command -v gnuplot >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get install -y --no-install-recommends gnuplot-nox || echo "gnuplot-nox not installed: bench_graficas skips it"
fi
# The web benchmark measures Debian's curl beside the program's client.
if ! command -v curl >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get install -y --no-install-recommends curl || echo "curl not installed: bench_internet skips it"
fi
BUILD=${BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSENDERIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
shopt -s nullglob
benches=("$BUILD"/bench/bench_*)
if [ ${#benches[@]} -eq 0 ]; then
  echo "no benchmarks built"
  exit 0
fi
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
