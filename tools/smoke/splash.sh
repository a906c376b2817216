#!/usr/bin/env bash
# Starts the real program on a virtual screen with one track file, grabs the
# screen while the splash shows and checks that the splash picture is there,
# centred; starts a second copy with another file, which must hand it over and
# end at once with 0; grabs again once the splash has gone and checks that the
# running copy opened both files and the splash left the screen. Builds
# nothing; skipped (exit 0) without xvfb-run and ImageMagick's import.
#
#   tools/smoke/splash.sh path/to/senderix file1 file2 [-- out_dir]
set -uo pipefail

EXE=${1:?usage: tools/smoke/splash.sh path/to/senderix file1 file2 [-- out_dir]}
F1=${2:?}
F2=${3:?}
OUT=""
[ "${4:-}" = "--" ] && OUT=${5:-}
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
F1=$(cd "$(dirname "$F1")" && pwd)/$(basename "$F1")
F2=$(cd "$(dirname "$F2")" && pwd)/$(basename "$F2")

if ! command -v xvfb-run >/dev/null || ! command -v import >/dev/null; then
  echo "smoke_splash: xvfb-run or import missing, skipped"
  exit 0
fi
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

home=$(mktemp -d /tmp/sxsXXXX)
runtime=$(mktemp -d)
chmod 700 "$runtime"
cp -r "$ROOT/data/." "$home/"
dir=${OUT:-$(mktemp -d)}
mkdir -p "$dir"

SENDERIX_HOME=$home XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  exe=$0 f1=$1 f2=$2 dir=$3 runtime=$4
  "$exe" "$f1" >/dev/null 2>"$runtime/err1" &
  pid=$!
  for i in $(seq 1 100); do [ -S "$runtime/senderix_api2" ] && break; sleep 0.1; done
  sleep 1
  import -window root "$dir/splash.png"
  (cd / && timeout 10 "$exe" "$f2" >/dev/null 2>"$runtime/err2")
  echo $? >"$runtime/second_status"
  sleep 9
  import -window root "$dir/main.png"
  kill -TERM $pid
  wait $pid' "$EXE" "$F1" "$F2" "$dir" "$runtime"
status=$?

failures=0
fail() { echo "smoke_splash: FAIL: $*"; failures=$((failures + 1)); }
[ $status -eq 0 ] || fail "the first copy ended with status $status after SIGTERM"
[ "$(cat "$runtime/second_status" 2>/dev/null)" = 0 ] || fail "the second copy did not end with 0"
for f in "$F1" "$F2"; do grep -qF "Open $f" "$home/senderix.log" || fail "$(basename "$f") was not opened"; done
grep -E "ERROR: AddressSanitizer|runtime error:" "$runtime/err1" "$runtime/err2" && fail "sanitizer report"

# The splash picture, centred, blended over white: how many of a grid of its
# pixels the screen shows (within 24 per channel), in the first and second grab.
python3 - "$home/Splash_Terra_V6.png" "$dir/splash.png" "$dir/main.png" >"$runtime/match" <<'PY'
import subprocess, sys
def pixels(f, alpha=False):
    fmt = "pam:-" if alpha else "ppm:-"
    d = subprocess.run(["convert", f, "-depth", "8"] + (["-alpha", "on"] if alpha else []) + [fmt],
                       capture_output=True, check=True).stdout
    if alpha:
        head, _, body = d.partition(b"ENDHDR\n")
        kv = dict(l.split(b" ", 1) for l in head.split(b"\n")[1:] if b" " in l)
        return int(kv[b"WIDTH"]), int(kv[b"HEIGHT"]), 4, body
    p = d.split(maxsplit=4)
    return int(p[1]), int(p[2]), 3, p[4]
sw, sh, sn, s = pixels(sys.argv[1], True)
for shot in sys.argv[2:]:
    w, h, n, a = pixels(shot)
    x0, y0 = (w - sw) // 2, (h - sh) // 2
    total = ok = 0
    for y in range(20, sh - 80, 37):
        for x in range(20, sw - 20, 41):
            i = (y * sw + x) * 4
            al = s[i + 3] / 255
            want = [round(s[i + k] * al + 255 * (1 - al)) for k in range(3)]
            j = ((y0 + y) * w + x0 + x) * 3
            total += 1
            ok += all(abs(a[j + k] - want[k]) <= 24 for k in range(3))
    print(ok * 100 // total)
PY
read -r en_splash en_main < <(tr '\n' ' ' <"$runtime/match")
echo "smoke_splash: splash picture on screen: ${en_splash}% while it shows, ${en_main}% after"
[ "${en_splash:-0}" -ge 90 ] || fail "the splash picture is not on the screen"
[ "${en_main:-100}" -le 30 ] || fail "the splash is still on the screen"

[ $failures -ne 0 ] && cat "$home/senderix.log"
rm -rf "$home" "$runtime"
[ -n "$OUT" ] || rm -rf "$dir"
if [ $failures -ne 0 ]; then
  echo "smoke_splash: $failures check(s) failed"
  exit 1
fi
echo "smoke_splash: all checks passed"
