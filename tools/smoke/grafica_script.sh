#!/usr/bin/env bash
# Starts the real program on a virtual screen and hands it a script file
# through the port's open-file request (D): the script opens a generated
# track (altitude rising from 0 to 1000 m over one hour) and draws its graph
# into a PNG with ExportGraph, through the hooks the program installs. The
# PNG must have the asked size, the axes, the track's red curve climbing from
# left to right and, read with tesseract when present, hh:mm labels on X and
# 0 to 1000 with the altitude unit on Y. Builds nothing; skipped (exit 0)
# without xvfb-run or ImageMagick.
#
#   tools/smoke/grafica_script.sh path/to/senderix [-- out_dir]
. "$(dirname "$0")/lib.sh"

sx_args "path/to/senderix [-- out_dir]" "$@"
sx_need xvfb-run import convert
sx_home
export TZ=UTC
printf '[Graficas]\r\nParamX_Graficas=0\r\nGradient=0\r\n' >>"$SX_HOME/gps.ini"

# A point a minute from 10:00 to 11:00, 1000/60 m higher each minute, red.
TRK=$SX_TMP/rampa.trk
python3 - "$TRK" <<'PY'
import sys
lineas = ["N  rampa", "C  255 0 0 2"]
for m in range(61):
    lineas.append("T  31T %.1f 4650000.0 14-JUL-23 %02d:%02d:00 s %d"
                  % (500000 + 100 * m, 10 + m // 60, m % 60, round(m * 1000 / 60)))
open(sys.argv[1], "w").write("\r\n".join(lineas) + "\r\n")
PY
PNG=$SX_TMP/grafica.png
cat >"$SX_TMP/grafica.sxs" <<SXS
t = Senderix.Open("$TRK");
Senderix.ExportGraph(t, "$PNG", 800, 300);
VetraScript.Echo("graph written");
SXS

sx_screen
sx_start
sx_wait_map
sx_shot antes
sx_port "D|$SX_TMP/grafica.sxs" "open-file request with the script"
for ((i = 0; i < 60; i++)); do
  [ -s "$PNG" ] && break
  sleep 0.5
done
sleep 1
sx_shot despues
sx_stop

if [ ! -s "$PNG" ]; then
  sx_fail "the script wrote no graph picture"
  grep -iE "error|warning" "$SX_HOME/senderix.log" 2>/dev/null | tail -5
  sx_finish
fi
cp "$PNG" "$SX_SHOTS/grafica_script.png"

# Size; the left axis, the first long black run down a column; the red
# curve's pixels and their mean rows in the left and right quarters.
read -r RESULTADO EJE_X EJE_Y DETALLE <<<"$(sx_py "$PNG" <<'PY'
import sys
from pixels import read
w, h, d = read(sys.argv[1])
def px(x, y):
    i = (y * w + x) * 3
    return d[i], d[i + 1], d[i + 2]
eje, eje_x, eje_y, rojos = 0, 0, 0, {0: [], 1: []}
n_rojos = 0
for x in range(w):
    corrida = 0
    for y in range(h):
        c = px(x, y)
        corrida = corrida + 1 if c == (0, 0, 0) else 0
        # The left axis: the first long run from the left (the picture's
        # own border lies at its right edge).
        if x < w // 3 and corrida > max(eje, 150 if eje_x == 0 else eje):
            if eje_x in (0, x):
                eje, eje_x, eje_y = corrida, x, y
        if c[0] > 200 and c[1] < 60 and c[2] < 60:
            n_rojos += 1
            if x < w // 4:
                rojos[0].append(y)
            elif x >= w * 3 // 4:
                rojos[1].append(y)
izq = sum(rojos[0]) / len(rojos[0]) if rojos[0] else -1
der = sum(rojos[1]) / len(rojos[1]) if rojos[1] else -1
ok = (w, h) == (800, 300) and eje > 150 and n_rojos > 400 and izq > der + 100 and der >= 0
print("ok" if ok else "bad", eje_x, eje_y, "%dx%d, axis %d px at x %d, %d red px, mean row left %.0f right %.0f"
      % (w, h, eje, eje_x, n_rojos, izq, der))
PY
)"
echo "$SX_NAME: picture: $DETALLE"
[ "$RESULTADO" = ok ] || sx_fail "the picture is not the track's graph: $DETALLE"

# The labels: the time of day on X (10:00 .. 11:00 in hh:mm) in the whole
# picture; the heights 0 .. 1000 left of the axis; the altitude's title,
# turned, at the left edge with the metre.
# The picture, cut with the convert options, enlarged and read: its text
# on one line (one thread: the machine may be shared).
ocr() {  # picture psm "convert options" [tesseract option...]
  # shellcheck disable=SC2086
  convert "$1" $3 -resize 300% -colorspace Gray -threshold 60% "$SX_TMP/ocr.png"
  OMP_THREAD_LIMIT=1 timeout 120 tesseract "$SX_TMP/ocr.png" - --psm "$2" "${@:4}" 2>/dev/null | tr '\n' ' '
}
if ! command -v tesseract >/dev/null; then
  echo "$SX_NAME: tesseract missing, labels not read"
elif [ "$RESULTADO" = ok ]; then
  X=$(ocr "$PNG" 11 "")
  echo "$SX_NAME: text read: $X"
  HORAS=$(grep -oE '\b1[01][:.][0-5][0-9]\b' <<<"$X" | sort -u | wc -l)
  sx_check "$HORAS" -ge 3 "hh:mm labels read" "no hh:mm time labels on X"
  grep -qE '[0-9]{2}:[0-9]{2}:[0-9]{2}|[0-9]{2}:[0-9]{2}/[0-9]{2}' <<<"$X" && sx_fail "labels other than hh:mm on X"
  IZQUIERDA="-crop $((EJE_X - 3))x$((EJE_Y + 10))+0+0 +repage"
  # The tick marks read as a comma after each label.
  Y=$(ocr "$PNG" 6 "$IZQUIERDA" -c tessedit_char_whitelist=0123456789, | sed -E 's/,+( |$)/ /g')
  echo "$SX_NAME: altitude labels read: $Y"
  grep -qE '(^| )1,?000( |$)' <<<"$Y" || sx_fail "no 1000 on the altitude axis"
  grep -qE '(^| )0( |$)' <<<"$Y" || sx_fail "no 0 on the altitude axis"
  T=$(ocr "$PNG" 6 "$IZQUIERDA -rotate 90")
  echo "$SX_NAME: altitude title read: $T"
  grep -qE '[[(]m[])]' <<<"$T" || sx_fail "no altitude unit [m] on Y"
fi
sx_finish
