#!/usr/bin/env python3
"""Checks tools/check_docs.py's readings on sentences whose verdict is known:
the ids only the main window's executor table holds, menu paths the English
program shows and some it does not, and a quoted Spanish caption.

    tools/check_docs_test.py [root]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_docs  # noqa: E402

root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
fallos = []

# Ids that only the executor's table (its ranges included) holds.
comandas = check_docs.comandas_conocidas(root)
solo_ejecutor = [153, 154, 155, 156, 264] + list(range(510, 520)) + [552]
faltan = [i for i in solo_ejecutor if i not in comandas]
if faltan:
    fallos.append(f'ids of the executor table read as unknown: {faltan}')
if 9999 in comandas:
    fallos.append('id 9999 read as a command')

# Captions as the English program shows them on its menus.
barra = check_docs.menu_principal(root)
casos = [
    ('Open a track: File > Open track... (Ctrl+O) takes GPX.', 0),
    ('The options: File > Options... opens the options dialog; Help > Options page... opens it.', 0),
    ('Maps > Open an image as a map... opens a picture through the wizard.', 0),
    ('GPS > GPS link settings... chooses the port; GPS > Moving map starts live mode.', 0),
    ('The 3D view: View > 3D view (F11) shows the maps; 3D > Open DEM... elevation models.', 0),
    ('View > Data tree docks the loaded documents.', 0),
    ('File > Recent files reopens them.', 1),
    ('Maps > Import map... opens a picture as a map.', 1),
    ('Tracks > Graphs > Altitude shows the altitude.', 1),
    ('Help > Contents opens the help.', 1),
    ('A value x > 3 is no menu path, nor is File>Open.', 0),
]
for texto, errores in casos:
    hallados = check_docs.revisa_menus(texto, barra)
    if len(hallados) != errores:
        fallos.append(f'{texto!r}: {len(hallados)} wrong paths found, {errores} expected: {hallados}')

espanol = check_docs.textos_idioma(root)[2]
for texto, errores in (('add "Simular un ploteo" to a menu', 1), ('add "Simulate a track" to a menu', 0),
                       ('the "GPS" menu', 0)):
    hallados = check_docs.citas_en_espanol(texto, espanol)
    if len(hallados) != errores:
        fallos.append(f'{texto!r}: {len(hallados)} Spanish quotes found, {errores} expected')

for f in fallos:
    print('check_docs_test: FAIL:', f)
if not fallos:
    print('check_docs_test: all checks passed')
sys.exit(1 if fallos else 0)
