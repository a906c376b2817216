#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the
# program with the given files.
set -euo pipefail
cd "$(dirname "$0")"

./tools/setup.sh

BUILD=${BUILD_DIR:-build/release}
./tools/build_release.sh "$BUILD"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display. Run it under a display server, for example"
  echo "  xvfb-run -a ./run.sh [files...]"
  echo "or without a screen at all:"
  echo "  QT_QPA_PLATFORM=offscreen ./run.sh [files...]"
  exit 2
fi
exec "$BUILD/bin/senderix" "$@"
