#!/usr/bin/env bash
# Runs a test executable on a virtual X screen: Qt offers no OpenGL on its
# offscreen platform. libxkbcommon copies keymap names with strndup from
# buffers that are not terminated, which AddressSanitizer's strict string
# checks report as overflows: those checks are off here.
#
# The screen (tools/xvfb_lib.sh) and the test are this shell's children and
# end with it, also when a time-out kills it; its status is the test's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export QT_QPA_PLATFORM=xcb
. "$(dirname "$0")/xvfb_lib.sh"
dir=$(mktemp -d /tmp/sxvXXXXXX) || exit 1
prueba=
fin() {
  [ -z "$prueba" ] || kill -KILL "$prueba" 2>/dev/null
  xvfb_end
  rm -rf "$dir"
}
trap fin EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if ! xvfb_start "$dir" 640x480x24; then
  echo "xvfb_test.sh: no virtual screen: $(cat "$dir/xvfb.log")" >&2
  exit 1
fi
# In the background, so that a signal to this shell is handled at once.
setpriv --pdeathsig KILL "$@" &
prueba=$!
wait "$prueba"
status=$?
prueba=
exit $status
