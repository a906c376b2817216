#!/usr/bin/env python3
"""Pixel questions on the start-up checks' screenshots, answered on standard
output. The checks' own questions import read() from here.

  differ A B [X0 Y0 X1 Y1] [--over N] [--except X0 Y0 X1 Y1]
      how many pixels of the box differ by more than N (80) in a channel,
      leaving out the excepted box; 0 for pictures of different sizes
  count PICTURE R,G,B... [--within N] [--box X0 Y0 X1 Y1]
      for each colour, how many pixels of the box lie within N (0) of it in
      every channel
  dark-nearest PICTURE
      "x y" of the black track pixel nearest to the map's middle, "0 0"
  dark-near PICTURE X Y
      1 when a black pixel lies within 2 pixels of X Y, else 0
  tally PICTURE [--crop WxH+X+Y] EXPRESSION...
      how many pixels meet each Python expression of r, g and b, a pixel
      counting for the first it meets
  on-lines PICTURE R,G,B LINE_R,G,B [--box X0 Y0 X1 Y1] [--within N] [--min M]
      whether the pixels of the first colour lie on the straight lines of the
      second (the columns and rows of the box holding at least M (100) of its
      pixels, with N (2) pixels to spare): "on off run", the pixels on the
      lines, those off them, and the longest horizontal or vertical run of
      pixels off them
  lines PICTURE R,G,B [--box X0 Y0 X1 Y1] [--min M]
      the middles of the vertical and of the horizontal lines of that colour
      (runs of neighbouring columns, or rows, of the box holding at least M
      (100) of its pixels): "x x ...;y y ..."
  dark-around PICTURE X Y [--half N]
      the black pixels within N (12) pixels of X Y: "count dx dy", their
      number and their mean offset from X Y ("0 0 0" without any)
  shading PICTURE [--crop WxH+X+Y] [--ground EXPRESSION] [--cell N]
      "n sd": the pixels meeting the Python expression of r, g and b (all
      without one) and the root mean square of their luminance about the
      mean of their own row; a flat ground seen obliquely changes only from
      row to row, lit and shaded slopes along every row. With --cell the
      picture is cut into N x N squares and each square nine tenths ground
      counts once with its mean luminance: n is the squares; what varies
      then is shading large enough to see as slopes, not the grain of a
      relief seen from afar
  graph-axis PICTURE
      "x top bottom" of a graph's left axis: the first long black vertical
      line (80 pixels or more) of the picture's lower half; "0 0 0" without
      one
  red-mobile PICTURE
      "x y", the middle of a mobile's default mark, a red arrow (220, 0, 0)
      of 32 pixels, on the map area: below the menu and tool bars, inside
      the scroll bars, above a list docked at the bottom (whose icon cells
      show the same arrow); "none" without one
  red-blue-green PICTURE
      "ok" when pure red, blue and green cover more than 2000 pixels each,
      red lying west of blue and blue of green, else "bad"; then the counts
      and mean x

A box holds X0 <= x < X1 and Y0 <= y < Y1, cut to the picture; a negative
value counts from the right or bottom edge. No box: the whole picture.
"""
import re
import subprocess
import sys
from collections import Counter


def read(path, crop=None):
    """(width, height, RGB bytes) of a picture, cropped first to "WxH+X+Y"."""
    cmd = ["convert", path] + (["-crop", crop, "+repage"] if crop else []) + ["-depth", "8", "ppm:-"]
    d = subprocess.run(cmd, capture_output=True, check=True).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", d)
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, d[m.end():m.end() + w * h * 3]


def box(values, w, h):
    if not values:
        return 0, 0, w, h
    x0, y0, x1, y1 = (int(v) for v in values)
    x0, x1 = (min(max(v + w if v < 0 else v, 0), w) for v in (x0, x1))
    y0, y1 = (min(max(v + h if v < 0 else v, 0), h) for v in (y0, y1))
    return x0, y0, x1, y1


def option(args, name, n, default):
    """Takes "name v1 .. vn" out of args."""
    if name not in args:
        return default
    i = args.index(name)
    values = args[i + 1:i + 1 + n]
    del args[i:i + 1 + n]
    return values if n > 1 else values[0]


def rows(w, p, b):
    x0, y0, x1, y1 = b
    for y in range(y0, y1):
        yield y, p[(y * w + x0) * 3:(y * w + x1) * 3]


def differ(args):
    over = int(option(args, "--over", 1, 80))
    fuera = option(args, "--except", 4, None)
    w, h, a = read(args[0])
    w2, h2, b = read(args[1])
    if (w, h) != (w2, h2):
        return 0
    caja = box(args[2:6], w, h)
    fuera = box(fuera, w, h) if fuera else (0, 0, 0, 0)
    n = 0
    for (y, ra), (_, rb) in zip(rows(w, a, caja), rows(w, b, caja)):
        if ra == rb:
            continue
        for k in range(0, len(ra), 3):
            x = caja[0] + k // 3
            if fuera[0] <= x < fuera[2] and fuera[1] <= y < fuera[3]:
                continue
            if max(abs(ra[k] - rb[k]), abs(ra[k + 1] - rb[k + 1]), abs(ra[k + 2] - rb[k + 2])) > over:
                n += 1
    return n


