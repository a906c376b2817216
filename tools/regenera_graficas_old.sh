#!/usr/bin/env bash
# Rewrites the golden pictures of the older track graphs and the bar graphs
# (tests/fixtures/graficas_old/*.png) from this build's drawing:
#   tools/regenera_graficas_old.sh [build folder, build/test by default]
# Run it only when the drawing changed on purpose, look at every picture it
# wrote, and commit them with the change that explains them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/test}
cmake --build "$BUILD" --target test_graphs
SENDERIX_REGENERA_GRAFICAS=1 QT_QPA_PLATFORM=offscreen "$BUILD"/bin/test_graphs \
  --gtest_filter='GraficasOld.ProfilesRenderAsTheGoldenPictures:BarrasGraficas.ThreeBarsFillTheirSlotsFromTheZeroLine'
git status --short tests/fixtures/graficas_old
