#!/usr/bin/env python3
"""Writes the zone-map check's ZNA file (version 25): three layers of known
colours over 4 x 3 km west of Barcelona: a red area (layer 1), the blue road
"N-II" running north (layer 2, kilometre points from its south end) and a
green path (layer 3) hidden above 1 metre per pixel. Polylines carry no
style of their own, so they draw in their layers' colours.

  zona.py FILE
"""
import struct
import sys
import zlib


def texto(t):
    b = t.encode()
    return struct.pack("<H", len(b)) + b + b"\0"


def capa(ident, color, zoom_superior, nombre, ancho):
    s = struct.pack("<iIIBd", ident, color, color, 1, zoom_superior) + texto(nombre)
    s += struct.pack("<dBBdh", 1.0, 0, ancho, 0.0, 0)
    s += struct.pack("<d", 0.0) + texto("") + struct.pack("<BfiB", 0, 0.0, -1, 0)
    return s


def capas(lista):
    return struct.pack("<ii", 12, len(lista)) + b"".join(lista) + struct.pack("<i", 0)


def contorno():
    # An outline record of record version 1: colours, fill style, no points.
    return struct.pack("<IIi", 0, 0, 0) + struct.pack("<ii", 3, 0)


def polilinea(capa_id, nombre, tipo, puntos):
    s = struct.pack("<Bi", 0, capa_id) + texto(nombre) + struct.pack("<BB", 0, 255)
    s += b"\0\0" + struct.pack("<ii", tipo, len(puntos))
    for x, y in puntos:
        s += struct.pack("<ddd", x, y, 0.0)
    return s


def escribe(path, rect, lista_capas, pols):
    """A zone file of these layers and polylines over rect (x0, y0, x1, y1),
    in WGS 84, with an empty network pair and no place index."""
    x0, y0, x1, y1 = rect
    seccion = contorno() + struct.pack("<ii", len(pols), 0) + b"".join(pols) + struct.pack("<i", 0)
    plano = texto("") + seccion
    z = zlib.compress(plano)
    s = struct.pack("<i", 25) + texto("WGS 84") + struct.pack("<i", 1)
    s += struct.pack("<dddddd", x0, y0, 0, x1, y1, 0) + struct.pack("<id", 1, 0.0)
    s += b"\0" + texto("") + contorno() + struct.pack("<I", 0)
    s += capas(lista_capas)
    s += capas([]) + b"\0" + b"\1" + struct.pack("<i", 0) + struct.pack("<I", 0x780044CE) + b"-" + b"\0"
    s += b"H" + struct.pack("<ii", 6824 - 2 * len(z), 6824 - 2 * len(plano)) + z
    s += struct.pack("<Iii", 0xFF894512, 1, 1) + b"6" + struct.pack("<iiiBdii", 0, 0, 0, 2, 4.5e-6, 0, 1) + b"\0"
    with open(path, "wb") as f:
        f.write(s)


def main():
    x0, y0 = 2.00, 41.40
    pols = [
        polilinea(1, "Park", 3, [(x0, y0), (x0 + 0.02, y0), (x0 + 0.02, y0 + 0.02), (x0, y0 + 0.02), (x0, y0)]),
        polilinea(2, "N-II", 4, [(x0 + 0.03, y0 - 0.005), (x0 + 0.03, y0 + 0.01), (x0 + 0.03, y0 + 0.025)]),
        polilinea(3, "Path", 4, [(x0 + 0.035, y0 + 0.005), (x0 + 0.045, y0 + 0.005)]),
    ]
    escribe(sys.argv[1], (x0, y0 - 0.005, x0 + 0.045, y0 + 0.025),
            [capa(1, 0x0000FF, 0, "Areas", 1), capa(2, 0xFF0000, 0, "Roads", 6), capa(3, 0x00C000, 1, "Paths", 6)],
            pols)


if __name__ == "__main__":
    main()
