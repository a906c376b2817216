#!/usr/bin/env python3
"""Writes the pictures of the open dialog's preview into
data/symbols/internal: relojtierra.bmp (32x32, shown while a preview is being
drawn: a globe with a clock face over it) and the four 20x20 buttons of the
preview bar: preview_on.bmp (an eye: preview on or off), preview_2d.bmp (a
map sheet with a track), preview_graph.bmp (a profile graph) and
preview_props.bmp (an "i" in a blue disc). Magenta is the transparent colour.
Run from the repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_symbols import MAGENTA, write_bmp  # noqa: E402


def blank(w, h):
    return [[MAGENTA] * w for _ in range(h)]


def put(img, x, y, c):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def line(img, x0, y0, x1, y1, c, width=1):
    n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    r = (width - 1) / 2.0
    for i in range(n + 1):
        t = i / n
        px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dx in range(-int(math.ceil(r)), int(math.ceil(r)) + 1):
            for dy in range(-int(math.ceil(r)), int(math.ceil(r)) + 1):
                if dx * dx + dy * dy <= r * r + 0.25:
                    put(img, int(round(px + dx)), int(round(py + dy)), c)


def disc(img, cx, cy, r, c):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = c


def reloj_tierra():
    img = blank(32, 32)
    # The globe: ocean, two land masses, a dark rim.
    disc(img, 16, 16, 15, (30, 30, 90))
    disc(img, 16, 16, 14, (60, 120, 200))
    for y in range(32):
        for x in range(32):
            if img[y][x] != (60, 120, 200):
                continue
            land = math.sin(x / 4.0) + math.cos(y / 5.0 + 0.7)
            if land > 0.9:
                img[y][x] = (70, 150, 60)
    # The clock face over it, hands at ten past two.
    disc(img, 16, 16, 8, (40, 40, 40))
    disc(img, 16, 16, 7, (250, 250, 240))
    for k in range(12):
        a = k * math.pi / 6
        put(img, int(round(16 + 6 * math.sin(a))), int(round(16 - 6 * math.cos(a))), (40, 40, 40))
    line(img, 16, 16, 16 + 4 * math.sin(math.pi * 2 / 6), 16 - 4 * math.cos(math.pi * 2 / 6), (0, 0, 0), 2)
    line(img, 16, 16, 16 + 6 * math.sin(math.pi * 2 / 12 * 2), 16 - 6 * math.cos(math.pi * 2 / 12 * 2), (200, 0, 0))
    return img


def eye():
    img = blank(20, 20)
    for x in range(2, 18):
        h = 6 * math.sin(math.pi * (x - 2) / 15)
        for y in range(int(round(10 - h)), int(round(10 + h)) + 1):
            put(img, x, y, (255, 255, 255))
        put(img, x, int(round(10 - h)), (0, 0, 0))
        put(img, x, int(round(10 + h)), (0, 0, 0))
    disc(img, 10, 10, 4, (40, 110, 190))
    disc(img, 10, 10, 2, (0, 0, 0))
    return img


def map_2d():
    img = blank(20, 20)
    for y in range(3, 17):
        for x in range(2, 18):
            img[y][x] = (235, 225, 180)
    for x in range(2, 18):
        put(img, x, 3, (90, 90, 90))
        put(img, x, 16, (90, 90, 90))
    for y in range(3, 17):
        put(img, 2, y, (90, 90, 90))
        put(img, 17, y, (90, 90, 90))
    # A river and a track.
    line(img, 3, 12, 16, 6, (80, 140, 220))
    pts = [(4, 14), (7, 9), (10, 11), (13, 6), (15, 8)]
    for a, b in zip(pts, pts[1:]):
        line(img, a[0], a[1], b[0], b[1], (210, 20, 20))
    return img


def graph():
    img = blank(20, 20)
    for y in range(3, 18):
        for x in range(3, 18):
            img[y][x] = (255, 255, 255)
    line(img, 3, 2, 3, 17, (0, 0, 0))
    line(img, 3, 17, 18, 17, (0, 0, 0))
    prev = None
    for x in range(4, 18):
        y = 12 - 5 * math.sin((x - 4) / 3.0) + (x - 4) * 0.1
        cur = (x, y)
        if prev:
            line(img, prev[0], prev[1], cur[0], cur[1], (0, 130, 0))
        for yy in range(int(round(y)) + 1, 17):
            if img[yy][x] == (255, 255, 255):
                img[yy][x] = (190, 230, 190)
        prev = cur
    return img


def info():
    img = blank(20, 20)
    disc(img, 10, 10, 9, (20, 60, 140))
    disc(img, 10, 10, 8, (50, 110, 210))
    disc(img, 10, 5.5, 1.5, (255, 255, 255))
    line(img, 10, 9, 10, 15, (255, 255, 255), 3)
    return img


def main():
    out = os.path.join("data", "symbols", "internal")
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "relojtierra.bmp"), reloj_tierra())
    write_bmp(os.path.join(out, "preview_on.bmp"), eye())
    write_bmp(os.path.join(out, "preview_2d.bmp"), map_2d())
    write_bmp(os.path.join(out, "preview_graph.bmp"), graph())
    write_bmp(os.path.join(out, "preview_props.bmp"), info())


if __name__ == "__main__":
    main()
