#!/usr/bin/env bash
# Starts the real program on a virtual screen with one track file, takes a
# screenshot of the screen and checks that the track is drawn: enough pixels
# differ from a start without a file. Builds nothing; skipped (exit 0) without
# xvfb-run and ImageMagick's import.
#
#   tools/smoke/grab.sh path/to/senderix file... [-- out_dir]
#
# Each file gets its own start in a fresh program folder; the screenshots
# stay in out_dir when one is given.
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix file... [-- out_dir]" "$@"
shift
FILES=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  FILES+=("$1")
  shift
done
sx_need xvfb-run import

shoot() {  # name screenshot file...
  local name=$1 shot=$2
  shift 2
  sx_home
  sx_screen
  sx_start "$@"
  sx_wait_map
  sx_shot "$shot"
  sx_stop "$name"
  sx_screen_end
}

shoot "no file" empty
for f in "${FILES[@]}"; do
  b=$(basename "$f")
  shoot "$b" "$b" "$f"
  # Outside the scale bar in the map's lower left corner: its text follows the scale.
  sx_check "$(sx_differ empty "$b" --except 0 660 320 741)" -gt 100 "$b: pixels drawn over the empty view" \
    "$b: no track drawn"
done
sx_finish
