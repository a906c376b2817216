#!/usr/bin/env bash
# Builds the program as users build it (Release, file by file: a unity build would
# hide a file that lacks an include it needs) into the folder given, build/release
# by default. ./run.sh and CI both build through here, so they cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build/release}
export CCACHE_SLOPPINESS=pch_defines,time_macros
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSENDERIX_UNITY=OFF \
  -DSENDERIX_TESTS=OFF -DSENDERIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target senderix
