#!/usr/bin/env python3
"""Writes the default command files of data/buttons_Terra/ from comandas.txt.

A command file: int32 format version (6), int32 program version (640), then
the item list: int32 count and per item int32 id, int32 key, text parameter,
bool has-submenu, text name, the submenu's item list when it has one, bool
default, int32 novelty version, text icon. A text is an int16 length, the
bytes and a zero byte; a bool one byte; everything little-endian.
A new-item file (.sxn) is written the same way with the program version as
every item's novelty version: a user's own set written by an older version
gets those items appended when the program loads it.
Run it after editing the table; test_app checks that the files agree.
"""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
VERSION_FORMATO = 6
VERSION_PROGRAMA = 640


def texto(s):
    b = s.encode('utf-8')
    return struct.pack('<h', len(b)) + b + b'\0'


def lista(items, novedad=0):
    out = struct.pack('<i', len(items))
    for it in items:
        out += struct.pack('<ii', it['id'], it['tecla']) + texto(it['parametro'])
        out += bytes([1 if it['submenu'] is not None else 0]) + texto(it['nombre'])
        if it['submenu'] is not None:
            out += lista(it['submenu'], novedad)
        out += bytes([0]) + struct.pack('<i', novedad) + texto('')
    return out


def lee_tabla():
    cjtos = {}
    actual = None
    with open(os.path.join(here, 'comandas.txt'), encoding='utf-8') as f:
        for n, linea in enumerate(f, 1):
            linea = linea.rstrip('\n')
            if not linea.strip() or linea.startswith('#'):
                continue
            if linea.startswith('['):
                actual = cjtos.setdefault(linea[1:linea.index(']')], [])
                continue
            c = linea.split('|')
            if len(c) != 5 or actual is None:
                sys.exit(f'comandas.txt:{n}: five fields after a [file] line expected')
            nivel = int(c[0])
            item = {'id': int(c[1]), 'tecla': int(c[2], 16), 'nombre': c[3], 'parametro': c[4],
                    'submenu': [] if int(c[1]) == -1 else None}
            destino = actual
            for _ in range(nivel):
                if not destino or destino[-1]['submenu'] is None:
                    sys.exit(f'comandas.txt:{n}: no submenu to hold this item')
                destino = destino[-1]['submenu']
            destino.append(item)
    return cjtos


def main():
    carpeta = os.path.join(root, 'data', 'buttons_Terra')
    os.makedirs(carpeta, exist_ok=True)
    for nombre, items in lee_tabla().items():
        novedad = VERSION_PROGRAMA if nombre.endswith('.sxn') else 0
        datos = struct.pack('<ii', VERSION_FORMATO, VERSION_PROGRAMA) + lista(items, novedad)
        with open(os.path.join(carpeta, nombre), 'wb') as f:
            f.write(datos)
        print(nombre, len(datos), 'bytes')


if __name__ == '__main__':
    main()
