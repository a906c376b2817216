#!/usr/bin/env bash
# Starts the real program on a virtual screen with a track, selects the track
# with a click (xdotool) and sends it by e-mail (command 580 through the port
# socket): a recording xdg-email first on PATH must receive the subject
# "Senderix Files" and the track's file as the attachment. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool or ImageMagick.
#
#   tools/smoke/servicios.sh path/to/senderix track
set -uo pipefail

EXE=${1:?usage: tools/smoke/servicios.sh path/to/senderix track}
TRACK=${2:?usage: tools/smoke/servicios.sh path/to/senderix track}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# The splash covers the map for its first five seconds after it shows.
ESPERA_S=${SMOKE_GRAB_SECONDS:-10}

for h in xvfb-run import xdotool convert; do
  if ! command -v $h >/dev/null; then
    echo "smoke_servicios: $h missing, skipped"
    exit 0
  fi
done
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxsXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$home" "$runtime"' EXIT
cp -r "$ROOT/data/." "$home/"
cp "$TRACK" "$home/enviado.trk"

mkdir -p "$runtime/bin"
cat >"$runtime/bin/xdg-email" <<SH
#!/bin/sh
for a in "\$@"; do echo "\$a" >> "$runtime/email.txt"; done
exit 0
SH
chmod 755 "$runtime/bin/xdg-email"

# The black track pixel nearest to the map's middle.
cat >"$runtime/pix.py" <<'PY'
import subprocess, sys
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
partes = d.split(maxsplit=4)
w, a = int(partes[1]), partes[4]
mejor = None
for y in range(200, 560):
    for x in range(300, 700):
        i = (y * w + x) * 3
        if a[i] < 60 and a[i + 1] < 60 and a[i + 2] < 60:
            dist = abs(x - 500) + abs(y - 380)
            if mejor is None or dist < mejor[0]:
                mejor = (dist, x, y)
print("%d %d" % (mejor[1], mejor[2]) if mejor else "0 0")
PY

PATH="$runtime/bin:$PATH" SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  r="'"$runtime"'"; fallos="'"$home"'/fallos.txt"
  "$0" "$1" >/dev/null 2>"'"$home"'/stderr.txt" &
  pid=$!
  sleep '"$ESPERA_S"'
  import -window root "$r/antes.png"
  read x y < <(python3 "$r/pix.py" "$r/antes.png")
  xdotool mousemove $x $y click 1
  sleep 2
  python3 "'"$ROOT"'/tools/smoke/port_request.py" "I|580" || echo "port: command 580 refused" >>"$fallos"
  sleep 3
  kill -TERM $pid
  wait $pid' "$EXE" "$home/enviado.trk"
status=$?

failures=0
fail() { echo "smoke_servicios: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "exit status $status"
[ -s "$home/fallos.txt" ] && fail "$(cat "$home/fallos.txt")"
grep -E "ERROR: AddressSanitizer|runtime error:" "$home/stderr.txt" && fail "sanitizer report"
esperado=$(printf -- '--subject\nSenderix Files\n--attach\n%s' "$home/enviado.trk")
if [ "$(cat "$runtime/email.txt" 2>/dev/null)" != "$esperado" ]; then
  fail "xdg-email got: $(cat "$runtime/email.txt" 2>/dev/null | tr '\n' ' ')"
fi
[ $failures -eq 0 ] && echo "smoke_servicios: ok"
exit $((failures > 0))
