#!/usr/bin/env bash
# Starts the real program with a workspace file (written here, naming the
# fixture track by its absolute path, with a saved view wider than the track)
# and checks through grab.sh that the track is drawn.
#
#   tools/smoke/workspace.sh path/to/senderix [out_dir]
set -uo pipefail
EXE=${1:?usage: tools/smoke/workspace.sh path/to/senderix [out_dir]}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
printf 'VOID\r\n1\r\n%s\r\n0\r\n8\r\n499000\r\n4499000\r\n31T\r\n503000\r\n4502000\r\n31T\r\n0\r\n0\r\nVOID\r\nVOID\r\n0\r\nVOID\r\n0\r\nVOID\r\n' \
  "$ROOT/tests/fixtures/trk_ridge.trk" > "$DIR/ridge.cjt"
if [ $# -ge 2 ]; then
  "$ROOT/tools/smoke/grab.sh" "$EXE" "$DIR/ridge.cjt" -- "$2"
else
  "$ROOT/tools/smoke/grab.sh" "$EXE" "$DIR/ridge.cjt"
fi
