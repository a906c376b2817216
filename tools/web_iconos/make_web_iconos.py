#!/usr/bin/env python3
"""Draws the eleven fixed images of the web flight-animation page.

Writes data/symbols/web/: the generic pilot sprite p1.gif (37 x 32), the two
markers laid under each sprite, nod.gif and att.gif (37 x 32), and the eight
player buttons ico_first, ico_rew, ico_ff, ico_last, ico_play, ico_pause,
ico_stop and ico_toggleloop (.gif, 20 x 20). Files are GIF89a with a small
palette (index 0 transparent in the sprite and the markers), written byte
for byte the same on every run.

    make_web_iconos.py           writes the files
    make_web_iconos.py --check   exit 1 when a shipped file differs
"""
import math
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
carpeta = os.path.join(root, 'data', 'symbols', 'web')

# Index: colour. 0 is the background (transparent where the image says so).
PALETA = [
    (255, 255, 255),  # 0 white / transparent
    (132, 189, 74),   # 1 the page's green (#84BD4A)
    (6, 102, 9),      # 2 dark green (#066609)
    (0, 0, 0),        # 3 black
    (204, 0, 0),      # 4 red
    (248, 216, 64),   # 5 yellow
    (0, 64, 208),     # 6 blue
    (128, 128, 128),  # 7 grey
]


class Lienzo:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[0] * w for _ in range(h)]

    def pon(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.pon(i, j, c)

    def tri(self, pts, c):
        # Filled triangle by the pixel centres' side of its three edges.
        (x1, y1), (x2, y2), (x3, y3) = pts
        def lado(ax, ay, bx, by, px, py):
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax)
        for j in range(self.h):
            for i in range(self.w):
                px, py = i + 0.5, j + 0.5
                a = lado(x1, y1, x2, y2, px, py)
                b = lado(x2, y2, x3, y3, px, py)
                d = lado(x3, y3, x1, y1, px, py)
                if (a >= 0 and b >= 0 and d >= 0) or (a <= 0 and b <= 0 and d <= 0):
                    self.pon(i, j, c)

    def linea(self, x1, y1, x2, y2, c):
        n = max(abs(x2 - x1), abs(y2 - y1), 1)
        for k in range(n + 1):
            self.pon(round(x1 + (x2 - x1) * k / n), round(y1 + (y2 - y1) * k / n), c)

    def arco(self, cx, cy, r, a0, a1, c, grosor=1):
        for k in range(0, 721):
            a = math.radians(a0 + (a1 - a0) * k / 720)
            for g in range(grosor):
                self.pon(round(cx + (r - g) * math.cos(a)), round(cy - (r - g) * math.sin(a)), c)


def lzw(pixeles, bits):
    """GIF LZW data: a clear code before every run of literal codes short
    enough that the code width never grows, so no table is needed."""
    clear, fin = 1 << bits, (1 << bits) + 1
    ancho = bits + 1
    tramo = (1 << bits) - 2
    codigos = []
    for i in range(0, len(pixeles), tramo):
        codigos.append(clear)
        codigos.extend(pixeles[i:i + tramo])
    codigos.append(fin)
    salida, acum, n = bytearray(), 0, 0
    for c in codigos:
        acum |= c << n
        n += ancho
        while n >= 8:
            salida.append(acum & 0xFF)
            acum >>= 8
            n -= 8
    if n:
        salida.append(acum & 0xFF)
    return bytes(salida)


def gif(lienzo, transparente):
    bits = 3  # 8 colours
    datos = bytearray(b'GIF89a')
    datos += struct.pack('<HHBBB', lienzo.w, lienzo.h, 0x80 | (bits - 1), 0, 0)
    for r, g, b in PALETA:
        datos += bytes((r, g, b))
    if transparente:
        datos += bytes((0x21, 0xF9, 4, 1, 0, 0, 0, 0))
    datos += b',' + struct.pack('<HHHHB', 0, 0, lienzo.w, lienzo.h, 0)
    pixeles = [v for fila in lienzo.p for v in fila]
    minimo = max(2, bits)
    datos.append(minimo)
    cuerpo = lzw(pixeles, minimo)
    for i in range(0, len(cuerpo), 255):
        trozo = cuerpo[i:i + 255]
        datos.append(len(trozo))
        datos += trozo
    datos += b'\x00;'
    return bytes(datos)


def piloto():
    l = Lienzo(37, 32)
    # A paraglider seen from behind: the canopy, its lines and the pilot.
    l.arco(18, 16, 15, 20, 160, 4, 4)
    l.linea(5, 11, 17, 25, 3)
    l.linea(31, 11, 19, 25, 3)
    l.rect(16, 24, 5, 6, 6)
    l.rect(17, 22, 3, 2, 5)
    return l


def marca(color):
    l = Lienzo(37, 32)
    l.linea(14, 12, 22, 20, color)
    l.linea(22, 12, 14, 20, color)
    return l


def boton(dibujo):
    l = Lienzo(20, 20)
    l.rect(0, 0, 20, 20, 1)
    l.rect(1, 1, 18, 18, 0)
    dibujo(l)
    return l


def flecha_izq(l, x):
    l.tri(((x, 10), (x + 6, 4), (x + 6, 16)), 2)


def flecha_der(l, x):
    l.tri(((x + 6, 10), (x, 4), (x, 16)), 2)


def bucle(l):
    l.arco(10, 10, 6, 30, 330, 2, 2)
    l.tri(((13, 2), (18, 6), (12, 8)), 2)


IMAGENES = {
    'p1.gif': (piloto, True),
    'nod.gif': (lambda: marca(7), True),
    'att.gif': (lambda: marca(4), True),
    'ico_first.gif': (lambda: boton(lambda l: (l.rect(4, 4, 2, 12, 2), flecha_izq(l, 6), flecha_izq(l, 11))), False),
    'ico_rew.gif': (lambda: boton(lambda l: (flecha_izq(l, 3), flecha_izq(l, 10))), False),
    'ico_ff.gif': (lambda: boton(lambda l: (flecha_der(l, 4), flecha_der(l, 11))), False),
    'ico_last.gif': (lambda: boton(lambda l: (flecha_der(l, 3), flecha_der(l, 8), l.rect(14, 4, 2, 12, 2))), False),
    'ico_play.gif': (lambda: boton(lambda l: l.tri(((15, 10), (6, 4), (6, 16)), 2)), False),
    'ico_pause.gif': (lambda: boton(lambda l: (l.rect(6, 5, 3, 10, 2), l.rect(11, 5, 3, 10, 2))), False),
    'ico_stop.gif': (lambda: boton(lambda l: l.rect(5, 5, 10, 10, 2)), False),
    'ico_toggleloop.gif': (lambda: boton(bucle), False),
}


def main():
    comprobar = '--check' in sys.argv[1:]
    distintos = []
    os.makedirs(carpeta, exist_ok=True)
    for nombre, (dibujo, transparente) in IMAGENES.items():
        datos = gif(dibujo(), transparente)
        ruta = os.path.join(carpeta, nombre)
        if comprobar:
            try:
                with open(ruta, 'rb') as f:
                    if f.read() != datos:
                        distintos.append(nombre)
            except OSError:
                distintos.append(nombre)
        else:
            with open(ruta, 'wb') as f:
                f.write(datos)
    if distintos:
        print('differ from the drawing: ' + ', '.join(distintos))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
