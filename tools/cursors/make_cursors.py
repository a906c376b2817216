#!/usr/bin/env python3
"""Draws the map view's mouse cursors into data/cursors.

Eleven 32 x 32 RGBA PNG files, one per cursor the map view loads at start-up
(open and closed hand, zoom, line edit, select, drag-plus, the four edge
arrows and the round brush). Each file carries its hot spot as a "HotSpot"
text chunk ("x,y"): the picture's centre (16,16), except the arrows, whose hot
spot is their tip. Black outline over white, transparent elsewhere, so the
cursor shows over any map. Written byte for byte the same on every run (stored, not compressed:
the bytes do not depend on the zlib version).

    make_cursors.py           writes the files
    make_cursors.py --check   exit 1 when a shipped file differs from the drawing
"""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
LADO = 32
CENTRO = (16, 16)

NEGRO = (0, 0, 0, 255)
BLANCO = (255, 255, 255, 255)
NADA = (0, 0, 0, 0)


class Lienzo:
    def __init__(self):
        self.p = [[NADA] * LADO for _ in range(LADO)]

    def punto(self, x, y, c):
        if 0 <= x < LADO and 0 <= y < LADO:
            self.p[y][x] = c

    def linea(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.punto(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.punto(i, j, c)

    def caja(self, x, y, w, h, fondo=BLANCO, borde=NEGRO):
        """A filled box with a one-pixel outline."""
        self.rect(x, y, w, h, borde)
        if w > 2 and h > 2:
            self.rect(x + 1, y + 1, w - 2, h - 2, fondo)

    def anillo(self, cx, cy, r0, r1, c):
        """Pixels whose distance from the centre lies in [r0, r1]."""
        for y in range(LADO):
            for x in range(LADO):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if r0 * r0 <= d2 <= r1 * r1:
                    self.punto(x, y, c)

    def poligono(self, pts, c):
        """Filled polygon (even-odd over pixel centres)."""
        for y in range(LADO):
            for x in range(LADO):
                px, py = x + 0.5, y + 0.5
                dentro = False
                j = len(pts) - 1
                for i in range(len(pts)):
                    (xi, yi), (xj, yj) = pts[i], pts[j]
                    if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                        dentro = not dentro
                    j = i
                if dentro:
                    self.punto(x, y, c)

    def contorno(self, pts, c):
        for i in range(len(pts)):
            (x0, y0), (x1, y1) = pts[i - 1], pts[i]
            self.linea(int(x0), int(y0), int(x1), int(y1), c)

    def cruz(self, cx, cy, brazo, hueco):
        """A crosshair: white arms with a black core, open at the centre."""
        for s in (-1, 1):
            for k in range(hueco, brazo + 1):
                for x, y in ((cx + s * k, cy), (cx, cy + s * k)):
                    self.punto(x, y, NEGRO)
            for k in range(hueco, brazo + 1):
                for x, y in ((cx + s * k, cy - 1), (cx + s * k, cy + 1), (cx - 1, cy + s * k), (cx + 1, cy + s * k)):
                    if self.p[y][x] == NADA:
                        self.punto(x, y, BLANCO)


def mano(lz, cerrada):
    # Palm, then the fingers above it (folded: short knuckles) and the thumb.
    lz.caja(9, 14, 15, 12)
    if cerrada:
        for i in range(4):
            lz.caja(9 + i * 4 - (1 if i == 3 else 0), 11, 4 if i < 3 else 5, 5)
    else:
        for i, alto in enumerate((11, 13, 12, 9)):
            lz.caja(9 + i * 4 - (1 if i == 3 else 0), 15 - alto, 4 if i < 3 else 5, alto + 1)
    lz.caja(5, 16, 5, 4) if cerrada else lz.caja(4, 13, 6, 4)
    # The wrist.
    lz.caja(11, 25, 11, 4)


def lupa(lz):
    lz.anillo(16, 16, 7.5, 9.5, NEGRO)
    lz.anillo(16, 16, 0, 7.4, BLANCO)
    # Handle towards the lower right.
    for k in range(0, 7):
        lz.rect(22 + k, 22 + k, 3, 3, NEGRO)
    # A plus inside the lens.
    lz.rect(12, 16, 9, 1, NEGRO)
    lz.rect(16, 12, 1, 9, NEGRO)


def edita_linea(lz):
    lz.cruz(16, 16, 13, 4)
    lz.caja(14, 14, 5, 5)


def selecciona(lz):
    # A dashed selection frame around a small cross.
    for k in range(6, 27):
        if (k // 2) % 2 == 0:
            for x, y in ((k, 6), (k, 26), (6, k), (26, k)):
                lz.punto(x, y, NEGRO)
    lz.cruz(16, 16, 5, 1)


def arrastra_mas(lz):
    lz.cruz(16, 16, 9, 2)
    # The plus of a copy, below right.
    lz.caja(21, 21, 10, 10)
    lz.rect(23, 25, 6, 2, NEGRO)
    lz.rect(25, 23, 2, 6, NEGRO)


# Arrows towards an edge: the tip is the hot spot.
PUNTAS = {'CURSORUP': (16, 1), 'CURSORDOWN': (16, 30), 'CURSORLEFT': (1, 16), 'CURSORRIGHT': (30, 16)}


def flecha(lz, nombre):
    # Drawn pointing up, then turned; a tip at (16, 1).
    base = [(16, 1), (27, 12), (20, 12), (20, 28), (12, 28), (12, 12), (5, 12)]

    def gira(p):
        x, y = p
        if nombre == 'CURSORUP':
            return (x, y)
        if nombre == 'CURSORDOWN':
            return (x, 31 - y)
        if nombre == 'CURSORLEFT':
            return (y, x)
        return (31 - y, x)

    pts = [gira(p) for p in base]
    # Pixel centres: the fill covers what lies inside, the outline runs on it.
    lz.poligono([(x + 0.5, y + 0.5) for x, y in pts], BLANCO)
    lz.contorno(pts, NEGRO)


def pincel(lz):
    lz.anillo(16, 16, 12.5, 14, NEGRO)
    lz.anillo(16, 16, 11.5, 12.4, BLANCO)
    lz.rect(15, 15, 3, 3, NEGRO)


DIBUJOS = [
    ('CURSORMANO', lambda lz: mano(lz, False)),
    ('CURSORMANOCERRADA', lambda lz: mano(lz, True)),
    ('CURSORZOOM2', lupa),
    ('CURSOREDITLINEA', edita_linea),
    ('CURSORSELECT', selecciona),
    ('CURSORDRAGPLUS', arrastra_mas),
    ('CURSORUP', lambda lz: flecha(lz, 'CURSORUP')),
    ('CURSORDOWN', lambda lz: flecha(lz, 'CURSORDOWN')),
    ('CURSORLEFT', lambda lz: flecha(lz, 'CURSORLEFT')),
    ('CURSORRIGHT', lambda lz: flecha(lz, 'CURSORRIGHT')),
    ('PINCELCIRC', pincel),
]


def trozo(tipo, datos):
    return struct.pack('>I', len(datos)) + tipo + datos + struct.pack('>I', zlib.crc32(tipo + datos) & 0xFFFFFFFF)


def png(lz, caliente):
    crudo = bytearray()
    for fila in lz.p:
        crudo.append(0)
        for px in fila:
            crudo += bytes(px)
    cab = struct.pack('>IIBBBBB', LADO, LADO, 8, 6, 0, 0, 0)
    texto = b'HotSpot\0' + f'{caliente[0]},{caliente[1]}'.encode()
    return (b'\x89PNG\r\n\x1a\n' + trozo(b'IHDR', cab) + trozo(b'tEXt', texto) +
            trozo(b'IDAT', zlib.compress(bytes(crudo), 0)) + trozo(b'IEND', b''))


def construye():
    salida = {}
    for nombre, dibujo in DIBUJOS:
        lz = Lienzo()
        dibujo(lz)
        salida[nombre + '.png'] = png(lz, PUNTAS.get(nombre, CENTRO))
    return salida


def main():
    carpeta = os.path.join(root, 'data', 'cursors')
    salida = construye()
    if '--check' in sys.argv[1:]:
        malos = []
        for fichero, datos in salida.items():
            try:
                with open(os.path.join(carpeta, fichero), 'rb') as f:
                    if f.read() != datos:
                        malos.append(fichero)
            except OSError:
                malos.append(fichero)
        if malos:
            sys.exit('differ from make_cursors.py (run it): ' + ', '.join(malos))
        return
    os.makedirs(carpeta, exist_ok=True)
    for fichero, datos in salida.items():
        with open(os.path.join(carpeta, fichero), 'wb') as f:
            f.write(datos)


if __name__ == '__main__':
    main()
