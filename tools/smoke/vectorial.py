#!/usr/bin/env python3
"""Writes the vector-map start-up check's files: an OpenAir airspace file
(a class C box with a low floor, on the red low-airspace layer) and a
shapefile of a road grid with its DBF table, both over the same area."""
import struct
import sys


def openair(path):
    with open(path, "w") as f:
        f.write("* smoke airspace\n"
                "AC C\nAN SMOKE CTA\nAL 500ft\nAH FL65\n"
                "DP 47:02:00 N 008:02:00 E\nDP 47:08:00 N 008:02:00 E\n"
                "DP 47:08:00 N 008:08:00 E\nDP 47:02:00 N 008:08:00 E\n"
                "DP 47:02:00 N 008:02:00 E\n"
                "AC D\nAN CIRCLE\nAL FL100\nAH FL195\nV X=47:05:00 N 008:05:00 E\nDC 1\n")


def shapefile(base):
    # A grid of six roads across the box (0.0 to 0.1 degrees).
    roads = []
    for i in range(3):
        y = 47.0 + 0.025 * (i + 1)
        roads.append(("H%d" % i, [(8.0, y), (8.1, y)]))
        x = 8.0 + 0.025 * (i + 1)
        roads.append(("V%d" % i, [(x, 47.0), (x, 47.1)]))
    recs = b""
    index = b""
    offset = 50
    for n, (_, pts) in enumerate(roads):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        content = struct.pack("<i4d2i", 3, min(xs), min(ys), max(xs), max(ys), 1, len(pts))
        content += struct.pack("<i", 0)
        for p in pts:
            content += struct.pack("<2d", *p)
        recs += struct.pack(">2i", n + 1, len(content) // 2) + content
        index += struct.pack(">2i", offset, len(content) // 2)
        offset += 4 + len(content) // 2

    def header(length_words):
        return (struct.pack(">7i", 9994, 0, 0, 0, 0, 0, length_words)
                + struct.pack("<2i8d", 1000, 3, 8.0, 47.0, 8.1, 47.1, 0, 0, 0, 0))

    with open(base + ".shp", "wb") as f:
        f.write(header(50 + len(recs) // 2) + recs)
    with open(base + ".shx", "wb") as f:
        f.write(header(50 + len(index) // 2) + index)
    # DBF: one character column NAME.
    width = 10
    rec_len = 1 + width
    hdr = struct.pack("<4BIHH20x", 3, 126, 1, 1, len(roads), 32 + 32 + 1, rec_len)
    field = b"NAME".ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([width, 0]) + b"\0" * 14
    rows = b"".join(b" " + name.encode().ljust(width) for name, _ in roads)
    with open(base + ".dbf", "wb") as f:
        f.write(hdr + field + b"\r" + rows + b"\x1a")


if __name__ == "__main__":
    openair(sys.argv[1])
    shapefile(sys.argv[2])
