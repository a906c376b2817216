#!/usr/bin/env python3
"""Writes the network check's vector map (MPV, the zone-map layout, version
25): a grid of 6 x 6 blue roads 400 m apart west of Barcelona in a layer
usable for routing at 50 km/h, each road a line across the grid with a
vertex at every crossing, and an empty network pair.

  red.py FILE
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zona import capas, contorno, polilinea, texto  # noqa: E402


def capa_rutable(ident, color, nombre, ancho, metros_segundo):
    s = struct.pack("<iIIBd", ident, color, color, 1, 0) + texto(nombre)
    s += struct.pack("<dBBdh", 1.0, 0, ancho, 0.0, 0)
    s += struct.pack("<d", 0.0) + texto("") + struct.pack("<BfiB", 1, metros_segundo, -1, 0)
    return s


def main():
    x0, y0, paso, n = 2.00, 41.40, 0.004, 6
    fin_x, fin_y = x0 + paso * (n - 1), y0 + paso * (n - 1)
    pols = []
    for i in range(n):
        pols.append(polilinea(2, "H%d" % i, 4, [(x0 + paso * k, y0 + paso * i) for k in range(n)]))
        pols.append(polilinea(2, "V%d" % i, 4, [(x0 + paso * i, y0 + paso * k) for k in range(n)]))
    seccion = contorno() + struct.pack("<ii", len(pols), 0) + b"".join(pols) + struct.pack("<i", 0)
    plano = texto("") + seccion
    z = zlib.compress(plano)
    s = struct.pack("<i", 25) + texto("WGS 84") + struct.pack("<i", 1)
    s += struct.pack("<dddddd", x0, y0, 0, fin_x, fin_y, 0) + struct.pack("<id", 1, 0.0)
    s += b"\0" + texto("") + contorno() + struct.pack("<I", 0)
    s += capas([capa_rutable(2, 0xFF0000, "Roads", 3, 50 / 3.6)])
    s += capas([]) + b"\0" + b"\1" + struct.pack("<i", 0) + struct.pack("<I", 0x780044CE) + b"-" + b"\0"
    s += b"H" + struct.pack("<ii", 6824 - 2 * len(z), 6824 - 2 * len(plano)) + z
    s += struct.pack("<Iii", 0xFF894512, 1, 1) + b"6" + struct.pack("<iiiBdii", 0, 0, 0, 2, 4.5e-6, 0, 1) + b"\0"
    with open(sys.argv[1], "wb") as f:
        f.write(s)


if __name__ == "__main__":
    main()
