#!/usr/bin/env python3
"""Fails when README.md or docs/*.md quote something that does not exist.

What a machine can check of the prose:
  - command ids ("command 112", "commands 1612 and 1613", "`I|721`", "(702, 405,
    802)", "(602-607)") are in the program's command table (app/Comandas.cpp)
    or the main window's executor table (app/Ejecutor_comandas.cpp);
  - file and folder paths of the tree (tools/check_layers.py, data/idioma.def,
    app/Senderix_port.h ...) and the targets of relative links exist;
  - test names (program_* anywhere, a backticked name after "test" or "check")
    are CTest entries of tests/CMakeLists.txt or TEST names under tests/;
    benchmark programs (bench_*) and functions (BM_*) exist under bench/;
  - the README's count of commands that still do nothing, and the ids
    docs/limits.md lists for them, match tests/app_ui/comandas_pendientes.txt;
  - docs/startup-checks.md is what tools/startup_checks_doc.py writes.

    tools/check_docs.py [root]
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_checks_doc  # noqa: E402

# Top-level folders and files a quoted path may start with.
RAICES = ('.ci', 'app', 'base', 'bench', 'cmake', 'data', 'devices', 'docs', 'draw', 'flight',
          'flight_ui', 'formats', 'fuzz', 'geo', 'gl', 'gpsdata', 'graphs', 'media', 'navigation',
          'net', 'platform', 'raster', 'routing', 'script', 'terrain', 'tests', 'tools', 'ui',
          'vectormaps', 'view', 'view3d')
RUTA = re.compile(r'(?<![\w./$~<>\\-])((?:%s)/[\w./*<>-]*)' % '|'.join(re.escape(r) for r in RAICES))
FICHERO_RAIZ = re.compile(r'(?<![\w./-])(?:\./)?((?:README\.md|run\.sh|test\.sh|CMakeLists\.txt))(?![\w.])')
ENLACE = re.compile(r'\]\(([^)#\s]+)(?:#[^)]*)?\)')

NUM = r'\d{1,4}(?:-\d{1,4})?'
LISTA = NUM + r'(?:\s*(?:,|and|or)\s*' + NUM + r')*'
# "command 112", "commands 323, 330 and 331", "command ids 555/557"
TRAS_PALABRA = re.compile(r'\b[Cc]ommands?\s+(?:ids?\s+)?(' + LISTA + r')\b')
PUERTO = re.compile(r'\bI\|(\d{1,4})\b')
# A parenthesis that opens with ids: "(702, 405, 802)", "(451 through ...)",
# "(784 point table, 2217 roadbook, 787 segment table)", "(602-607, 611)".
PARENTESIS = re.compile(r'(\w*)\s\((' + NUM + r')(?!,\d)(?=[),;:]|\s+(?:and|or|through|on|for|then|opens|asks|'
                        r'point|roadbook|segment|with|as|after|of|is|a)\b)([^()]*)\)')
# What a number in a parenthesis may be besides a command id.
NO_ES_ID = re.compile(r'^\s*(?:ms|s|m|km|%|MB|MiB|GB|px|points? (?!table)|bytes|frames|x|×|°|fixes|nodes|cells|'
                      r'lines|rows|files|flights|tracks|waypoints|pages|passes|degrees|characters|'
                      r'seconds|minutes|cores?)\b')
PALABRAS_NO_ID = {'version', 'field', 'fields', 'port', 'line', 'lines', 'key', 'slot', 'page'}

TEST_NOMBRE = re.compile(r'\b(program_\w+)')
TEST_CITADO = re.compile(r'\b(?:tests?|checks?)\s+`([A-Za-z_][\w.*/]*)`')
BENCH = re.compile(r'`(bench_\w+)`')
BM = re.compile(r'`(BM_\w+)(?:/[\w/]*)?`')
SILENCIOSOS = re.compile(r'\b(\d+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\s+'
                         r'commands?\s+(?:of [^.;]*?)?still do nothing')
PALABRAS_NUM = {w: i for i, w in enumerate('zero one two three four five six seven eight nine ten eleven '
                                           'twelve'.split())}


def lee(ruta):
    with open(ruta, encoding='utf-8') as fh:
        return fh.read()


def ids_de(lista):
    ids = []
    for trozo in re.split(r'\s*(?:,|and|or)\s*', lista.strip()):
        if not trozo:
            continue
        if '-' in trozo:
            a, b = trozo.split('-')
            ids.extend(range(int(a), int(b) + 1))
        else:
            ids.append(int(trozo))
    return ids


def comandas_conocidas(root):
    ids = set()
    tabla = lee(os.path.join(root, 'app', 'Comandas.cpp'))
    m = re.search(r'kTabla\[\]\s*=\s*\{(.*?)\n\};', tabla, re.S)
    if m:
        ids.update(int(x) for x in re.findall(r'^\s*\{(-?\d+),', m.group(1), re.M))
    ejecutor = lee(os.path.join(root, 'app', 'Ejecutor_comandas.cpp'))
    for lista in re.findall(r'Lista\(\{([^}]*)\}', ejecutor):
        ids.update(int(x) for x in re.findall(r'-?\d+', lista))
    for a, b in re.findall(r'Rango\((\d+),\s*(\d+)', ejecutor):
        ids.update(range(int(a), int(b) + 1))
    # The 3D view's own commands, which its frame runs without the main window.
    for f in ('Edicion_frame_3d.cpp', 'Frame_3d_comandas.cpp', 'Unit_frame_3d_comandas.cpp'):
        ruta = os.path.join(root, 'view3d', f)
        if os.path.exists(ruta):
            ids.update(int(x) for x in re.findall(r'\bcase (\d+):', lee(ruta)))
    return ids


def tests_conocidos(root):
    nombres = set(n for n, _, _ in startup_checks_doc.checks(lee(os.path.join(root, 'tests', 'CMakeLists.txt'))))
    cm = lee(os.path.join(root, 'tests', 'CMakeLists.txt'))
    nombres.update(re.findall(r'add_test\(\s*NAME\s+([\w.${}]+)', cm))
    for f in glob.glob(os.path.join(root, 'tests', '**', '*.cpp'), recursive=True):
        for suite, nombre in re.findall(r'^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)', lee(f), re.M):
            nombres.update((suite, nombre, f'{suite}.{nombre}', f'{suite}.*'))
    return nombres


def pendientes(root):
    ids = []
    for linea in lee(os.path.join(root, 'tests', 'app_ui', 'comandas_pendientes.txt')).split('\n'):
        linea = linea.split('#')[0].strip()
        if linea:
            ids.append(int(linea))
    return ids


def sin_codigo(texto):
    """The text without fenced code blocks (commands to type, not quotes)."""
    return re.sub(r'^    .*$', '', re.sub(r'```.*?```', '', texto, flags=re.S), flags=re.M)


def revisa(root):
    errores = []
    comandas = comandas_conocidas(root)
    tests = tests_conocidos(root)
    bench_src = {os.path.splitext(os.path.basename(f))[0]: lee(f)
                 for f in glob.glob(os.path.join(root, 'bench', '*.cpp'))}
    bench_todo = '\n'.join(bench_src.values())
    docs = [os.path.join(root, 'README.md')] + sorted(glob.glob(os.path.join(root, 'docs', '*.md')))
    for doc in docs:
        nombre = os.path.relpath(doc, root)
        texto = lee(doc)
        prosa = sin_codigo(texto)
        plano = re.sub(r'\s+', ' ', texto)

        def falla(que):
            errores.append(f'{nombre}: {que}')

        citados = set()
        for m in TRAS_PALABRA.finditer(re.sub(r'\s+', ' ', prosa)):
            citados.update(ids_de(m.group(1)))
        for m in PUERTO.finditer(plano):
            citados.add(int(m.group(1)))
        for m in PARENTESIS.finditer(re.sub(r'\s+', ' ', prosa)):
            if m.group(1).lower() in PALABRAS_NO_ID:
                continue
            resto = m.group(3)
            if NO_ES_ID.match(resto) or re.match(r'^[.:x×/]\d', resto):
                continue
            primeros = [m.group(2)] + re.findall(r'^\s*,\s*(' + NUM + r')(?![\d.,])', resto)
            for p in primeros:
                citados.update(ids_de(p))
            # Further ids of a list such as "(784 point table, 2217 roadbook, ...)".
            citados.update(int(x) for x in re.findall(r',\s*(\d{3,4})(?=\s+[a-z])', resto))
        for i in sorted(citados):
            if i not in comandas:
                falla(f'command {i} is in no command table (app/Comandas.cpp, app/Ejecutor_comandas.cpp)')

        for m in RUTA.finditer(texto):
            ruta = m.group(1).rstrip('.')
            if any(c in ruta for c in '*<'):
                continue
            if not os.path.exists(os.path.join(root, ruta)):
                falla(f'{ruta} does not exist')
        for m in FICHERO_RAIZ.finditer(texto):
            if not os.path.exists(os.path.join(root, m.group(1))):
                falla(f'{m.group(1)} does not exist')
        for m in ENLACE.finditer(texto):
            destino = m.group(1)
            if re.match(r'^[a-z]+:', destino):
                continue
            if not os.path.exists(os.path.normpath(os.path.join(os.path.dirname(doc), destino))):
                falla(f'link to {destino}, which does not exist')

        for t in set(TEST_NOMBRE.findall(texto)) | set(TEST_CITADO.findall(plano)):
            if t not in tests:
                falla(f'test {t} is not a CTest entry nor a TEST under tests/')
        for b in set(BENCH.findall(texto)):
            if b not in bench_src:
                falla(f'benchmark {b} is not a program in bench/')
        for b in set(BM.findall(texto)):
            if not re.search(r'\b' + re.escape(b) + r'\b', bench_todo):
                falla(f'benchmark {b} is in no file of bench/')

    silenciosos = pendientes(root)
    readme = re.sub(r'\s+', ' ', lee(os.path.join(root, 'README.md')))
    m = SILENCIOSOS.search(readme)
    if not m:
        errores.append('README.md: no status line counting the commands that still do nothing')
    else:
        n = int(m.group(1)) if m.group(1).isdigit() else PALABRAS_NUM[m.group(1)]
        if n != len(silenciosos):
            errores.append(f'README.md: says {n} commands still do nothing, '
                           f'tests/app_ui/comandas_pendientes.txt lists {len(silenciosos)}')
    limites = lee(os.path.join(root, 'docs', 'limits.md'))
    s = re.search(r'^## Commands that still do nothing\n(.*?)(?=^## |\Z)', limites, re.S | re.M)
    if not s:
        errores.append('docs/limits.md: no section "Commands that still do nothing"')
    else:
        listados = set(int(x) for x in re.findall(r'\b(\d{1,4})\b(?!\.\d|/)', s.group(1)))
        if listados != set(silenciosos):
            errores.append('docs/limits.md: the commands that still do nothing are '
                           f'{sorted(set(silenciosos))}, the page lists {sorted(listados)}')

    if startup_checks_doc.pagina(root) != lee(os.path.join(root, 'docs', 'startup-checks.md')):
        errores.append('docs/startup-checks.md is stale: run tools/startup_checks_doc.py')
    return errores


def main(argv):
    root = argv[0] if argv else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    errores = list(dict.fromkeys(revisa(root)))
    for e in errores:
        print(e)
    if errores:
        print(f'{len(errores)} wrong references')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
