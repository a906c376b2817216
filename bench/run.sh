#!/usr/bin/env bash
# Builds the benchmarks in the Release configuration and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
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
