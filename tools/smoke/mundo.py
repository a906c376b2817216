#!/usr/bin/env python3
"""Writes a small world country map (a zone file, read as "world.mpv"): one
layer of country areas, each a box named after its country, with open sea
between them. The boxes are rough, well inside the real borders' reach for
the points the checks use: Spain 9W..3.3E 36N..43.7N, Switzerland
6E..10.4E 45.9N..47.7N, United Kingdom 6W..1.7E 50N..58.6N.

  mundo.py FILE
"""
import sys

from zona import capa, escribe, polilinea

PAISES = [
    ("Spain", -9.0, 36.0, 3.3, 43.7),
    ("Switzerland", 6.0, 45.9, 10.4, 47.7),
    ("United Kingdom", -6.0, 50.0, 1.7, 58.6),
]


def main():
    pols = [polilinea(1, nombre, 3, [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])
            for nombre, x0, y0, x1, y1 in PAISES]
    rect = (min(p[1] for p in PAISES), min(p[2] for p in PAISES),
            max(p[3] for p in PAISES), max(p[4] for p in PAISES))
    escribe(sys.argv[1], rect, [capa(1, 0x00A000, 0, "Countries", 1)], pols)


if __name__ == "__main__":
    main()
