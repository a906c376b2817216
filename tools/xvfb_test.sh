#!/bin/sh
# Runs a test executable on a virtual X screen: Qt offers no OpenGL on its
# offscreen platform. libxkbcommon copies keymap names with strndup from
# buffers that are not terminated, which AddressSanitizer's strict string
# checks report as overflows: those checks are off here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export QT_QPA_PLATFORM=xcb
# The search for a free display starts at a random one: tests started at
# once would otherwise race for the same.
exec xvfb-run -a -n $((100 + $$ % 4000)) -s "-screen 0 640x480x24" "$@"
