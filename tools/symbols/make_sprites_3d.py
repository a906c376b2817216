#!/usr/bin/env python3
"""Writes the 3D view's sprite pictures into data/symbols/internal, 32-bit
PNG with alpha: the steering wheel volante.png (128x128), the target sight
target.png (64x64) and the product logo senderix.png (128x64). They are drawn
here from circles, lines and triangles, antialiased by 4x4 supersampling.
Run from the repository root; --check compares with the shipped files."""
import math
import struct
import sys
import zlib

OUT = "data/symbols/internal/"


def png(w, h, rgba):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(rgba[y][x])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def draw(w, h, shade):
    """shade(x, y) -> (r, g, b, a) or None at sub-pixel positions."""
    img = []
    for y in range(h):
        row = []
        for x in range(w):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    c = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    if c:
                        a = c[3]
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            a = acc[3] / 16
            if acc[3]:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)))
            else:
                row.append((0, 0, 0, 0))
        img.append(row)
    return img


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def volante(x, y):
    cx = cy = 64
    r = math.hypot(x - cx, y - cy)
    if 48 <= r <= 60:
        return (40, 40, 40, 255)
    if r <= 12:
        return (70, 70, 70, 255)
    for ang in (90, 210, 330):
        a = math.radians(ang)
        if r < 50 and seg_dist(x, y, cx, cy, cx + 50 * math.cos(a), cy + 50 * math.sin(a)) <= 5:
            return (55, 55, 55, 255)
    return None


def target(x, y):
    cx = cy = 32
    r = math.hypot(x - cx, y - cy)
    red = (230, 30, 30, 220)
    if 20 <= r <= 23:
        return red
    if (abs(x - cx) <= 1.5 and 6 <= abs(y - cy) <= 30) or (abs(y - cy) <= 1.5 and 6 <= abs(x - cx) <= 30):
        return red
    if r <= 2:
        return red
    return None


def inside(px, py, pts):
    s = []
    for i in range(3):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % 3]
        s.append((bx - ax) * (py - ay) - (by - ay) * (px - ax) >= 0)
    return all(s) or not any(s)


def logo(x, y):
    # A disc of sky with two mountains and a track climbing over them.
    cx, cy = 32, 32
    if math.hypot(x - cx, y - cy) > 30:
        return None
    if seg_dist(x, y, 8, 50, 30, 30) <= 1.8 or seg_dist(x, y, 30, 30, 56, 22) <= 1.8:
        return (220, 40, 30, 255)
    if inside(x, y, [(4, 56), (26, 18), (46, 56)]):
        return (70, 110, 60, 255)
    if inside(x, y, [(24, 56), (42, 26), (62, 56)]):
        return (100, 140, 80, 255)
    return (120, 170, 230, 255)


def logo_wide(x, y):
    if x < 64:
        return logo(x, y)
    # Three bars of the brand colour beside the disc.
    for i, top in enumerate((18, 30, 42)):
        if top <= y <= top + 6 and 72 <= x <= 120 - 12 * i:
            return (30, 60, 120, 255)
    return None


def main():
    files = {
        "volante.png": png(128, 128, draw(128, 128, volante)),
        "target.png": png(64, 64, draw(64, 64, target)),
        "senderix.png": png(128, 64, draw(128, 64, logo_wide)),
    }
    check = "--check" in sys.argv
    bad = 0
    for name, data in files.items():
        if check:
            try:
                same = open(OUT + name, "rb").read() == data
            except OSError:
                same = False
            if not same:
                print(f"{name} differs from its drawing")
                bad += 1
        else:
            with open(OUT + name, "wb") as f:
                f.write(data)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
