#!/usr/bin/env python3
"""Writes data/symbols/sounds/LASER.WAV, the sound of the 3D simulator's laser
sight: a short synthesised tone falling from 2400 Hz to 600 Hz in 0.25 s,
8-bit mono PCM at 22050 Hz with a fade at both ends. The file is shipped; run
this from the repository root only to change it."""
import math
import os
import wave

RATE = 22050
DURATION = 0.25
OUT = os.path.join("data", "symbols", "sounds", "LASER.WAV")


def main():
    n = int(RATE * DURATION)
    fase = 0.0
    muestras = bytearray()
    for i in range(n):
        t = i / n
        f = 2400.0 * (600.0 / 2400.0) ** t
        fase += 2 * math.pi * f / RATE
        envolvente = min(1.0, i / 200.0, (n - i) / 600.0)
        muestras.append(int(128 + 100 * envolvente * math.sin(fase)))
    with wave.open(OUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(bytes(muestras))


if __name__ == "__main__":
    main()
