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

  shot PNG
      the whole screen of DISPLAY into the file; prints nothing

A box holds X0 <= x < X1 and Y0 <= y < Y1, cut to the picture; a negative
value counts from the right or bottom edge. No box: the whole picture.
"""
import os
import re
import sys

from PIL import Image, ImageChops

# numpy takes a fifth of a second to load, more than a question on a screenshot
# with PIL alone: the questions asked often use PIL only, the rare ones load it.
np = None


def numpy():
    global np
    if np is None:
        import numpy
        np = numpy
    return np


def image(path, crop=None):
    """A picture in RGB, cropped first to "WxH+X+Y" (cut to the picture, as
    convert cuts it)."""
    with Image.open(path) as im:
        im = im.convert("RGB")
    if crop:
        cw, ch, cx, cy = (int(v) for v in re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)$", crop).groups())
        x0, y0 = max(cx, 0), max(cy, 0)
        im = im.crop((x0, y0, min(max(cx + cw, x0), im.width), min(max(cy + ch, y0), im.height)))
    return im


def pixels(path, crop=None):
    """A picture as an array of rows of RGB pixels (uint8, height x width x 3)."""
    return numpy().asarray(image(path, crop))


def read(path, crop=None):
    """(width, height, RGB bytes) of a picture, cropped first to "WxH+X+Y"."""
    im = image(path, crop)
    return im.width, im.height, im.tobytes()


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


def is_colour(a, c):
    return np.all(a == np.asarray(c, dtype=np.uint8), axis=2)


def colours(im):
    """(count, (r, g, b)) for each colour of a picture."""
    return im.getcolors(max(im.width * im.height, 1)) or []


def differ(args):
    over = int(option(args, "--over", 1, 80))
    fuera = option(args, "--except", 4, None)
    a, b = image(args[0]), image(args[1])
    if a.size != b.size:
        return 0
    w, h = a.size
    x0, y0, x1, y1 = box(args[2:6], w, h)
    if x1 <= x0 or y1 <= y0:
        return 0
    bandas = ImageChops.difference(a.crop((x0, y0, x1, y1)), b.crop((x0, y0, x1, y1))).split()
    distintos = bandas[0]
    for banda in bandas[1:]:
        distintos = ImageChops.lighter(distintos, banda)
    distintos = distintos.point(lambda v: 255 if v > over else 0)
    if fuera:
        f0, g0, f1, g1 = box(fuera, w, h)
        if f1 > f0 and g1 > g0:
            distintos.paste(0, (f0 - x0, g0 - y0, f1 - x0, g1 - y0))
    return distintos.histogram()[255]


def count(args):
    within = int(option(args, "--within", 1, 0))
    caja = option(args, "--box", 4, None)
    im = image(args[0])
    vistos = colours(im.crop(box(caja, im.width, im.height)))
    buscados = [tuple(int(v) for v in c.split(",")) for c in args[1:]]
    return " ".join(str(sum(n for n, c in vistos if all(abs(c[k] - col[k]) <= within for k in range(3))))
                    for col in buscados)


def tally(args):
    crop = option(args, "--crop", 1, None)
    pruebas = [eval("lambda r, g, b: " + e) for e in args[1:]]
    n = [0] * len(pruebas)
    for k, (r, g, b) in colours(image(args[0], crop)):
        for i, prueba in enumerate(pruebas):
            if prueba(r, g, b):
                n[i] += k
                break
    return " ".join(str(v) for v in n)


def negro(w, p, x, y):
    i = (y * w + x) * 3
    return p[i] < 60 and p[i + 1] < 60 and p[i + 2] < 60


def dark(a):
    return np.all(a < 60, axis=2)


def dark_nearest(args):
    a = pixels(args[0])[200:560, 300:700]
    ys, xs = np.nonzero(dark(a))
    if not ys.size:
        return "0 0"
    # nonzero runs row by row, as the search did: the first of equals wins.
    i = int(np.argmin(np.abs(xs + 300 - 500) + np.abs(ys + 200 - 380)))
    return "%d %d" % (xs[i] + 300, ys[i] + 200)


def dark_near(args):
    w, _, p = read(args[0])
    x, y = int(args[1]), int(args[2])
    return 1 if any(negro(w, p, x + i, y + j) for i in range(-2, 3) for j in range(-2, 3)) else 0


def longest_run(m):
    """The longest run of True along the rows of a boolean array."""
    if not m.size:
        return 0
    bordes = np.diff(np.pad(m.astype(np.int8), ((0, 0), (1, 1))), axis=1)
    inicios, finales = np.nonzero(bordes == 1), np.nonzero(bordes == -1)
    return int((finales[1] - inicios[1]).max()) if inicios[1].size else 0


def line_counts(a, linea, minimo):
    """The columns and the rows of the box holding at least minimo pixels of
    the line colour."""
    en_linea = is_colour(a, linea)
    return en_linea, np.nonzero(en_linea.sum(axis=0) >= minimo)[0], np.nonzero(en_linea.sum(axis=1) >= minimo)[0]


def on_lines(args):
    caja = option(args, "--box", 4, None)
    within = int(option(args, "--within", 1, 2))
    minimo = int(option(args, "--min", 1, 100))
    a = pixels(args[0])
    color, linea = (tuple(int(v) for v in c.split(",")) for c in args[1:3])
    x0, y0, x1, y1 = box(caja, a.shape[1], a.shape[0])
    a = a[y0:y1, x0:x1]
    en_linea, xs, ys = line_counts(a, linea, minimo)
    puntos = is_colour(a, color) & ~en_linea
    cerca_x = np.zeros(a.shape[1], dtype=bool)
    for x in xs:
        cerca_x[max(x - within, 0):x + within + 1] = True
    cerca_y = np.zeros(a.shape[0], dtype=bool)
    for y in ys:
        cerca_y[max(y - within, 0):y + within + 1] = True
    fuera = puntos & ~cerca_x[None, :] & ~cerca_y[:, None]
    n_fuera = int(fuera.sum())
    run = max(longest_run(fuera), longest_run(fuera.T))
    return "%d %d %d" % (int(puntos.sum()) - n_fuera, n_fuera, run)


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
    a = pixels(args[0])
    linea = tuple(int(v) for v in args[1].split(","))
    x0, y0, x1, y1 = box(caja, a.shape[1], a.shape[0])
    _, xs, ys = line_counts(a[y0:y1, x0:x1], linea, minimo)
    xs = middles(int(x) + x0 for x in xs)
    ys = middles(int(y) + y0 for y in ys)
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


def shading(args):
    crop = option(args, "--crop", 1, None)
    suelo_e = option(args, "--ground", 1, "True")
    k = int(option(args, "--cell", 1, "1"))
    a = pixels(args[0], crop)
    prueba = eval("lambda r, g, b: " + suelo_e)
    claves = (a[..., 0].astype(np.uint32) << 16) | (a[..., 1].astype(np.uint32) << 8) | a[..., 2]
    distintos, cual = np.unique(claves, return_inverse=True)
    # The ground's expression once for each colour, not for each pixel.
    suelo = np.array([bool(prueba(int(c) >> 16, (int(c) >> 8) & 255, int(c) & 255)) for c in distintos],
                     dtype=bool)[cual.reshape(a.shape[:2])]
    luz = a[..., 0] * 0.299 + a[..., 1] * 0.587 + a[..., 2] * 0.114
    if k > 1:
        h, w = (a.shape[0] // k) * k, (a.shape[1] // k) * k
        cuadros = lambda m: m[:h, :w].reshape(h // k, k, w // k, k).sum(axis=(1, 3))
        n_suelo = cuadros(suelo.astype(np.int64))
        suma = cuadros(np.where(suelo, luz, 0.0))
        suelo = n_suelo * 10 >= k * k * 9
        luz = np.divide(suma, n_suelo, out=np.zeros_like(suma), where=suelo)
    n, total = 0, 0.0
    for fila, si in zip(luz, suelo):
        v = fila[si]
        if v.size < 2:
            continue
        n += v.size
        total += float(((v - v.mean()) ** 2).sum())
    return "%d %.1f" % (n, (total / n) ** 0.5 if n else 0.0)


def red_blue_green(args):
    a = pixels(args[0])
    cuenta, suma_x = {}, {}
    for k, c in (("r", (255, 0, 0)), ("b", (0, 0, 255)), ("g", (0, 255, 0))):
        xs = np.nonzero(is_colour(a, c))[1]
        cuenta[k], suma_x[k] = int(xs.size), int(xs.sum())
    media = {k: suma_x[k] / cuenta[k] if cuenta[k] else -1 for k in cuenta}
    ok = all(n > 2000 for n in cuenta.values()) and media["r"] < media["b"] < media["g"]
    return "%s %s %s" % ("ok" if ok else "bad", cuenta, media)


def graph_axis(w, h, d):
    """(x, top, bottom) of the graph's left axis in a picture (see the
    command graph-axis), or None."""
    n = numpy().all(np.frombuffer(d, dtype=np.uint8).reshape(h, w, 3) == 0, axis=2)
    ancho = min(w // 3, w - 3)
    if ancho <= 0:
        return None
    si = n[h // 2:h - 1, :ancho] & ~n[h // 2:h - 1, 3:ancho + 3]
    for x in range(ancho):
        columna = si[:, x]
        if columna.sum() < 80:
            continue
        bordes = np.diff(np.concatenate(([0], columna.astype(np.int8), [0])))
        inicios, finales = np.nonzero(bordes == 1)[0], np.nonzero(bordes == -1)[0]
        largos = finales - inicios
        i = int(np.argmax(largos))
        if largos[i] >= 80:
            return x, int(inicios[i]) + h // 2, int(finales[i]) + h // 2 - 1
    return None


def red_mobile(args):
    a = pixels(args[0])
    h, w = a.shape[:2]
    zona = a[90:min(h - 40, 620), 40:w - 20].astype(np.int16)
    ys, xs = np.nonzero((np.abs(zona[..., 0] - 220) <= 12) & (zona[..., 1] <= 25) & (zona[..., 2] <= 25))
    if xs.size >= 60 and xs.max() - xs.min() <= 40 and ys.max() - ys.min() <= 40:
        return "%d %d" % ((xs.min() + xs.max()) // 2 + 40, (ys.min() + ys.max()) // 2 + 90)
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


def shot(args):
    """The whole screen of DISPLAY into a PNG file: in the checking process, and
    compressed lightly, where ImageMagick's import costs three times as much."""
    from PIL import ImageGrab
    ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB").save(args[0], compress_level=1)


if __name__ == "__main__":
    preguntas = {"differ": differ, "count": count, "dark-nearest": dark_nearest, "dark-near": dark_near,
                 "tally": tally, "on-lines": on_lines, "lines": lines, "dark-around": dark_around,
                 "red-blue-green": red_blue_green, "shading": shading, "red-mobile": red_mobile,
                 "graph-axis": lambda a: "%d %d %d" % (graph_axis(*read(a[0])) or (0, 0, 0)), "shot": shot}
    if len(sys.argv) < 3 or sys.argv[1] not in preguntas:
        sys.exit(__doc__)
    respuesta = preguntas[sys.argv[1]](sys.argv[2:])
    if respuesta is not None:
        print(respuesta)
