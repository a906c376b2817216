#!/usr/bin/env python3
"""Writes the sample pictures of the 3D option pages into data/symbols/internal,
24-bit BMP: 3Dextension.bmp (160x120, a patch of terrain seen from above with
the extent of the model marked across it), 3Dcompass.bmp (96x96, the compass
the 3D view draws in its lower left corner) and 3Dgraph.bmp (160x64, the track
graph drawn over the scene). Run from the repository root; --check compares
with the shipped files."""
import math
import struct
import sys

OUT = "data/symbols/internal/"


def bmp(w, h, pix):
    """pix[y][x] = (r, g, b), y from the top."""
    fila = (w * 3 + 3) & ~3
    datos = bytearray()
    for y in range(h - 1, -1, -1):
        linea = bytearray()
        for x in range(w):
            r, g, b = pix[y][x]
            linea += bytes((b, g, r))
        datos += linea + bytes(fila - len(linea))
    cab = struct.pack("<2sIHHI", b"BM", 54 + len(datos), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(datos), 2835, 2835, 0, 0)
    return cab + info + bytes(datos)


def mezcla(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def extension():
    w, h = 160, 120
    pix = []
    for y in range(h):
        fila = []
        for x in range(w):
            # Hills: a smooth height field, coloured from green valleys to brown tops.
            z = (math.sin(x * 0.09) + math.cos(y * 0.11) + math.sin((x + y) * 0.05)) / 3
            c = mezcla((70, 130, 60), (150, 120, 80), (z + 1) / 2)
            luz = 0.8 + 0.2 * math.cos(x * 0.09 + 0.5)
            c = tuple(min(255, int(v * luz)) for v in c)
            # The extent: a white frame with arrows across the middle.
            if (x in (20, 139) and 15 <= y <= 104) or (y in (15, 104) and 20 <= x <= 139):
                c = (255, 255, 255)
            if y == 60 and 22 <= x <= 137:
                c = (255, 255, 255)
            for cx, d in ((22, 1), (137, -1)):
                dx = (x - cx) * d
                if 0 <= dx <= 6 and abs(y - 60) <= dx * 0.6:
                    c = (255, 255, 255)
            fila.append(c)
        pix.append(fila)
    return w, h, pix


def brujula():
    w = h = 96
    pix = [[(0, 0, 0)] * w for _ in range(h)]
    c = 47.5
    for y in range(h):
        for x in range(w):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            col = (0, 0, 0)
            if 40 <= r <= 44:
                col = (220, 220, 220)
            ang = math.atan2(dx, -dy)
            # The needle: a red half to the north, a white one to the south.
            a = abs(dx) if dy < 0 else abs(dx)
            if r <= 38 and a <= (38 - r) * 0.22 + 0.5:
                col = (220, 40, 40) if dy < 0 else (235, 235, 235)
            for k in range(8):
                if abs(((ang - k * math.pi / 4) + math.pi) % (2 * math.pi) - math.pi) < 0.03 and 36 <= r < 40:
                    col = (220, 220, 220)
            pix[y][x] = col
    return w, h, pix


def grafica():
    w, h = 160, 64
    pix = [[(255, 255, 255)] * w for _ in range(h)]
    for x in range(w):
        alt = 32 + 18 * math.sin(x * 0.05) + 6 * math.sin(x * 0.21)
        for y in range(h):
            if y > alt:
                pix[y][x] = (200, 220, 255)
            if abs(y - alt) < 1.2:
                pix[y][x] = (0, 0, 200)
        if x % 40 == 0:
            for y in range(h):
                if y % 4 < 2:
                    pix[y][x] = (160, 160, 160)
    for y in range(h):
        pix[y][100] = (255, 0, 0)
    return w, h, pix


def main():
    dibujos = {"3Dextension.bmp": extension, "3Dcompass.bmp": brujula, "3Dgraph.bmp": grafica}
    check = "--check" in sys.argv
    mal = 0
    for nombre, f in dibujos.items():
        datos = bmp(*f())
        if check:
            try:
                actual = open(OUT + nombre, "rb").read()
            except OSError:
                actual = b""
            if actual != datos:
                print("differs:", OUT + nombre)
                mal += 1
        else:
            open(OUT + nombre, "wb").write(datos)
    return 1 if mal else 0


if __name__ == "__main__":
    sys.exit(main())
