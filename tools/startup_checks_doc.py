#!/usr/bin/env python3
"""Writes docs/startup-checks.md from tests/CMakeLists.txt.

Each start-up check (a CTest entry named program_*) is described once, by the
comment lines right above the call that registers it; this page gathers them
with the script each check runs, so that the description is not kept twice.

    tools/startup_checks_doc.py [root]          rewrites docs/startup-checks.md
    tools/startup_checks_doc.py --check [root]  fails when the page is stale
"""
import os
import re
import sys

# The call that registers a check: add_test(NAME program_x ...) or any
# function taking the check's name first.
REGISTRO = re.compile(r'^\s*[A-Za-z_]\w*\(\s*(?:NAME\s+)?(program_\w+)\b')
SCRIPT = re.compile(r'(?:tools/smoke/)?\b([\w.]+\.sh)\b')
FILTRO = re.compile(r'\$<TARGET_FILE:(\w+)>\s+--gtest_filter=([\w.*]+)')

CABECERA = """# Start-up checks

<!-- Written by tools/startup_checks_doc.py from the comments above each check in
tests/CMakeLists.txt; edit those comments, then run the script. -->

The start-up checks (`program_*`) start the real program offscreen or on a virtual
screen (Xvfb), drive it with the port socket, keys and clicks (xdotool), and check it
through its files, its log and screenshots (the whole screen's taken and read with PIL in
tools/smoke/pixels.py, a window's own with ImageMagick's import). The scripts are in
tools/smoke/ (helpers in tools/smoke/lib.sh); each needs the path of the program and
builds nothing, and a check whose tools are missing (xvfb-run, ImageMagick, xdotool ...)
is skipped with exit 0.
`./test.sh` runs them with the other tests; when only start-up checks fail it runs them
once more, alone, and its status is theirs then. A check's virtual screen and program
end with it, also when CTest's time-out kills it (tools/xvfb_lib.sh), and `./test.sh`
fails naming any process its tests started that still runs after them
(tools/leftover_processes.sh).

"""


def checks(texto):
    """(name, what it runs, comment lines) of each check, in file order."""
    lineas = texto.split('\n')
    salida = []
    for i, linea in enumerate(lineas):
        m = REGISTRO.match(linea)
        if not m or m.group(1) in (c[0] for c in salida):
            continue
        comentario = []
        j = i - 1
        while j >= 0 and lineas[j].lstrip().startswith('#'):
            comentario.insert(0, lineas[j].strip().lstrip('#').strip())
            j -= 1
        # The call's text, up to its closing parenthesis.
        llamada, profundidad = '', 0
        for linea2 in lineas[i:]:
            llamada += linea2 + '\n'
            profundidad += linea2.count('(') - linea2.count(')')
            if profundidad <= 0:
                break
        s = SCRIPT.search(llamada)
        f = FILTRO.search(llamada)
        if f:
            corre = f'{f.group(1)} --gtest_filter={f.group(2)}'
        elif s:
            corre = 'tools/smoke/' + s.group(1)
        else:
            corre = ''
        salida.append((m.group(1), corre, comentario))
    return salida


def pagina(root):
    with open(os.path.join(root, 'tests', 'CMakeLists.txt'), encoding='utf-8') as fh:
        lista = checks(fh.read())
    partes = [CABECERA, f'{len(lista)} checks, in the order tests/CMakeLists.txt registers them.\n\n']
    for nombre, corre, comentario in lista:
        texto = ' '.join(comentario) if comentario else '(no description)'
        partes.append(f'- `{nombre}`' + (f' ({corre})' if corre else '') + f': {texto}\n')
    return ''.join(partes)


def main(argv):
    comprueba = '--check' in argv
    args = [a for a in argv if a != '--check']
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    destino = os.path.join(root, 'docs', 'startup-checks.md')
    nuevo = pagina(root)
    if comprueba:
        try:
            with open(destino, encoding='utf-8') as fh:
                viejo = fh.read()
        except OSError:
            viejo = None
        if viejo != nuevo:
            print('docs/startup-checks.md is stale: run tools/startup_checks_doc.py')
            return 1
        return 0
    with open(destino, 'w', encoding='utf-8') as fh:
        fh.write(nuevo)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
