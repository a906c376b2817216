#!/usr/bin/env bash
# Writes the spoken instructions of on-road navigation into
# data/symbols/sounds/es with espeak-ng (apt-get install espeak-ng), Spanish
# voice: one file per manoeuvre, the distances and the roundabout exits, named
# as the moving map asks for them. The files are shipped; run this only to
# change a text.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=data/symbols/sounds/es
mkdir -p "$dir"
di() {  # name, text
  espeak-ng -v es -s 150 -w "$dir/$1.wav" "$2"
}
di Straight "Siga recto"
di BearRight "Manténgase a la derecha"
di TurnRight "Gire a la derecha"
di LnRight "Tome el carril derecho"
di BearLeft "Manténgase a la izquierda"
di TurnLeft "Gire a la izquierda"
di LnLeft "Tome el carril izquierdo"
di Arrive "Ha llegado a su destino"
di then "y después"
di enter_hw "Entre en la autovía"
di MwExitRight "Tome la salida a la derecha"
di MwExitLeft "Tome la salida a la izquierda"
di now_onroad "Ahora por carretera"
di now_offroad "Ahora fuera de carretera"
di after "Después de"
di meters "metros"
di RbCross "En la rotonda"
di 1Km "un kilómetro"
di 3Km "tres kilómetros"
di 50 "cincuenta"
di 80 "ochenta"
ordinales=(primera segunda tercera cuarta quinta sexta séptima octava)
cientos=(cien doscientos trescientos cuatrocientos quinientos seiscientos setecientos ochocientos)
for i in 1 2 3 4 5 6 7 8; do
  di "${i}00" "${cientos[$((i - 1))]}"
  di "RbExit$i" "tome la ${ordinales[$((i - 1))]} salida"
  di "Roundpoint$i" "En la rotonda, tome la ${ordinales[$((i - 1))]} salida"
done
# 8-bit samples are enough for a voice and halve the files.
python3 - "$dir" <<'PY'
import glob, sys, wave, array
for f in glob.glob(sys.argv[1] + "/*.wav"):
    with wave.open(f, "rb") as w:
        p = w.getparams()
        datos = w.readframes(p.nframes)
    if p.sampwidth != 2:
        continue
    m = array.array("h", datos)
    ocho = bytes(min(255, max(0, (s >> 8) + 128)) for s in m)
    with wave.open(f, "wb") as w:
        w.setnchannels(p.nchannels)
        w.setsampwidth(1)
        w.setframerate(p.framerate)
        w.writeframes(ocho)
PY
