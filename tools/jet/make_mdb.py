#!/usr/bin/env python3
"""Writes a small Jet 4 (Access 2000) database with one user table, from the
format's public description, so that tests can give the program the kind of
file other programs write.

    make_mdb.py OUT.mdb SPEC.json

SPEC: {"table": "Mapas",
       "columns": [["IdMapa", "long"], ["Nombre", "text"], ["Escala", "double"],
                   ["Proto", "bool"], ...],
       "rows": [[1, "name", 2.5, true, ...], ...]}   (null: a null value)

Pages of 4096 bytes: 0 the header, 1 the usage maps, 2 the catalogue table
(MSysObjects) and 3 its rows, 4 the user table's definition and 5.. its rows.
No indexes, no long values; texts are stored as plain UCS-2.
"""
import json
import struct
import sys

PAGE = 4096
TYPES = {"bool": (0x01, 1, True), "long": (0x04, 4, True), "double": (0x07, 8, True),
         "text": (0x0A, 510, False), "ole": (0x0B, 0, False)}


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def header_page():
    p = bytearray(PAGE)
    p[0:4] = b"\x00\x01\x00\x00"
    p[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", p, 0x14, 1)  # Jet 4
    # The next 128 bytes are masked with RC4 under a fixed key; plain: code
    # page 1252, no database key, no password, sort order General.
    plain = bytearray(128)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)
    struct.pack_into("<H", plain, 0x6E - 0x18, 1033)
    p[0x18:0x18 + 128] = rc4(struct.pack("<I", 0x6B39DAC7), bytes(plain))
    return p


class Column:
    def __init__(self, name, kind):
        self.name = name
        self.type, self.size, self.fixed = TYPES[kind]
        self.kind = kind


def layout(columns):
    fixed_off = 0
    var_num = 0
    for c in columns:
        if c.fixed:
            c.fixed_offset = fixed_off
            c.var_num = 0
            if c.kind != "bool":  # booleans live in the null mask
                fixed_off += c.size
        else:
            c.fixed_offset = 0
            c.var_num = var_num
            var_num += 1
    return fixed_off, var_num


def encode_value(c, v):
    if c.kind == "long":
        return struct.pack("<i", int(v))
    if c.kind == "double":
        return struct.pack("<d", float(v))
    if c.kind == "text":
        b = str(v).encode("utf-16-le")
        if len(b) > c.size:
            raise ValueError("text too long for column %s" % c.name)
        return b
    raise ValueError("no values for column %s" % c.name)


