#!/usr/bin/env python3
"""Writes the manoeuvre pictures of on-road routes into data/symbols/navigation
(32x32, 24-bit BMP, magenta transparent in the top-right pixel): an arrow that
comes up from the bottom and turns by the manoeuvre's angle, roundabouts with
the exit number, motorway entry and exits in blue, the start flag and the
on-road / off-road marks. Run from the repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_symbols import write_bmp  # noqa: E402

N = 32
MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREEN = (0, 150, 0)
BLUE = (0, 70, 200)
GREY = (150, 150, 150)
RED = (220, 0, 0)
OUT = os.path.join("data", "symbols", "navigation")


def blank():
    return [[MAGENTA] * N for _ in range(N)]


def dist_seg(px, py, a, b):
    ax, ay = a
    bx, by = b
    ux, uy = bx - ax, by - ay
    l2 = ux * ux + uy * uy
    t = 0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * ux + (py - ay) * uy) / l2))
    x, y = ax + t * ux, ay + t * uy
    return math.hypot(px - x, py - y)


def line(img, pts, width, colour):
    for y in range(N):
        for x in range(N):
            px, py = x + 0.5, y + 0.5
            if any(dist_seg(px, py, pts[i], pts[i + 1]) <= width / 2 for i in range(len(pts) - 1)):
                img[y][x] = colour


def triangle(img, a, b, c, colour):
    def lado(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    for y in range(N):
        for x in range(N):
            p = (x + 0.5, y + 0.5)
            d1, d2, d3 = lado(a, b, p), lado(b, c, p), lado(c, a, p)
            if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                img[y][x] = colour


def disc(img, cx, cy, r, colour, inner=0.0):
    for y in range(N):
        for x in range(N):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if inner <= d <= r:
                img[y][x] = colour


def arrow(img, degrees, colour=BLACK, start=(16, 30), bend=(16, 17), length=11, width=4.0):
    """Up from the bottom to the bend, then `degrees` to the right (negative left)."""
    a = math.radians(degrees)
    dx, dy = math.sin(a), -math.cos(a)
    tip = (bend[0] + dx * length, bend[1] + dy * length)
    base = (bend[0] + dx * (length - 6), bend[1] + dy * (length - 6))
    line(img, [start, bend, base], width + 2, WHITE)
    line(img, [start, bend, base], width, colour)
    nx, ny = -dy, dx
    triangle(img, tip, (base[0] + nx * 6, base[1] + ny * 6), (base[0] - nx * 6, base[1] - ny * 6), colour)


# Five-pixel-high digits for the roundabout exits.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"], "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "111", "001", "111"], "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"], "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"], "8": ["111", "101", "111", "101", "111"],
    "?": ["111", "001", "011", "000", "010"],
}


def digit(img, d, x0, y0, colour, scale=2):
    for j, fila in enumerate(DIGITS[d]):
        for i, c in enumerate(fila):
            if c == "1":
                for yy in range(scale):
                    for xx in range(scale):
                        img[y0 + j * scale + yy][x0 + i * scale + xx] = colour


def roundabout(img, exit_no, colour=BLACK):
    disc(img, 16, 16, 9, colour, inner=6)
    line(img, [(16, 31), (16, 25)], 4, colour)
    # Exits counted anticlockwise from the entry (right-hand traffic).
    a = math.radians(-90 + 45 * exit_no) if exit_no else None
    if a is not None:
        ex, ey = 16 + 9 * math.cos(a), 16 - 9 * math.sin(a)
        tx, ty = 16 + 15 * math.cos(a), 16 - 15 * math.sin(a)
        line(img, [(ex, ey), (tx, ty)], 4, RED)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {}

    def new(name, draw):
        img = blank()
        draw(img)
        pictures[name] = img

    new("strait", lambda im: arrow(im, 0, bend=(16, 12), length=10))
    for name, deg in (("right_light", 40), ("right", 90), ("right_strong", 135),
                      ("left_light", -40), ("left", -90), ("left_strong", -135)):
        new(name, lambda im, d=deg: arrow(im, d))
    new("right_lane", lambda im: (line(im, [(8, 30), (8, 4)], 2, GREY), arrow(im, 25, start=(20, 30), bend=(20, 20))))
    new("left_lane", lambda im: (line(im, [(24, 30), (24, 4)], 2, GREY), arrow(im, -25, start=(12, 30), bend=(12, 20))))
    new("enter_hw", lambda im: (line(im, [(22, 31), (22, 1)], 6, BLUE), arrow(im, 30, start=(8, 30), bend=(8, 20), length=12)))
    new("right_hw_exit", lambda im: (line(im, [(12, 31), (12, 1)], 6, BLUE), arrow(im, 40, start=(12, 30), bend=(12, 18), colour=BLUE)))
    new("left_hw_exit", lambda im: (line(im, [(20, 31), (20, 1)], 6, BLUE), arrow(im, -40, start=(20, 30), bend=(20, 18), colour=BLUE)))

    def start(im):
        line(im, [(9, 30), (9, 3)], 3, BLACK)
        triangle(im, (10, 3), (27, 9), (10, 15), GREEN)
    new("start", start)

    def onroad(im, on):
        line(im, [(10, 31), (14, 1)], 3, GREY)
        line(im, [(22, 31), (18, 1)], 3, GREY)
        disc(im, 16, 16, 7, GREEN if on else RED)
        if not on:
            line(im, [(11, 11), (21, 21)], 3, WHITE)
    new("now_onroad", lambda im: onroad(im, True))
    new("now_offroad", lambda im: onroad(im, False))

    for i in range(1, 9):
        def rp(im, i=i):
            roundabout(im, i)
            digit(im, str(i), 13, 11, RED)
        new("Roundpoint%d" % i, rp)
    new("debug_rotonda_entra", lambda im: (roundabout(im, 0, GREY), arrow(im, 0, start=(16, 31), bend=(16, 24), length=6, width=3)))
    new("debug_rotonda_pasa", lambda im: roundabout(im, 0, GREY))
    new("debug_rotonda_Sale", lambda im: roundabout(im, 2, GREY))
    new("debug_null", lambda im: disc(im, 16, 16, 6, GREY))
    new("debug_porcalcular", lambda im: digit(im, "?", 10, 6, GREY, scale=4))

    for name, img in pictures.items():
        img[0][N - 1] = MAGENTA
        write_bmp(os.path.join(OUT, name + ".bmp"), img)


if __name__ == "__main__":
    main()
