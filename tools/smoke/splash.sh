#!/usr/bin/env bash
# Starts the real program on a virtual screen with one track file, grabs the
# screen while the splash shows and checks that the splash picture is there,
# centred; starts a second copy with another file, which must hand it over and
# end at once with 0; grabs again once the splash has gone and checks that the
# running copy opened both files and the splash left the screen. Builds
# nothing; skipped (exit 0) without xvfb-run, xdotool, xprop and ImageMagick's import.
#
#   tools/smoke/splash.sh path/to/senderix file1 file2 [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix file1 file2 [-- out_dir]" "$@"
F1=$2
F2=$3
F1=$(cd "$(dirname "$F1")" && pwd)/$(basename "$F1")
F2=$(cd "$(dirname "$F2")" && pwd)/$(basename "$F2")
sx_need xvfb-run import xdotool xprop
sx_home

sx_screen
sx_start "$F1"
sx_wait_socket
# The splash shows once the main window is built, which a loaded machine
# makes late: the grab waits for it (up to 15 s), then for its first paint.
for ((i = 0; i < 60; i++)); do
  for w in $(xdotool search --onlyvisible --pid "$SX_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep _SPLASH >/dev/null && break 2
  done
  sleep 0.25
done
sleep 0.5
sx_shot splash
sx_second_copy / "$F2" || sx_fail "the second copy did not end with 0"
sleep 9
sx_shot main
sx_stop "the first copy"
sx_sanitizers "the second copy" "$SX_RUNTIME/stderr2.txt"
for f in "$F1" "$F2"; do grep -qF "Open $f" "$SX_HOME/senderix.log" || sx_fail "$(basename "$f") was not opened"; done

# The splash picture, centred, blended over white: how many of a grid of its
# pixels the screen shows (within 24 per channel), in the first and second grab.
coincide() {
  sx_py "$SX_HOME/Splash_Terra_V6.png" "$SX_SHOTS/splash.png" "$SX_SHOTS/main.png" <<'PY'
import subprocess, sys
from pixels import read
d = subprocess.run(["convert", sys.argv[1], "-depth", "8", "-alpha", "on", "pam:-"],
                   capture_output=True, check=True).stdout
head, _, s = d.partition(b"ENDHDR\n")
kv = dict(l.split(b" ", 1) for l in head.split(b"\n")[1:] if b" " in l)
sw, sh = int(kv[b"WIDTH"]), int(kv[b"HEIGHT"])
for shot in sys.argv[2:]:
    w, h, a = read(shot)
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
}
read -r en_splash en_main < <(coincide | tr '\n' ' ')
echo "$SX_NAME: splash picture on screen: ${en_splash:-}% while it shows, ${en_main:-}% after"
[ "${en_splash:-0}" -ge 90 ] || sx_fail "the splash picture is not on the screen"
[ "${en_main:-100}" -le 30 ] || sx_fail "the splash is still on the screen"

[ "$SX_FAILURES" -ne 0 ] && cat "$SX_HOME/senderix.log"
sx_finish
