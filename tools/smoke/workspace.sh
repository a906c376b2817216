#!/usr/bin/env bash
# Starts the real program with a workspace file (written here, naming the
# fixture track by its absolute path, with a saved view wider than the track)
# and checks through grab.sh that the track is drawn.
#
#   tools/smoke/workspace.sh path/to/senderix [out_dir]
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
printf 'VOID\r\n1\r\n%s\r\n0\r\n8\r\n499000\r\n4499000\r\n31T\r\n503000\r\n4502000\r\n31T\r\n0\r\n0\r\nVOID\r\nVOID\r\n0\r\nVOID\r\n0\r\nVOID\r\n' \
  "$SX_ROOT/tests/fixtures/trk_ridge.trk" > "$SX_TMP/ridge.cjt"
"$SX_DIR/grab.sh" "$SX_EXE" "$SX_TMP/ridge.cjt" ${2:+-- "$2"}
