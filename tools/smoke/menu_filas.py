#!/usr/bin/env python3
"""The rows of an open menu in a screenshot of its own window, for the menu
start-up check, answered on standard output.

  rows PICTURE
      one line a row, top down: "line Y0 Y1 WIDTH%" for a thin rule across
      the menu (a separator), "dash Y0 Y1 WIDTH" for a thin short mark alone
      in its row (an entry holding "-"), "text Y0 Y1" for an entry's caption
  read PICTURE
      the captions tesseract reads, one a line, with the rules blanked out;
      what the row shows right of its caption (a shortcut) after a tab
  titles PICTURE
      "TEXT X Y" for each word tesseract reads on a menu bar, at its middle

A pixel is ink when a channel differs by more than 30 from the menu's
background (its commonest colour), faint ink by more than 6 (a style may draw
its rules barely darker than the menu); the three pixels of each border are
left out. Rows are cut into bands at rows without faint ink. Captions are read enlarged three times, ink black on white (greyed
entries too), with one thread: the machine may be shared.
"""
import subprocess
import sys
from collections import Counter

from pixels import read

BORDE = 3


def tinta(path):
    """(width, height, ink, faint ink), the masks as rows of booleans."""
    w, h, p = read(path)
    fondo = Counter(zip(p[0::3], p[1::3], p[2::3])).most_common(1)[0][0]
    fr, fg, fb = fondo
    dif = [max(abs(r - fr), abs(g - fg), abs(b - fb)) for r, g, b in zip(p[0::3], p[1::3], p[2::3])]
    def mascara(umbral):
        ink = [[False] * w for _ in range(h)]
        for y in range(BORDE, h - BORDE):
            fila = dif[y * w + BORDE:(y + 1) * w - BORDE]
            ink[y][BORDE:w - BORDE] = [d > umbral for d in fila]
        return ink
    return w, h, mascara(30), mascara(6)


def filas(w, h, ink):
    """(kind, y0, y1, extent) of each band of rows holding ink."""
    bandas, y = [], 0
    while y < h:
        if not any(ink[y]):
            y += 1
            continue
        y0 = y
        while y < h and any(ink[y]):
            y += 1
        bandas.append((y0, y))
    out = []
    util = w - 2 * BORDE
    for y0, y1 in bandas:
        xs = [x for yy in range(y0, y1) for x in range(w) if ink[yy][x]]
        ancho = max(xs) - min(xs) + 1
        if y1 - y0 <= 3 and ancho >= util * 0.5:
            out.append(("line", y0, y1, round(100 * ancho / util)))
        elif y1 - y0 <= 3:
            out.append(("dash", y0, y1, ancho))
        else:
            out.append(("text", y0, y1, ancho))
    return out


def tesseract(w, h, ink, bandas, psm, tsv=False):
    """What tesseract reads of the ink in the bands, enlarged three times."""
    k = 3
    filas_pgm = []
    blanco = bytes([255]) * (w * k)
    for y in range(h):
        if not any(b[1] <= y < b[2] for b in bandas):
            fila = blanco
        else:
            fila = bytes(0 if ink[y][x // k] else 255 for x in range(w * k))
        filas_pgm.extend([fila] * k)
    pgm = b"P5 %d %d 255\n" % (w * k, h * k) + b"".join(filas_pgm)
    arg = ["tesseract", "-", "-", "--psm", str(psm)] + (["tsv"] if tsv else [])
    r = subprocess.run(arg, input=pgm, capture_output=True, timeout=120,
                       env={"OMP_THREAD_LIMIT": "1", "PATH": "/usr/bin:/usr/local/bin:/bin"})
    return r.stdout.decode(errors="replace")


def main():
    que, path = sys.argv[1], sys.argv[2]
    w, h, ink, tenue = tinta(path)
    if que == "rows":
        for f in filas(w, h, tenue):
            print(*f)
    elif que == "read":
        # A row's words in order; its caption ends at the first gap wider
        # than 20 pixels, before the shortcut or the submenu's arrow.
        texto = [f for f in filas(w, h, tenue) if f[0] == "text"]
        lineas = {}
        for linea in tesseract(w, h, ink, texto, 6, tsv=True).splitlines()[1:]:
            c = linea.split("\t")
            if len(c) == 12 and c[11].strip() and float(c[10]) >= 0:
                x, y, ancho = int(c[6]) // 3, int(c[7]) // 3, int(c[8]) // 3
                lineas.setdefault(tuple(c[2:5]), []).append((x, x + ancho, c[11].strip(), y))
        # The captions are left-aligned: the commonest left edge of a word of
        # three letters or more is theirs, and what lies left of it is an
        # icon or a check mark (read as a letter or two, or a sign).
        bordes = Counter(x0 // 3 for ps in lineas.values() for x0, _, t, _ in ps
                         if sum(c.isalpha() for c in t) >= 3)
        columna = 3 * bordes.most_common(1)[0][0] - 3 if bordes else 0
        for clave in sorted(lineas, key=lambda k: min(p[3] for p in lineas[k])):
            palabras = sorted(p for p in lineas[clave] if p[0] >= columna)
            caption, resto, fin = [], [], None
            for x0, x1, t, _ in palabras:
                if resto or (caption and x0 - fin > 20):
                    resto.append(t)
                else:
                    caption.append(t)
                fin = x1
            print(" ".join(caption) + ("\t" + " ".join(resto) if resto else ""))
    elif que == "titles":
        todo = [("text", 0, h)]
        for linea in tesseract(w, h, ink, todo, 7, tsv=True).splitlines()[1:]:
            c = linea.split("\t")
            if len(c) == 12 and c[11].strip() and float(c[10]) > 0:
                x, y, ancho, alto = (int(v) // 3 for v in c[6:10])
                print(c[11].strip(), x + ancho // 2, y + alto // 2)


main()
