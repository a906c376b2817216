#!/usr/bin/env python3
"""Draws the two default flight icons shipped in data/symbols/IconsPlay:
parapente.ico, a paraglider in flight (orange wing, lines, pilot), and
caido.ico, a wing lying crumpled on the ground (blue) beside its pilot.
32 x 32 pixels, 24 bits with a transparency (AND) mask.

  tools/genera_iconos_vuelo.py [out_dir]
"""
import os
import struct
import sys

N = 32
ALA = (250, 140, 10)        # the flying wing
ALA_OSCURA = (190, 95, 0)   # its cell seams
CAIDA = (10, 150, 230)      # the fallen wing
CAIDA_OSCURA = (0, 95, 160)
NEGRO = (0, 0, 0)
PILOTO = (30, 40, 150)
SUELO = (120, 85, 45)


def lienzo():
    return [[None] * N for _ in range(N)]


def pon(p, x, y, c):
    if 0 <= x < N and 0 <= y < N:
        p[y][x] = c


def linea(p, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        pon(p, round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def volando():
    p = lienzo()
    # The wing: a band of an ellipse seen from behind, seams every 4 pixels.
    for y in range(N):
        for x in range(N):
            u, v = (x - 15.5) / 14.5, (y - 14.0) / 11.0
            r = u * u + v * v
            if 0.55 <= r <= 1.0 and y <= 10:
                pon(p, x, y, ALA_OSCURA if x % 4 == 0 else ALA)
    # Lines from the wing's edge down to the pilot.
    for xa, ya in ((3, 10), (8, 6), (12, 4), (19, 4), (23, 6), (28, 10)):
        linea(p, xa, ya + 1, 15 if xa < 16 else 16, 22, NEGRO)
    # The pilot in the harness.
    for y in range(22, 28):
        for x in range(14, 18):
            pon(p, x, y, PILOTO)
    for x in range(14, 18):
        pon(p, x, 21, NEGRO)
    return p


def caido():
    p = lienzo()
    # The ground.
    for x in range(1, 31):
        pon(p, x, 29, SUELO)
        pon(p, x, 30, SUELO)
    # The wing in folds, lying across.
    perfil = [4, 6, 5, 7, 8, 6, 7, 9, 8, 7, 6, 8, 9, 7, 5, 6, 7, 8, 6, 5, 4, 5]
    for i, h in enumerate(perfil):
        x = 2 + i
        for y in range(28 - h, 29):
            pon(p, x, y, CAIDA_OSCURA if (i % 3 == 0 or y == 28 - h) else CAIDA)
    # The pilot sitting beside it.
    for y in range(22, 29):
        for x in range(26, 29):
            pon(p, x, y, PILOTO)
    for x in range(26, 29):
        pon(p, x, 21, NEGRO)
    linea(p, 23, 21, 26, 23, NEGRO)
    return p


def ico(p):
    filas = []
    mascara = []
    for y in range(N - 1, -1, -1):  # bottom-up
        f = bytearray()
        bits = 0
        m = bytearray()
        for x in range(N):
            c = p[y][x]
            if c is None:
                f += b"\x00\x00\x00"
                bits = bits << 1 | 1
            else:
                f += bytes((c[2], c[1], c[0]))
                bits = bits << 1
            if x % 8 == 7:
                m.append(bits)
                bits = 0
        filas.append(bytes(f))
        mascara.append(bytes(m))  # 4 bytes: already a whole 32-bit row
    xor = b"".join(filas)
    andm = b"".join(mascara)
    cab = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 24, 0, len(xor) + len(andm), 0, 0, 0, 0)
    imagen = cab + xor + andm
    directorio = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", N, N, 0, 0, 1, 24, len(imagen), 22)
    return directorio + imagen


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.join(raiz, "data", "symbols", "IconsPlay")
    os.makedirs(destino, exist_ok=True)
    for nombre, pintura in (("parapente.ico", volando()), ("caido.ico", caido())):
        with open(os.path.join(destino, nombre), "wb") as f:
            f.write(ico(pintura))


if __name__ == "__main__":
    main()