def count(args):
    within = int(option(args, "--within", 1, 0))
    caja = option(args, "--box", 4, None)
    w, h, p = read(args[0])
    vistos = Counter()
    for _, r in rows(w, p, box(caja, w, h)):
        vistos.update(zip(r[0::3], r[1::3], r[2::3]))
    colores = [tuple(int(v) for v in c.split(",")) for c in args[1:]]
    return " ".join(str(sum(n for c, n in vistos.items() if all(abs(c[k] - col[k]) <= within for k in range(3))))
                    for col in colores)


def tally(args):
    crop = option(args, "--crop", 1, None)
    w, h, p = read(args[0], crop)
    pruebas = [eval("lambda r, g, b: " + e) for e in args[1:]]
    n = [0] * len(pruebas)
    for (r, g, b), k in Counter(zip(p[0::3], p[1::3], p[2::3])).items():
        for i, prueba in enumerate(pruebas):
            if prueba(r, g, b):
                n[i] += k
                break
    return " ".join(str(v) for v in n)


def negro(w, p, x, y):
    i = (y * w + x) * 3
    return p[i] < 60 and p[i + 1] < 60 and p[i + 2] < 60


def dark_nearest(args):
    w, _, p = read(args[0])
    mejor = None
    for y in range(200, 560):
        for x in range(300, 700):
            if negro(w, p, x, y):
                d = abs(x - 500) + abs(y - 380)
                if mejor is None or d < mejor[0]:
                    mejor = (d, x, y)
    return "%d %d" % (mejor[1], mejor[2]) if mejor else "0 0"


def dark_near(args):
    w, _, p = read(args[0])
    x, y = int(args[1]), int(args[2])
    return 1 if any(negro(w, p, x + i, y + j) for i in range(-2, 3) for j in range(-2, 3)) else 0


def on_lines(args):
    caja = option(args, "--box", 4, None)
    within = int(option(args, "--within", 1, 2))
    minimo = int(option(args, "--min", 1, 100))
    w, h, p = read(args[0])
    color, linea = (tuple(int(v) for v in c.split(",")) for c in args[1:3])
    x0, y0, x1, y1 = box(caja, w, h)
    puntos, columnas, filas = [], Counter(), Counter()
    for y, r in rows(w, p, (x0, y0, x1, y1)):
        for k, c in enumerate(zip(r[0::3], r[1::3], r[2::3])):
            if c == linea:
                columnas[x0 + k] += 1
                filas[y] += 1
            elif c == color:
                puntos.append((x0 + k, y))
    xs = [x for x, n in columnas.items() if n >= minimo]
    ys = [y for y, n in filas.items() if n >= minimo]
    fuera = set()
    for x, y in puntos:
        if not any(abs(x - c) <= within for c in xs) and not any(abs(y - f) <= within for f in ys):
            fuera.add((x, y))
    run = 0
    for x, y in fuera:
        for dx, dy in ((1, 0), (0, 1)):
            if (x - dx, y - dy) in fuera:
                continue
            n = 1
            while (x + n * dx, y + n * dy) in fuera:
                n += 1
            run = max(run, n)
    return "%d %d %d" % (len(puntos) - len(fuera), len(fuera), run)


def middles(numbers):
    """The middle of each run of consecutive numbers."""
    runs = []
    for v in sorted(numbers):
        if runs and v == runs[-1][1] + 1:
            runs[-1][1] = v
        else:
            runs.append([v, v])
    return [(a + b) / 2 for a, b in runs]


def lines(args):
    caja = option(args, "--box", 4, None)
    minimo = int(option(args, "--min", 1, 100))
    w, h, p = read(args[0])
    linea = tuple(int(v) for v in args[1].split(","))
    x0, y0, x1, y1 = box(caja, w, h)
    columnas, filas = Counter(), Counter()
    for y, r in rows(w, p, (x0, y0, x1, y1)):
        for k, c in enumerate(zip(r[0::3], r[1::3], r[2::3])):
            if c == linea:
                columnas[x0 + k] += 1
                filas[y] += 1
    xs = middles(x for x, n in columnas.items() if n >= minimo)
    ys = middles(y for y, n in filas.items() if n >= minimo)
    return "%s;%s" % (" ".join("%g" % v for v in xs), " ".join("%g" % v for v in ys))


def dark_around(args):
    half = int(option(args, "--half", 1, 12))
    w, h, p = read(args[0])
    cx, cy = float(args[1]), float(args[2])
    x0, y0, x1, y1 = box([int(cx) - half, int(cy) - half, int(cx) + half + 1, int(cy) + half + 1], w, h)
    n, sx, sy = 0, 0.0, 0.0
    for y in range(y0, y1):
        for x in range(x0, x1):
            if negro(w, p, x, y):
                n += 1
                sx += x - cx
                sy += y - cy
    return "%d %.2f %.2f" % (n, sx / n, sy / n) if n else "0 0 0"


