#!/usr/bin/env bash
# Installs the outside programs that some benchmarks measure beside ours (never
# needed by the build or the tests; every benchmark runs without them and skips
# the comparison it cannot make): Debian's Routino for bench_rutas and
# bench_ruta_carretera, GStreamer's gst-launch-1.0 for bench_video, and into
# bench/peers/ igc-xc-score 1.8.0, the contest scorer that bench_olc runs on the
# same flight, with Debian's Node.js and npm.
set -euo pipefail
cd "$(dirname "$0")"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
$SUDO apt-get install -y --no-install-recommends routino gstreamer1.0-tools
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends nodejs npm
fi
mkdir -p peers
if [ ! -f peers/node_modules/igc-xc-score/dist/igc-xc-score.cjs ]; then
  (cd peers && npm install --no-audit --no-fund --no-save igc-xc-score@1.8.0)
fi
echo "igc-xc-score: $(pwd)/peers/node_modules/igc-xc-score/dist/igc-xc-score.cjs"
