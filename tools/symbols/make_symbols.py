#!/usr/bin/env python3
"""Writes the program's internal symbol pictures into data/symbols/internal:
the compass roses brujula.bmp (64x64) and brujula128.bmp (128x128) and the
shortcut overlay shortcut.bmp (16x16), the moving map's marks error.bmp and
colision.bmp, and into data/symbols/movingmap the default mobile icons
A1_red.bmp and arrow.bmp (32x32, pointing north). Magenta is the transparent colour (the
top-right pixel); north is up. Run from the repository root."""
import math
import os
import struct

MAGENTA = (255, 0, 255)
RED = (220, 0, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (90, 90, 90)


def write_bmp(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        line = bytearray()
        for r, g, b in pixels[y]:
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def inside(px, py, a, b, c):
    def s(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = s((px, py), a, b), s((px, py), b, c), s((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def compass(n):
    k = n / 64.0
    c = n / 2.0
    img = [[MAGENTA] * n for _ in range(n)]
    north = ((c, 3 * k), (c - 7 * k, c), (c + 7 * k, c))
    south = ((c, n - 3 * k), (c - 7 * k, c), (c + 7 * k, c))
    east = ((n - 6 * k, c), (c, c - 4 * k), (c, c + 4 * k))
    west = ((6 * k, c), (c, c - 4 * k), (c, c + 4 * k))
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - c, py - c)
            if abs(r - 26 * k) < 1.2 * k:
                img[y][x] = GREY
            if inside(px, py, *east) or inside(px, py, *west):
                img[y][x] = GREY
            if inside(px, py, *south):
                img[y][x] = WHITE
            if inside(px, py, *north):
                img[y][x] = RED
    # Black outline around the south needle so that it shows on light maps.
    out = [row[:] for row in img]
    for y in range(n):
        for x in range(n):
            if img[y][x] == MAGENTA:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < n and 0 <= yy < n and img[yy][xx] == WHITE:
                        out[y][x] = BLACK
    return out


def shortcut():
    img = [[MAGENTA] * 16 for _ in range(16)]
    for y in range(7, 16):
        for x in range(0, 9):
            edge = x in (0, 8) or y in (7, 15)
            img[y][x] = BLACK if edge else WHITE
    for i in range(2, 7):  # arrow from the box's centre to the upper right
        img[13 - i][2 + i] = BLACK
        img[12 - i][2 + i] = BLACK
    for x, y in ((4, 9), (5, 9), (6, 9), (6, 10), (6, 11)):
        img[y][x] = BLACK
    return img


def mobile(fill):
    """An arrow head pointing up (north) with a black outline."""
    n = 32
    img = [[MAGENTA] * n for _ in range(n)]
    tip, left, right, notch = (16, 1), (4, 30), (28, 30), (16, 22)
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            if inside(px, py, tip, left, notch) or inside(px, py, tip, notch, right):
                img[y][x] = fill
    out = [row[:] for row in img]
    for y in range(n):
        for x in range(n):
            if img[y][x] != MAGENTA:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if not (0 <= xx < n and 0 <= yy < n) or img[yy][xx] == MAGENTA:
                        out[y][x] = BLACK
    return out


def error_mark():
    """A red X on a white disc: the mobile has no fix."""
    n = 20
    img = [[MAGENTA] * n for _ in range(n)]
    c = n / 2.0
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - c, py - c) <= c - 0.5:
                img[y][x] = WHITE
            if abs((px - c) - (py - c)) < 1.8 or abs((px - c) + (py - c)) < 1.8:
                if math.hypot(px - c, py - c) <= c - 3:
                    img[y][x] = RED
    return img


def collision():
    """A red and yellow warning star: where the glide path meets the ground."""
    n = 24
    img = [[MAGENTA] * n for _ in range(n)]
    c = n / 2.0
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            a = math.atan2(py - c, px - c)
            r = math.hypot(px - c, py - c)
            edge = 7 + 4 * abs(math.cos(4 * a))
            if r <= edge:
                img[y][x] = (255, 220, 0) if r <= edge - 3 else RED
    return img


def main():
    out = os.path.join("data", "symbols", "internal")
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "brujula.bmp"), compass(64))
    write_bmp(os.path.join(out, "brujula128.bmp"), compass(128))
    write_bmp(os.path.join(out, "shortcut.bmp"), shortcut())
    write_bmp(os.path.join(out, "error.bmp"), error_mark())
    write_bmp(os.path.join(out, "colision.bmp"), collision())
    movil = os.path.join("data", "symbols", "movingmap")
    os.makedirs(movil, exist_ok=True)
    write_bmp(os.path.join(movil, "A1_red.bmp"), mobile(RED))
    write_bmp(os.path.join(movil, "arrow.bmp"), mobile((40, 90, 220)))


if __name__ == "__main__":
    main()
