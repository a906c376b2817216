#!/usr/bin/env python3
"""Draws the splash picture of the Terra edition, data/Splash_Terra_V6.png:
654 x 474, 32-bit with alpha (rounded corners fade out, so that a compositing
desktop shows the splash's outline). A landscape of ridges under a sky, with a
dotted track over it. Pure Python, so that it runs wherever the build does.

    tools/genera_splash.py [out.png]
"""
import math
import struct
import sys
import zlib

ANCHO, ALTO = 654, 474
RADIO = 28  # of the rounded corners


def mezcla(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def cresta(x, base, amplitud, fase, ondas):
    y = base
    for i, (k, w) in enumerate(ondas):
        y -= amplitud * w * math.sin(x * k + fase * (i + 1))
    return y


def alfa_esquina(x, y):
    # Distance outside the rounded rectangle, smoothed over one pixel.
    cx = min(max(x + 0.5, RADIO), ANCHO - RADIO)
    cy = min(max(y + 0.5, RADIO), ALTO - RADIO)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - RADIO
    return 255 if d <= -0.5 else 0 if d >= 0.5 else int(round(255 * (0.5 - d)))


def pixel(x, y):
    cielo = mezcla((38, 86, 150), (206, 226, 240), y / (ALTO * 0.62))
    color = cielo
    # Three ridges, the farthest first, each darker and greener.
    capas = [
        (ALTO * 0.52, 46, 0.7, [(0.011, 1.0), (0.027, 0.45), (0.061, 0.15)], (120, 140, 170)),
        (ALTO * 0.64, 40, 2.1, [(0.008, 1.0), (0.033, 0.35), (0.09, 0.1)], (84, 118, 92)),
        (ALTO * 0.78, 34, 4.0, [(0.006, 1.0), (0.021, 0.5), (0.07, 0.12)], (52, 88, 56)),
    ]
    for base, amp, fase, ondas, tono in capas:
        c = cresta(x, base, amp, fase, ondas)
        if y >= c:
            sombra = min(1.0, (y - c) / 160.0)
            color = mezcla(tono, (24, 40, 28), sombra * 0.6)
    # A dotted track along the nearest ridge.
    c = cresta(x, ALTO * 0.78, 34, 4.0, [(0.006, 1.0), (0.021, 0.5), (0.07, 0.12)]) + 22
    if abs(y - c) < 2.2 and (x // 6) % 2 == 0:
        color = (232, 60, 40)
    # The lower band, where the version and links go.
    if y >= ALTO - 64:
        color = mezcla(color, (16, 24, 32), 0.72)
    return color + (alfa_esquina(x, y),)


def png(ancho, alto, filas):
    def trozo(tipo, datos):
        return struct.pack(">I", len(datos)) + tipo + datos + struct.pack(">I", zlib.crc32(tipo + datos) & 0xFFFFFFFF)

    crudo = b"".join(b"\x00" + bytes(v for p in fila for v in p) for fila in filas)
    return (b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 6, 0, 0, 0)) +
            trozo(b"IDAT", zlib.compress(crudo, 9)) + trozo(b"IEND", b""))


def main():
    salida = sys.argv[1] if len(sys.argv) > 1 else "data/Splash_Terra_V6.png"
    filas = [[pixel(x, y) for x in range(ANCHO)] for y in range(ALTO)]
    with open(salida, "wb") as f:
        f.write(png(ANCHO, ALTO, filas))


if __name__ == "__main__":
    main()
