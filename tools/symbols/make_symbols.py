#!/usr/bin/env python3
"""Writes the program's internal symbol pictures into data/symbols/internal:
the compass roses brujula.bmp (64x64) and brujula128.bmp (128x128) and the
shortcut overlay shortcut.bmp (16x16), the marks of a track's start, stops,
end and move-off (start.bmp, stop.bmp, end.bmp, marcha.bmp, 16x16), the
thermal's list picture thermal.bmp (16x16), the moving-map instrument pictures
satelites.bmp (sky plot background) and boat_wind.bmp (boat wind rose), the
moving map's marks error.bmp and colision.bmp, into data/symbols/movingmap the
default mobile icons A1_red.bmp and arrow.bmp (32x32, pointing north), and the
turn arrows left.bmp and right.bmp of the program folder (data/). Magenta is the
transparent colour (the top-right pixel of the symbols, the top-left pixel of
the turn arrows); north is up. Run from the repository root."""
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


def track_mark(kind):
    """16x16 marks of a track's start (green flag), stop (red disc), end
    (chequered flag) and move-off (green arrow)."""
    green, red = (0, 160, 0), (210, 0, 0)
    img = [[MAGENTA] * 16 for _ in range(16)]
    if kind == "stop":
        for y in range(16):
            for x in range(16):
                r = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
                if r < 7.5:
                    img[y][x] = BLACK if r > 6.3 else red
        for x in range(4, 12):
            img[7][x] = img[8][x] = WHITE
        return img
    if kind == "marcha":
        for y in range(16):
            for x in range(16):
                if inside(x + 0.5, y + 0.5, (15, 8), (7, 1), (7, 15)) or (1 <= x < 8 and 5 <= y < 11):
                    img[y][x] = green
        return img
    for y in range(1, 16):
        img[y][2] = BLACK  # the pole
    for y in range(1, 9):
        for x in range(3, 15):
            if kind == "start":
                img[y][x] = green
            else:
                img[y][x] = BLACK if ((x - 3) // 3 + (y - 1) // 2) % 2 else WHITE
    return img


def thermal():
    """A rising spiral: three red turns narrowing upwards over a grey base."""
    img = [[MAGENTA] * 16 for _ in range(16)]
    for x in range(3, 13):
        img[15][x] = GREY
    for t in range(0, 360 * 3, 4):
        a = math.radians(t)
        r = 6.0 - t / 360.0 * 1.5
        x = int(round(8 + r * math.cos(a)))
        y = int(round(13 - t / 360.0 * 4.2 + 1.6 * math.sin(a)))
        if 0 <= x < 16 and 0 <= y < 16:
            img[y][x] = RED
    for y in range(0, 3):  # the arrow at the top
        for x in range(8 - y, 9 + y):
            img[y][x] = BLACK
    return img


def sky(n):
    """A pale sky disc fading to the horizon, on white."""
    c = n / 2.0
    img = [[WHITE] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            r = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            if r <= 1.0:
                t = r * r
                img[y][x] = (int(200 + 40 * t), int(225 + 20 * t), 255)
    return img


def boat_wind(n):
    """A boat seen from above, bow up, inside a ring of 30-degree ticks."""
    c = n / 2.0
    img = [[WHITE] * n for _ in range(n)]
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(px, py)
            if abs(r - 0.46 * n) < 1.0:
                img[y][x] = GREY
            # Hull: a pointed bow and a square stern.
            hy = py / (0.3 * n)
            if -1.0 <= hy <= 0.8:
                half = 0.11 * n * (1.0 if hy > -0.2 else max(0.0, (hy + 1.0) / 0.8))
                if abs(px) <= half:
                    img[y][x] = (150, 110, 60) if abs(px) > half - 1.5 or hy > 0.77 else (235, 215, 170)
    for k in range(12):
        a = k * math.pi / 6
        for t in range(int(0.40 * n), int(0.46 * n)):
            x, y = int(c + t * math.sin(a)), int(c - t * math.cos(a))
            if 0 <= x < n and 0 <= y < n:
                img[y][x] = BLACK
    return img


def turn_arrow(n, left):
    """A thick three-quarter circle ending in an arrow head, on magenta:
    counter-clockwise for left.bmp, clockwise for right.bmp."""
    img = [[MAGENTA] * n for _ in range(n)]
    c = n / 2.0
    r_in, r_out = 0.25 * n, 0.38 * n
    for y in range(n):
        for x in range(n):
            px, py = x + 0.5 - c, c - (y + 0.5)
            r = math.hypot(px, py)
            a = math.degrees(math.atan2(py, px)) % 360
            if r_in <= r <= r_out and 0 <= a <= 270:
                img[y][x] = (0, 0, 200)
    # Head at the arrow's end (angle 270, pointing along the turn).
    head = ((c - 0.18 * n, c + 0.2 * n), (c + 0.18 * n, c + 0.3 * n), (c + 0.02 * n, n - 1.0))
    for y in range(n):
        for x in range(n):
            if inside(x + 0.5, y + 0.5, *head):
                img[y][x] = (0, 0, 200)
    if not left:
        img = [row[::-1] for row in img]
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
    for kind in ("start", "stop", "end", "marcha"):
        write_bmp(os.path.join(out, kind + ".bmp"), track_mark(kind))
    write_bmp(os.path.join(out, "thermal.bmp"), thermal())
    write_bmp(os.path.join(out, "satelites.bmp"), sky(128))
    write_bmp(os.path.join(out, "boat_wind.bmp"), boat_wind(128))
    write_bmp(os.path.join("data", "left.bmp"), turn_arrow(32, True))
    write_bmp(os.path.join("data", "right.bmp"), turn_arrow(32, False))
    write_bmp(os.path.join(out, "error.bmp"), error_mark())
    write_bmp(os.path.join(out, "colision.bmp"), collision())
    movil = os.path.join("data", "symbols", "movingmap")
    os.makedirs(movil, exist_ok=True)
    write_bmp(os.path.join(movil, "A1_red.bmp"), mobile(RED))
    write_bmp(os.path.join(movil, "arrow.bmp"), mobile((40, 90, 220)))


if __name__ == "__main__":
    main()
