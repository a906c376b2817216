#!/usr/bin/env python3
"""Writes the pictures of the photo and video wizards into
data/symbols/internal: wiza.bmp (150x290, the wizards' left band: a sky
gradient, a track winding over green hills with three photo pins, and a
camera) and target.bmp (32x32, the mark of the video wizard's drag target:
red rings and a cross on magenta, the transparent colour). Run from the
repository root."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_symbols import MAGENTA, write_bmp  # noqa: E402

W, H = 150, 290


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def wizard():
    img = [[(0, 0, 0)] * W for _ in range(H)]
    top, bottom = (24, 72, 140), (150, 200, 235)
    for y in range(H):
        for x in range(W):
            img[y][x] = mix(top, bottom, y / (H - 1))
    # Hills: two bands of green below sine-shaped horizons.
    for y in range(H):
        for x in range(W):
            h1 = 190 + 12 * math.sin(x / 22.0)
            h2 = 225 + 9 * math.sin(x / 15.0 + 1.3)
            if y > h2:
                img[y][x] = mix((60, 130, 50), (30, 80, 30), (y - h2) / (H - h2 + 1))
            elif y > h1:
                img[y][x] = mix((100, 170, 80), (70, 140, 60), (y - h1) / (h2 - h1 + 1))

    # The track: a red line winding down the hills.
    def track(t):
        return 15 + t * 120, 280 - t * 95 + 10 * math.sin(t * 9)
    prev = track(0)
    for i in range(1, 400):
        cur = track(i / 399)
        for k in range(6):
            px = prev[0] + (cur[0] - prev[0]) * k / 5
            py = prev[1] + (cur[1] - prev[1]) * k / 5
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    xx, yy = int(px) + dx, int(py) + dy
                    if 0 <= xx < W and 0 <= yy < H:
                        img[yy][xx] = (210, 30, 30)
        prev = cur
    # Pins at three photos along the track.
    for t in (0.2, 0.55, 0.85):
        cx, cy = track(t)
        for y in range(int(cy) - 16, int(cy) + 1):
            for x in range(int(cx) - 6, int(cx) + 7):
                if not (0 <= x < W and 0 <= y < H):
                    continue
                d = math.hypot(x - cx, y - (cy - 12))
                if d <= 5.5 or (y > cy - 12 and abs(x - cx) <= (cy - y) * 0.45):
                    img[y][x] = (255, 255, 255) if d <= 2 else (240, 190, 0)
    # A camera: dark body, lens and flash.
    bx, by, bw, bh = 35, 55, 80, 52
    for y in range(by - 8, by + bh):
        for x in range(bx, bx + bw):
            body = y >= by or (bx + 10 <= x < bx + 30)
            if body:
                img[y][x] = (45, 45, 50)
    cx, cy = bx + bw / 2, by + bh / 2
    for y in range(by, by + bh):
        for x in range(bx, bx + bw):
            d = math.hypot(x - cx, y - cy)
            if d <= 20:
                img[y][x] = (20, 20, 25) if d > 16 else mix((120, 160, 220), (30, 60, 120), d / 16)
            if d <= 5:
                img[y][x] = (230, 240, 255)
    for y in range(by + 5, by + 11):
        for x in range(bx + bw - 16, bx + bw - 6):
            img[y][x] = (250, 250, 210)
    return img


def target():
    n = 32
    img = [[MAGENTA] * n for _ in range(n)]
    c = (n - 1) / 2.0
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - c, y - c)
            if abs(d - 14) < 1.2 or abs(d - 8) < 1.2 or d < 2.2:
                img[y][x] = (220, 0, 0)
            elif (abs(x - c) < 0.8 or abs(y - c) < 0.8) and d < 15.5:
                img[y][x] = (0, 0, 0)
    return img


def main():
    out = os.path.join("data", "symbols", "internal")
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "wiza.bmp"), wizard())
    write_bmp(os.path.join(out, "target.bmp"), target())


if __name__ == "__main__":
    main()
