#!/usr/bin/env python3
"""Draws the program's icon strips from botones.txt.

Writes data/symbols/internal/buttons20.bmp (the 20 x 20 command icons, one
per icon index, left to right) and, for the images built into the program,
app/recursos/campos16.bmp, elementos16.bmp and checks16.bmp (16 x 16).
Magenta (255, 0, 255) is the transparent colour. Files are 24-bit BMPs,
bottom-up, written byte for byte the same on every run.

    make_botones.py           writes the files
    make_botones.py --check   exit 1 when a shipped file differs from the table

The table: "[strip file size count]" starts a strip; "@name: ops" defines a
drawing others reuse with "use name"; "n: ops" draws icon n. Ops are
separated by ';':
    rect x y w h C      filled rectangle        box x y w h C   its outline
    line x1 y1 x2 y2 C  a line                  poly x1 y1 ... C  a polyline
    disc cx cy r C      filled circle           circle cx cy r C  its outline
    tri x1 y1 x2 y2 x3 y3 C  filled triangle    text x y WORD C  3x5 letters
    use name [dx dy]    a defined drawing, shifted
C is a colour name of the table below or a hex RRGGBB.
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))

COLORES = {
    'black': (0, 0, 0), 'white': (255, 255, 255), 'grey': (128, 128, 128), 'lgrey': (192, 192, 192),
    'dgrey': (64, 64, 64), 'red': (204, 0, 0), 'dred': (128, 0, 0), 'green': (0, 160, 0),
    'dgreen': (0, 96, 0), 'lgreen': (144, 208, 128), 'blue': (0, 64, 208), 'dblue': (0, 0, 128),
    'lblue': (128, 176, 240), 'yellow': (248, 216, 64), 'orange': (240, 136, 0), 'brown': (136, 80, 32),
    'cyan': (0, 176, 192), 'purple': (128, 48, 160), 'pink': (240, 160, 192), 'sand': (232, 208, 160),
    'magenta': (255, 0, 255),
}
MAGENTA = (255, 0, 255)

# 3 x 5 letters, rows top-down, '#' set.
FUENTE = {
    'A': ['.#.', '#.#', '###', '#.#', '#.#'], 'B': ['##.', '#.#', '##.', '#.#', '##.'],
    'C': ['.##', '#..', '#..', '#..', '.##'], 'D': ['##.', '#.#', '#.#', '#.#', '##.'],
    'E': ['###', '#..', '##.', '#..', '###'], 'F': ['###', '#..', '##.', '#..', '#..'],
    'G': ['.##', '#..', '#.#', '#.#', '.##'], 'H': ['#.#', '#.#', '###', '#.#', '#.#'],
    'I': ['###', '.#.', '.#.', '.#.', '###'], 'J': ['..#', '..#', '..#', '#.#', '.#.'],
    'K': ['#.#', '#.#', '##.', '#.#', '#.#'], 'L': ['#..', '#..', '#..', '#..', '###'],
    'M': ['#.#', '###', '###', '#.#', '#.#'], 'N': ['##.', '#.#', '#.#', '#.#', '#.#'],
    'O': ['.#.', '#.#', '#.#', '#.#', '.#.'], 'P': ['##.', '#.#', '##.', '#..', '#..'],
    'Q': ['.#.', '#.#', '#.#', '##.', '.##'], 'R': ['##.', '#.#', '##.', '#.#', '#.#'],
    'S': ['.##', '#..', '.#.', '..#', '##.'], 'T': ['###', '.#.', '.#.', '.#.', '.#.'],
    'U': ['#.#', '#.#', '#.#', '#.#', '###'], 'V': ['#.#', '#.#', '#.#', '#.#', '.#.'],
    'W': ['#.#', '#.#', '###', '###', '#.#'], 'X': ['#.#', '#.#', '.#.', '#.#', '#.#'],
    'Y': ['#.#', '#.#', '.#.', '.#.', '.#.'], 'Z': ['###', '..#', '.#.', '#..', '###'],
    '0': ['###', '#.#', '#.#', '#.#', '###'], '1': ['.#.', '##.', '.#.', '.#.', '###'],
    '2': ['##.', '..#', '.#.', '#..', '###'], '3': ['##.', '..#', '.#.', '..#', '##.'],
    '4': ['#.#', '#.#', '###', '..#', '..#'], '5': ['###', '#..', '##.', '..#', '##.'],
    '6': ['.##', '#..', '###', '#.#', '###'], '7': ['###', '..#', '.#.', '.#.', '.#.'],
    '8': ['###', '#.#', '###', '#.#', '###'], '9': ['###', '#.#', '###', '..#', '##.'],
    '+': ['...', '.#.', '###', '.#.', '...'], '-': ['...', '...', '###', '...', '...'],
    '%': ['#.#', '..#', '.#.', '#..', '#.#'], '?': ['##.', '..#', '.#.', '...', '.#.'],
    '!': ['.#.', '.#.', '.#.', '...', '.#.'], '/': ['..#', '..#', '.#.', '#..', '#..'],
    '.': ['...', '...', '...', '...', '.#.'], '<': ['..#', '.#.', '#..', '.#.', '..#'],
    '>': ['#..', '.#.', '..#', '.#.', '#..'], '=': ['...', '###', '...', '###', '...'],
}


class Lienzo:
    def __init__(self, ancho, alto):
        self.w, self.h = ancho, alto
        self.p = [[MAGENTA] * ancho for _ in range(alto)]

    def punto(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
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

    def caja(self, x, y, w, h, c):
        self.linea(x, y, x + w - 1, y, c)
        self.linea(x, y + h - 1, x + w - 1, y + h - 1, c)
        self.linea(x, y, x, y + h - 1, c)
        self.linea(x + w - 1, y, x + w - 1, y + h - 1, c)

    def disco(self, cx, cy, r, c, relleno):
        for j in range(cy - r - 1, cy + r + 2):
            for i in range(cx - r - 1, cx + r + 2):
                d2 = (i - cx) ** 2 + (j - cy) ** 2
                if relleno and d2 <= r * r + r // 2:
                    self.punto(i, j, c)
                elif not relleno and (r - 1) * (r - 1) + (r - 1) // 2 < d2 <= r * r + r // 2:
                    self.punto(i, j, c)

    def triangulo(self, pts, c):
        (x1, y1), (x2, y2), (x3, y3) = pts
        def lado(ax, ay, bx, by, px, py):
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax)
        for j in range(min(y1, y2, y3), max(y1, y2, y3) + 1):
            for i in range(min(x1, x2, x3), max(x1, x2, x3) + 1):
                a = lado(x1, y1, x2, y2, i, j)
                b = lado(x2, y2, x3, y3, i, j)
                d = lado(x3, y3, x1, y1, i, j)
                if (a >= 0 and b >= 0 and d >= 0) or (a <= 0 and b <= 0 and d <= 0):
                    self.punto(i, j, c)

    def texto(self, x, y, t, c):
        for k, ch in enumerate(t.upper()):
            g = FUENTE.get(ch)
            if g is None:
                raise ValueError(f'no letter {ch!r}')
            for j, fila in enumerate(g):
                for i, v in enumerate(fila):
                    if v == '#':
                        self.punto(x + 4 * k + i, y + j, c)


def color(nombre):
    if nombre in COLORES:
        return COLORES[nombre]
    if len(nombre) == 6:
        v = int(nombre, 16)
        return (v >> 16, (v >> 8) & 255, v & 255)
    raise ValueError(f'unknown colour {nombre}')


def dibuja(lz, ops, macros, dx=0, dy=0, pila=()):
    for op in ops.split(';'):
        t = op.split()
        if not t:
            continue
        k, a = t[0], t[1:]
        if k == 'use':
            nombre = a[0]
            if nombre in pila or nombre not in macros:
                raise ValueError(f'bad drawing {nombre}')
            ox = int(a[1]) if len(a) > 1 else 0
            oy = int(a[2]) if len(a) > 2 else 0
            dibuja(lz, macros[nombre], macros, dx + ox, dy + oy, pila + (nombre,))
            continue
        c = color(a[-1])
        if k == 'text':
            lz.texto(int(a[0]) + dx, int(a[1]) + dy, a[2], c)
            continue
        n = [int(v) for v in a[:-1]]
        if k == 'rect':
            lz.rect(n[0] + dx, n[1] + dy, n[2], n[3], c)
        elif k == 'box':
            lz.caja(n[0] + dx, n[1] + dy, n[2], n[3], c)
        elif k == 'line':
            lz.linea(n[0] + dx, n[1] + dy, n[2] + dx, n[3] + dy, c)
        elif k == 'poly':
            for i in range(0, len(n) - 2, 2):
                lz.linea(n[i] + dx, n[i + 1] + dy, n[i + 2] + dx, n[i + 3] + dy, c)
        elif k in ('disc', 'circle'):
            lz.disco(n[0] + dx, n[1] + dy, n[2], c, k == 'disc')
        elif k == 'tri':
            lz.triangulo([(n[0] + dx, n[1] + dy), (n[2] + dx, n[3] + dy), (n[4] + dx, n[5] + dy)], c)
        else:
            raise ValueError(f'unknown op {k}')


def bmp(ancho, alto, filas):
    paso = (ancho * 3 + 3) & ~3
    datos = bytearray()
    for y in range(alto - 1, -1, -1):
        fila = bytearray()
        for (r, g, b) in filas[y]:
            fila += bytes((b, g, r))
        fila += b'\0' * (paso - len(fila))
        datos += fila
    cab = struct.pack('<2sIHHI', b'BM', 54 + len(datos), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, ancho, alto, 1, 24, 0, len(datos), 2835, 2835, 0, 0)
    return cab + info + bytes(datos)


def construye():
    tiras = []
    macros = {}
    actual = None
    with open(os.path.join(here, 'botones.txt'), encoding='utf-8') as f:
        for num, linea in enumerate(f, 1):
            linea = linea.strip()
            if not linea or linea.startswith('#'):
                continue
            try:
                if linea.startswith('['):
                    fichero, lado, cuenta = linea[1:linea.index(']')].split()
                    actual = {'fichero': fichero, 'lado': int(lado), 'n': int(cuenta), 'iconos': {}}
                    tiras.append(actual)
                elif linea.startswith('@'):
                    nombre, ops = linea[1:].split(':', 1)
                    macros[nombre.strip()] = ops
                else:
                    n, ops = linea.split(':', 1)
                    n = int(n)
                    if actual is None or not 0 <= n < actual['n'] or n in actual['iconos']:
                        raise ValueError(f'icon {n} out of place')
                    actual['iconos'][n] = ops
            except ValueError as e:
                sys.exit(f'botones.txt:{num}: {e}')
    salida = {}
    for t in tiras:
        lado, n = t['lado'], t['n']
        faltan = [i for i in range(n) if i not in t['iconos']]
        if faltan:
            sys.exit(f'{t["fichero"]}: no drawing for icons {faltan[:10]}')
        filas = [[] for _ in range(lado)]
        for i in range(n):
            lz = Lienzo(lado, lado)
            try:
                dibuja(lz, t['iconos'][i], macros)
            except (ValueError, IndexError) as e:
                sys.exit(f'{t["fichero"]} icon {i}: {e}')
            for y in range(lado):
                filas[y] += lz.p[y]
        salida[t['fichero']] = bmp(lado * n, lado, filas)
    return salida


def destino(fichero):
    if fichero == 'buttons20.bmp':
        return os.path.join(root, 'data', 'symbols', 'internal', fichero)
    return os.path.join(root, 'app', 'recursos', fichero)


def main():
    salida = construye()
    if '--check' in sys.argv[1:]:
        malos = []
        for fichero, datos in salida.items():
            try:
                with open(destino(fichero), 'rb') as f:
                    if f.read() != datos:
                        malos.append(fichero)
            except OSError:
                malos.append(fichero)
        if malos:
            sys.exit('differ from botones.txt (run make_botones.py): ' + ', '.join(malos))
        return
    for fichero, datos in salida.items():
        os.makedirs(os.path.dirname(destino(fichero)), exist_ok=True)
        with open(destino(fichero), 'wb') as f:
            f.write(datos)


if __name__ == '__main__':
    main()
