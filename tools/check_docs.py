#!/usr/bin/env python3
"""Fails when README.md or docs/*.md quote something that does not exist.

What a machine can check of the prose:
  - command ids ("command 112", "commands 1612 and 1613", "`I|721`", "(702, 405,
    802)", "(602-607)") are in the program's command table (app/Comandas.cpp)
    or the main window's executor table (kComandas in app/Ejecutor_comandas.cpp);
  - file and folder paths of the tree (tools/check_layers.py, data/idioma.def,
    app/Senderix_port.h ...) and the targets of relative links exist;
  - test names (program_* anywhere, a backticked name after "test" or "check")
    are CTest entries of tests/CMakeLists.txt or TEST names under tests/;
    benchmark programs (bench_*) and functions (BM_*) exist under bench/;
  - menu paths ("File > Open track...", "Maps > Open an image as a map...")
    name entries of the English program's main menu, caption by caption: the
    shipped menu (tools/comandas/comandas.txt, from which data/buttons_Terra/
    is written) with the captions of the commands (app/Comandas.cpp) and of
    the language file (data/idioma.def); and no quote is a Spanish text of that
    file where the English one differs;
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
    # The main window's executor table: {"handler", {ids...}} rows, and
    # {"handler", {first, last}, true} for a range.
    ejecutor = lee(os.path.join(root, 'app', 'Ejecutor_comandas.cpp'))
    m = re.search(r'kComandas\[\]\s*=\s*\{(.*?)\n\};', ejecutor, re.S)
    if m:
        for lista, rango in re.findall(r'\{\s*"[^"]*"\s*,\s*\{([^}]*)\}\s*(,\s*true\s*)?\}', m.group(1)):
            numeros = [int(x) for x in re.findall(r'-?\d+', lista)]
            if rango and len(numeros) == 2:
                ids.update(range(numeros[0], numeros[1] + 1))
            else:
                ids.update(numeros)
    # The 3D view's own commands, which its frame runs without the main window.
    for f in ('Edicion_frame_3d.cpp', 'Frame_3d_comandas.cpp', 'Unit_frame_3d_comandas.cpp'):
        ruta = os.path.join(root, 'view3d', f)
        if os.path.exists(ruta):
            ids.update(int(x) for x in re.findall(r'\bcase (\d+):', lee(ruta)))
    return ids


def textos_idioma(root):
    """The language file's English texts, {section: [text of line 0, 1, ...]};
    the sections in their order (a reference {H161} names the eighth's line
    161); and the Spanish texts that differ from their English ones, without
    their mnemonic marks."""
    secciones, orden, espanol = {}, [], set()
    actual, lineas, texto, segundo = None, None, None, None
    for linea in lee(os.path.join(root, 'data', 'idioma.def')).split('\n'):
        linea = linea.split(';')[0].strip()
        if not linea:
            continue
        m = re.match(r'^\[(\w+)\]$', linea)
        if m:
            actual, lineas = m.group(1), []
            secciones[actual] = lineas
            orden.append(actual)
        elif lineas is None or linea.startswith('numero='):
            continue
        elif linea == 'FINIDIOMA':
            lineas.append(texto or '')
            if segundo and texto and segundo.replace('&', '') != texto.replace('&', ''):
                espanol.add(segundo.replace('&', ''))
            texto, segundo = None, None
        elif linea.startswith('"'):
            t = linea[1:-1] if linea.endswith('"') and len(linea) > 1 else linea[1:]
            if texto is None:
                texto = t
            elif segundo is None:
                segundo = t
        elif linea.endswith('='):
            texto, segundo = None, None
    # The edition's macros (base/Idioma_gps.cpp).
    for lineas in secciones.values():
        for i, t in enumerate(lineas):
            lineas[i] = t.replace('%VUELOS%', 'tracks').replace('%VUELO%', 'track')
    return secciones, orden, espanol


def menu_principal(root):
    """The English program's main menu as shipped: [(caption, [entries])]
    for the menus of the bar, each entry (caption, [entries of its submenu])."""
    secciones, orden, _ = textos_idioma(root)
    fijos = {}
    tabla = lee(os.path.join(root, 'app', 'Comandas.cpp'))
    m = re.search(r'kTabla\[\]\s*=\s*\{(.*?)\n\};', tabla, re.S)
    for id_, seccion, n, fijo in re.findall(
            r'^\s*\{(-?\d+),\s*(?:&Idioma_(\w+)|nullptr),\s*(-?\d+),\s*(?:"((?:[^"\\]|\\.)*)"|nullptr),',
            m.group(1) if m else '', re.M):
        if seccion:
            lineas = secciones.get(seccion, [])
            fijos[int(id_)] = lineas[int(n)] if 0 <= int(n) < len(lineas) else ''
        elif fijo:
            fijos[int(id_)] = fijo

    def caption(id_, nombre):
        t = nombre or fijos.get(id_, '')
        r = re.match(r'^\{([A-Z])(\d+)\}$', t)
        if r:
            i = ord(r.group(1)) - ord('A')
            lineas = secciones.get(orden[i], []) if i < len(orden) else []
            n = int(r.group(2))
            t = lineas[n] if n < len(lineas) else t
        # Qt shows "&&" as "&" and takes a single "&" as the mnemonic's mark.
        t = t.replace('&&', '\0').replace('&', '').replace('\0', '&')
        return t[:1].upper() + t[1:]

    texto = lee(os.path.join(root, 'tools', 'comandas', 'comandas.txt'))
    m = re.search(r'^\[mainL\.sxd\]\n(.*?)(?=^\[|\Z)', texto, re.S | re.M)
    barra = []
    pila = [barra]
    for linea in (m.group(1) if m else '').split('\n'):
        campos = linea.split('#')[0].strip().split('|')
        if len(campos) < 4 or not campos[0].isdigit():
            continue
        nivel, id_, nombre = int(campos[0]), int(campos[1]), campos[3]
        del pila[nivel + 1:]
        # Separators; the recent lists, whose entries are the files.
        if id_ == 10 or id_ in (509, 585, 586, 587, 588, 589):
            continue
        hijos = []
        pila[nivel].append((caption(id_, nombre) if id_ != 584 else 'Send to', hijos))
        pila.append(hijos)
    return barra


def revisa_menus(texto, barra):
    """The menu paths of the text that the menu does not have."""
    errores = []
    plano = re.sub(r'\s+', ' ', re.sub(r'[`*]', '', texto))
    arriba = sorted((c for c, _ in barra if c), key=len, reverse=True)
    if not arriba:
        return ['the main menu could not be read']
    inicio = re.compile(r'(?<![\w>-])(' + '|'.join(re.escape(c) for c in arriba) + r') > ')
    for m in inicio.finditer(plano):
        entradas = next(h for c, h in barra if c == m.group(1))
        camino, pos = m.group(1), m.end()
        while True:
            resto = plano[pos:]
            validas = [(c, h) for c, h in entradas
                       if c and resto.startswith(c) and not re.match(r'\w', resto[len(c):len(c) + 1])]
            if not validas:
                pedido = re.match(r'[^.,;:()"]*(?:\.\.\.)?', resto).group(0).strip()
                errores.append(f'menu path "{camino} > {pedido}": {camino} has no entry "{pedido}"')
                break
            c, h = max(validas, key=lambda e: len(e[0]))
            camino, pos = f'{camino} > {c}', pos + len(c)
            if not plano.startswith(' > ', pos):
                break
            if not h:
                errores.append(f'menu path "{camino} > ...": {c} has no submenu')
                break
            entradas, pos = h, pos + 3
    return errores


def citas_en_espanol(texto, espanol):
    """Quotes of a Spanish text where the English program shows another."""
    return [f'"{t}" is a Spanish text of data/idioma.def: quote the English one'
            for t in re.findall(r'"([^"\n]{3,80})"', texto) if t.replace('&', '') in espanol]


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
    barra = menu_principal(root)
    espanol = textos_idioma(root)[2]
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

        for e in revisa_menus(prosa, barra):
            falla(e)
        for e in citas_en_espanol(plano, espanol):
            falla(e)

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
