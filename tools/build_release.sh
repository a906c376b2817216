#!/usr/bin/env bash
# Builds the program as users build it (Release, file by file: a unity build would
# hide a file that lacks an include it needs) into the folder given, build/release
# by default. ./run.sh and CI both build through here, so they cannot drift apart.
#   tools/build_release.sh [folder [more targets...]]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build/release}
export CCACHE_SLOPPINESS=pch_defines,time_macros
# The precompiled headers' hash is kept between compiles (test.sh says why).
export CCACHE_INODECACHE=true
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSENDERIX_UNITY=OFF \
  -DSENDERIX_TESTS=OFF -DSENDERIX_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target senderix
# Further targets (CI adds `benchmarks`) are built after the program.
for t in "${@:2}"; do
  cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target "$t"
done