def cells(w, h, p, suelo, k):
    """The rows of the mean luminances of the k x k squares nine tenths
    ground."""
    for y0 in range(0, h - k + 1, k):
        medias = []
        for x0 in range(0, w - k + 1, k):
            luz = [0.299 * r + 0.587 * g + 0.114 * b
                   for y in range(y0, y0 + k)
                   for r, g, b in zip(*[iter(p[(y * w + x0) * 3:(y * w + x0 + k) * 3])] * 3) if suelo(r, g, b)]
            if len(luz) * 10 >= k * k * 9:
                medias.append(sum(luz) / len(luz))
        yield medias


def shading(args):
    crop = option(args, "--crop", 1, None)
    suelo = eval("lambda r, g, b: " + option(args, "--ground", 1, "True"))
    k = int(option(args, "--cell", 1, "1"))
    w, h, p = read(args[0], crop)
    n, suma = 0, 0.0
    filas = (cells(w, h, p, suelo, k) if k > 1 else
             ([0.299 * r + 0.587 * g + 0.114 * b
               for r, g, b in zip(fila[0::3], fila[1::3], fila[2::3]) if suelo(r, g, b)]
              for _, fila in rows(w, p, (0, 0, w, h))))
    for luz in filas:
        if len(luz) < 2:
            continue
        media = sum(luz) / len(luz)
        n += len(luz)
        suma += sum((v - media) ** 2 for v in luz)
    return "%d %.1f" % (n, (suma / n) ** 0.5 if n else 0.0)


def red_blue_green(args):
    w, h, p = read(args[0])
    claves = {(255, 0, 0): "r", (0, 0, 255): "b", (0, 255, 0): "g"}
    cuenta = {"r": 0, "b": 0, "g": 0}
    suma_x = {"r": 0, "b": 0, "g": 0}
    for _, r in rows(w, p, (0, 0, w, h)):
        for x, c in enumerate(zip(r[0::3], r[1::3], r[2::3])):
            k = claves.get(c)
            if k:
                cuenta[k] += 1
                suma_x[k] += x
    media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
    ok = all(n > 2000 for n in cuenta.values()) and media["r"] < media["b"] < media["g"]
    return "%s %s %s" % ("ok" if ok else "bad", cuenta, media)


def graph_axis(w, h, d):
    """(x, top, bottom) of the graph's left axis in a picture (see the
    command graph-axis), or None."""
    def negro(x, y):
        i = (y * w + x) * 3
        return d[i:i + 3] == b"\0\0\0"
    for x in range(min(w // 3, w - 3)):
        # The longest run of axis pixels in the column.
        mejor, inicio = (0, 0, 0), None
        for y in range(h // 2, h):
            si = y < h - 1 and negro(x, y) and not negro(x + 3, y)
            if si and inicio is None:
                inicio = y
            elif not si and inicio is not None:
                if y - inicio > mejor[0]:
                    mejor = (y - inicio, inicio, y - 1)
                inicio = None
        if mejor[0] >= 80:
            return x, mejor[1], mejor[2]
    return None


def red_mobile(args):
    w, h, px = read(args[0])
    xs, ys = [], []
    for y in range(90, min(h - 40, 620)):
        for x in range(40, w - 20):
            i = (y * w + x) * 3
            if abs(px[i] - 220) <= 12 and px[i + 1] <= 25 and px[i + 2] <= 25:
                xs.append(x)
                ys.append(y)
    if len(xs) >= 60 and max(xs) - min(xs) <= 40 and max(ys) - min(ys) <= 40:
        return "%d %d" % ((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    return "none"


def ends(values):
    """"n left right" of a curve (a dict of column: value): how many columns
    it has, and its mean value in the left and the right quarter of its
    width; "n -1 -1" below 50 columns."""
    if len(values) < 50:
        return "%d -1 -1" % len(values)
    xs = sorted(values)
    a, b = xs[0], xs[-1]
    izq = [values[x] for x in xs if x < a + (b - a) / 4]
    der = [values[x] for x in xs if x > b - (b - a) / 4]
    return "%d %d %d" % (len(values), int(sum(izq) / len(izq)), int(sum(der) / len(der)))


if __name__ == "__main__":
    preguntas = {"differ": differ, "count": count, "dark-nearest": dark_nearest, "dark-near": dark_near,
                 "tally": tally, "on-lines": on_lines, "lines": lines, "dark-around": dark_around,
                 "red-blue-green": red_blue_green, "shading": shading, "red-mobile": red_mobile,
                 "graph-axis": lambda a: "%d %d %d" % (graph_axis(*read(a[0])) or (0, 0, 0))}
    if len(sys.argv) < 3 or sys.argv[1] not in preguntas:
        sys.exit(__doc__)
    print(preguntas[sys.argv[1]](sys.argv[2:]))