def encode_row(columns, fixed_len, n_var, values):
    n = len(columns)
    fixed = bytearray(fixed_len)
    mask = bytearray((n + 7) // 8)
    var_data = [b""] * n_var
    for i, (c, v) in enumerate(zip(columns, values)):
        if c.kind == "bool":
            if v:
                mask[i // 8] |= 1 << (i % 8)
            continue
        if v is None:
            continue
        mask[i // 8] |= 1 << (i % 8)
        data = encode_value(c, v)
        if c.fixed:
            fixed[c.fixed_offset:c.fixed_offset + len(data)] = data
        else:
            var_data[c.var_num] = data
    row = bytearray(struct.pack("<H", n)) + fixed
    offsets = []
    for d in var_data:
        offsets.append(len(row))
        row += d
    offsets.append(len(row))
    for o in reversed(offsets):
        row += struct.pack("<H", o)
    row += struct.pack("<H", n_var)
    row += mask
    return bytes(row)


def data_page(owner, rows):
    """A data page of the table whose definition is at page `owner`."""
    p = bytearray(PAGE)
    p[0] = 0x01
    p[1] = 0x01
    struct.pack_into("<I", p, 4, owner)
    struct.pack_into("<H", p, 0x0C, len(rows))
    end = PAGE
    for i, r in enumerate(rows):
        start = end - len(r)
        p[start:end] = r
        struct.pack_into("<H", p, 0x0E + 2 * i, start)
        end = start
    struct.pack_into("<H", p, 2, end - (0x0E + 2 * len(rows)))
    return p


def fits(rows, extra):
    return 0x0E + 2 * (len(rows) + 1) + sum(len(r) for r in rows) + len(extra) <= PAGE


def usage_map(first_page, pages):
    bitmap = bytearray(64)
    for pg in pages:
        i = pg - first_page
        bitmap[i // 8] |= 1 << (i % 8)
    return bytes([0]) + struct.pack("<I", first_page) + bytes(bitmap)


def tdef_page(columns, n_rows, usage_row, free_row, system):
    fixed_len, n_var = layout(columns)
    p = bytearray(PAGE)
    p[0] = 0x02
    p[1] = 0x01
    p[2:4] = b"VC"
    struct.pack_into("<I", p, 0x10, n_rows)
    p[0x28] = 0x53 if system else 0x4E
    struct.pack_into("<H", p, 0x29, len(columns))
    struct.pack_into("<H", p, 0x2B, n_var)
    struct.pack_into("<H", p, 0x2D, len(columns))
    struct.pack_into("<I", p, 0x2F, 0)
    struct.pack_into("<I", p, 0x33, 0)
    struct.pack_into("<I", p, 0x37, usage_row)
    struct.pack_into("<I", p, 0x3B, free_row)
    pos = 0x3F
    for i, c in enumerate(columns):
        e = bytearray(25)
        e[0] = c.type
        struct.pack_into("<H", e, 5, i)
        struct.pack_into("<H", e, 7, c.var_num)
        struct.pack_into("<H", e, 9, i)
        e[15] = (0x01 if c.fixed else 0) | 0x02
        struct.pack_into("<H", e, 21, c.fixed_offset)
        struct.pack_into("<H", e, 23, c.size)
        p[pos:pos + 25] = e
        pos += 25
    for c in columns:
        name = c.name.encode("utf-16-le")
        struct.pack_into("<H", p, pos, len(name))
        p[pos + 2:pos + 2 + len(name)] = name
        pos += 2 + len(name)
    if pos > PAGE:
        raise ValueError("too many columns for one page")
    struct.pack_into("<I", p, 8, pos - 8)
    return p


def write_mdb(path, table, column_specs, rows):
    user_cols = [Column(n, k) for n, k in column_specs]
    fixed_len, n_var = layout(user_cols)
    encoded = [encode_row(user_cols, fixed_len, n_var, r) for r in rows]
    # The user table's rows, packed into pages from page 5 on.
    user_pages = []
    cur = []
    for r in encoded:
        if not fits(cur, r):
            user_pages.append(cur)
            cur = []
        cur.append(r)
    if cur or not user_pages:
        user_pages.append(cur)
    first_user_page = 5
    if len(user_pages) > 64 * 8:
        raise ValueError("too many rows")

    sys_cols = [Column("Id", "long"), Column("ParentId", "long"), Column("Name", "text"),
                Column("Type", "long"), Column("Flags", "long"), Column("LvProp", "ole")]
    sfixed, svar = layout(sys_cols)
    sys_rows = [encode_row(sys_cols, sfixed, svar, [4, 0x0F000001, table, 1, 0, None])]

    # Page 1: the usage maps (row 0 and 1 of the catalogue, 2 and 3 of the table).
    maps = [usage_map(3, [3]), usage_map(3, []),
            usage_map(first_user_page, range(first_user_page, first_user_page + len(user_pages))),
            usage_map(first_user_page, [])]
    pages = [header_page(), data_page(0, maps),
             tdef_page(sys_cols, 1, (1 << 8) | 0, (1 << 8) | 1, True), data_page(2, sys_rows),
             tdef_page(user_cols, len(rows), (1 << 8) | 2, (1 << 8) | 3, False)]
    pages += [data_page(4, p) for p in user_pages]
    with open(path, "wb") as f:
        for p in pages:
            f.write(p)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], encoding="utf-8") as f:
        spec = json.load(f)
    write_mdb(sys.argv[1], spec["table"], spec["columns"], spec["rows"])


if __name__ == "__main__":
    main()
