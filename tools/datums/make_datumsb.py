#!/usr/bin/env python3
"""Writes data/datumsb.dat from tools/datums/datums.txt.

The file: int32 version (2), int32 count, then per datum: name, int32 code,
double 1/f, double a, double dx, dy, dz, alias text, short name; a text is a
uint16 length, the bytes and a zero byte; everything little-endian.
Run it after editing the table; test_geo checks that the two agree.
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))


def text(s):
    b = s.encode('utf-8')
    return struct.pack('<H', len(b)) + b + b'\0'


def main():
    rows = []
    with open(os.path.join(here, 'datums.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            fields = line.split('|')
            if len(fields) != 10:
                sys.exit('bad line: ' + line)
            rows.append(fields)
    out = struct.pack('<ii', 2, len(rows))
    for name, aliases, short, code, _ellipsoid, a, invf, dx, dy, dz in rows:
        out += text(name) + struct.pack('<i', int(code))
        out += struct.pack('<5d', float(invf), float(a), float(dx), float(dy), float(dz))
        out += text(aliases) + text(short)
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'data', 'datumsb.dat')
    with open(target, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main()
