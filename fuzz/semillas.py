#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzzing harnesses: one folder per
harness under the folder given, each with a few valid files of its format
(the test fixtures where there are some, small hand-made files otherwise)."""
import io
import os
import shutil
import struct
import sys
import zipfile
import zlib

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(RAIZ, "tests", "fixtures")


def fixture(nombre):
    with open(os.path.join(FIXTURES, nombre), "rb") as f:
        return f.read()


def frase(cuerpo):
    s = 0
    for c in cuerpo.encode():
        s ^= c
    return "$%s*%02X\r\n" % (cuerpo, s)


GPX = [fixture(n) for n in ("gpx_desktop_editor.gpx", "gpx_device_log.gpx", "gpx_web_export.gpx",
                            "gpx_impossible_times.gpx", "gpx_desc_no_ele.gpx")]
KML = [fixture("kml_earth.kml"), fixture("kml_no_document.kml")]


def kmz(kml):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        z.writestr("doc.kml", kml)
    return b.getvalue()


IGC = [b"AXSXSenderix\r\nHFDTE100521\r\nHFPLTPILOT:Ana\r\nLXSX     WIDTH:4\r\nI023639VAR4041SIU\r\n"
       b"B1200004130000N00215000EA0100001010+00007\r\nB1200014130010N00215010EA0100101011+01208\r\n"
       b"LXSX COORDBOX:2.0,41.0,3.0,42.0\r\nC100521120000000000000000000002\r\n"
       b"C4130000N00215000ETakeoff\r\n"]
TRK = [b"G  WGS 84\r\nU  1\r\nN  Pilot\r\nT  A 41.5\xbaN 2.25\xbaE 10-MAY-05 12:00:00 s 100\r\n"
       b"T  A 41.6\xbaN 2.26\xbaE 10-MAY-05 12:00:10 s 110\r\n",
       b"U  0\r\nT  31T 500000.0 4500000.0 10-may-2005 12:00:00 s 100\r\nT  31T 500010.0 4500000.0 10-MAY-05 12:00:04 N 110\r\n"]
PLT = [fixture("plt_day_past_9999.plt"),
       b"OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
       b"0,2,255,,0,0,2,8421376\r\n2\r\n41.5,2.25,0,1000,38482.5,,\r\n41.6,2.26,1,1010,38482.6,,\r\n"]
WPT = [b"G  WGS 84\r\nU  1\r\nz  1.0,40.0,3.0,42.0\r\nW  A_____ A 41.0\xc2\xbaN 2.0\xc2\xbaE 27-MAR-62 00:00:00 10.000000 x\r\n"
       b"w Flag,0,-1.0,16777215,255,1,7,,250.0,\r\n",
       b"OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n"
       b"1,A,41.5,2.25,38482.5,0,1,3,0,65535,desc,0,0,0,1000,6,0,17\r\n"]
RTE = [b"G  WGS 84\r\nU  1\r\np  A 41.0N 2.0E 5\r\nR  16711680,route,2,-1\r\n"
       b"W  uno A 41.0000000000\xc2\xbaN 2.0000000000\xc2\xbaE 27-MAR-62 00:00:00 10.0 \r\n"
       b"W  dos A 41.1000000000\xc2\xbaN 2.1000000000\xc2\xbaE 27-MAR-62 00:00:00 20.0 desc\r\n",
       b"OziExplorer Route File Version 1.0\r\nWGS 84\r\nReserved 1\r\nReserved 2\r\nR,0,First,,255\r\n"
       b"W,1,1,1,Uno,41.5,2.25,\r\nW,1,2,2,B,41.6,2.35,\r\n"]
MAPSOURCE = [fixture("mapsource_route.txt"), fixture("mapsource_impossible_times.txt"),
             fixture("mapsource_header_cp1252.txt")]
NMEA = [fixture("nmea_impossible_times.nmea"),
        (frase("GPRMC,101112.00,A,4124.203,N,00210.442,E,10.0,90.0,070305,,") +
         frase("GPGGA,101112.00,4124.203,N,00210.442,E,1,07,1.2,1000,F,50.0,M,,") +
         frase("PMGNTRK,4124.500,N,00210.700,E,0,M,101116.00,A,,070305")).encode()]
APRS = [fixture("aprs_nmea_bad_time.aprs"),
        b"EA1ABC>APRS,WIDE2-2:!4027.55N/00342.10W>comment\r\nEA1ABC>APRS:>status\r\n"
        b"EA1ABC>APRS:`(_fn\"Oj/]\r\n"]
MAGELLAN = [fixture("magellan_route_counts.rte"), fixture("magellan_waypoint_far.upt"),
            fixture("magellan_route_common.rte"),
            (frase("PMGNWPL,4124.000,N,00210.000,E,1000,F,A,,a") + frase("PMGNWPL,4125.000,N,00211.000,E,0,M,B,,a") +
             frase("PMGNRTE,1,1,c,1,R1,A,a,B,a") + "$PMGNCMD,END*3D\r\n").encode(),
            frase("PMGNTRK,4124.500,N,00210.700,E,100,M,101116.00,A,,070305").encode()]
PULSO = [fixture("pulse_out_of_range.csv"), fixture("hrm_start_hour.hrm"),
         b"[Params]\r\nDate=20210601\r\nStartTime=10:00:00.0\r\nInterval=5\r\n[HRData]\r\n100\r\n101\r\n102\r\n"]


def paquete(miembros):
    cuerpo = b"Senderix File Packet file\x00" + struct.pack("<i", 1) + struct.pack("<q", 0)
    indice = []
    for i, (nombre, datos) in enumerate(miembros):
        n = nombre.encode()
        indice.append((n, len(cuerpo) + 8, len(datos)))
        cuerpo += struct.pack("<IiqI", 0x5244AABB, i, len(datos), len(n)) + n + datos + struct.pack("<I", 0x5254AABB)
    posicion = len(cuerpo)
    cuerpo += struct.pack("<Ii", 0x5234AABB, len(indice))
    for n, p, t in indice:
        cuerpo += struct.pack("<H", len(n)) + n + b"\x00" + struct.pack("<qq", p, t)
    cuerpo += struct.pack("<I", 0x5264AABB)
    return cuerpo[:30] + struct.pack("<q", posicion) + cuerpo[38:]


def idioma():
    with open(os.path.join(RAIZ, "data", "idioma.def"), "rb") as f:
        d = f.read()
    return [d[:6000] + b"\n----\n", d[:20000] + b"\n----\nxx"]


SEMILLAS = {
    "fuzz_xml": GPX + KML,
    "fuzz_gpx": GPX,
    "fuzz_kml": KML,
    "fuzz_kmz": [kmz(k) for k in KML],
    "fuzz_igc": IGC + [fixture("igc_recorder_midnight.igc")],
    "fuzz_trk": TRK,
    "fuzz_plt": PLT,
    "fuzz_wpt": WPT,
    "fuzz_rte": RTE,
    "fuzz_ozi": [b"\x00" + WPT[1].split(b"\r\n", 1)[1], b"\x01" + RTE[1].split(b"\r\n", 1)[1],
                 b"\x02" + PLT[1].split(b"\r\n", 1)[1],
                 b"\x00" + fixture("ozi_semicolon_cp1252.wpt").split(b"\r\n", 1)[1],
                 b"\x01" + fixture("ozi_route_semicolon_cp1252.rte").split(b"\r\n", 1)[1]],
    "fuzz_mapsource": MAPSOURCE,
    "fuzz_magellan": MAGELLAN,
    "fuzz_nmea": NMEA,
    "fuzz_aprs": APRS,
    "fuzz_pulso": PULSO,
    "fuzz_dbf": [fixture("attributes.dbf") + b"\n----\n", fixture("attributes.dbf") + b"\n----\n[Campos]\r\nNAME=1\r\n"],
    "fuzz_paquete": [paquete([("a.gpx", GPX[0]), ("a.trk", TRK[0])]), paquete([])],
    "fuzz_ini": [fixture("profile.ini"), fixture("gps_datum_out_of_range.ini")],
    "fuzz_idioma": idioma(),
    "fuzz_formula": [b"1+2*3", b"sin(30)*cos(60)-sqrt(2)/0", b"(1,2,3)+(4,5,6)*2", b"-(3^2)%4"],
    "fuzz_textos": [b"41.5N 2.25E", b"41 30 00 N", b"N41 24.203 E2 10.442", b"31T\n430888\n4581834",
                    b"2021-06-01T10:00:00Z", b"10-MAY-05 12:00:00", b"31/02/2021", b"-2147483648:00:00"],
    "fuzz_portapapeles": [b"NZCF01,3,0,0,x.trk,0,0", b"file:///tmp/x.gpx\r\nfile:///tmp/y%20z.trk\r\n"],
    "fuzz_exif": [fixture("fotos/foto_ii.jpg"), fixture("fotos/foto_mm.jpg"), fixture("fotos/foto_sin_exif.jpg")],
    "fuzz_guarda": [bytes([0]) + GPX[1], bytes([3]) + TRK[0], bytes([5]) + WPT[0], bytes([6]) + RTE[0],
                    bytes([2]) + IGC[0], bytes([4]) + PLT[1], bytes([10]) + NMEA[1]],
}


def chunk(ident, cuerpo):
    return struct.pack("<HI", ident, 6 + len(cuerpo)) + cuerpo


def modelo_3ds():
    """A box face with a red material, as modellers write it."""
    material = chunk(0xAFFF, chunk(0xA000, b"Rojo\0") + chunk(0xA020, chunk(0x0011, b"\xc8\x00\x00")) +
                     chunk(0xA040, chunk(0x0030, struct.pack("<H", 50))))
    vertices = chunk(0x4110, struct.pack("<H", 4) + struct.pack("<12f", 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0))
    tex = chunk(0x4140, struct.pack("<H", 4) + struct.pack("<8f", 0, 0, 1, 0, 1, 1, 0, 1))
    grupo = chunk(0x4130, b"Rojo\0" + struct.pack("<HH", 1, 0))
    caras = chunk(0x4120, struct.pack("<H4H4H", 2, 0, 1, 2, 7, 0, 2, 3, 7) + grupo + chunk(0x4150, b"\x01" * 8))
    matriz = chunk(0x4160, struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0))
    objeto = chunk(0x4000, b"Caja\0" + chunk(0x4100, vertices + tex + caras + matriz))
    return chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)) + chunk(0x3D3D, material + objeto))


SEMILLAS["fuzz_3ds"] = [modelo_3ds(), chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, b"Nombre_de_veinte_car\0")))]


def red_seccion(version, base, celdas):
    """A routing-network section: cells of nodes (x, y, compact, links), each
    link (target, length, speed class, kind); the block positions count from
    `base`."""
    bloques, cajas = [], []
    primero = 0
    for nodos in celdas:
        xs, ys = [n[0] for n in nodos], [n[1] for n in nodos]
        caja = (min(xs), min(ys), max(xs), max(ys))
        crudo = b""
        for i, (x, y, compacto, enlaces) in enumerate(nodos):
            propio = primero + i
            if version == "6":
                q = lambda v, a, b: 1 if b == a else int(round((v - a) / ((b - a) / 16381.0))) + 1
                crudo += struct.pack("<I", q(x, caja[0], caja[2]) | (q(y, caja[1], caja[3]) << 14) |
                                     (len(enlaces) << 28) | (0x80000000 if compacto else 0))
            else:
                crudo += struct.pack("<ffBBH", x, y, len(enlaces), 1 if compacto else 0, 0)
            for objetivo, metros, clase, tipo in enlaces:
                if compacto:
                    crudo += struct.pack("<I", ((objetivo - propio) & 0x3FF) | (clase << 10) | (tipo << 14) |
                                         (metros << 17))
                else:
                    crudo += struct.pack("<iifBHB", objetivo, 100 + propio, float(metros), clase | (tipo << 5),
                                         0xE4E4, 0)
        bloques.append(zlib.compress(crudo))
        cajas.append((caja, primero, primero + len(nodos) - 1, len(crudo)))
        primero += len(nodos)
    cabecera = version.encode() + struct.pack("<iiiB", primero, sum(c[3] for c in cajas), len(celdas), 2)
    if version >= "5":
        cabecera += struct.pack("<di", 1e-5, 0)
    if version == "6":
        cabecera += struct.pack("<i", 1)
    posicion = base + len(cabecera) + 40 * len(celdas)
    tabla = b""
    for (caja, a, b, crudo), bloque in zip(cajas, bloques):
        tabla += struct.pack("<ffffiiiiq", *caja, a, b, crudo, len(bloque), posicion)
        posicion += len(bloque)
    return cabecera + tabla + b"".join(bloques)


def red_celdas():
    celdas = []
    for c in range(3):
        nodos = []
        for i in range(4):
            n = c * 4 + i
            enlaces = [((n + 1) % 12, 40, 5, 0), ((n + 11) % 12, 40, 5, 3)]
            nodos.append((2.0 + 0.001 * i, 41.0 + 0.001 * c, n % 3 != 0, enlaces))
        celdas.append(nodos)
    return celdas


def red_contenedor(version, dos, version_contenedor=1):
    s = struct.pack("<Iii", 0xFF894512, version_contenedor, 2 if dos else 1)
    s += red_seccion(version, len(s), red_celdas())
    if dos:
        s += red_seccion(version, len(s), red_celdas()[:2])
    if version_contenedor >= 2:
        s += struct.pack("<i", 3) + b"abc"
    return s


SEMILLAS["fuzz_red"] = [red_contenedor("6", True), red_contenedor("5", False), red_contenedor("4", True, 2),
                        red_seccion("6", 0, red_celdas()), red_seccion("4", 0, red_celdas())]


def zna_texto(t):
    return struct.pack("<H", len(t)) + t + b"\0"


def zna_registro(r, capa, nombre, tipo, puntos):
    """A polyline record of record version r (geographic points)."""
    if r < 23:
        s = struct.pack("<IIi", 0xFF, 0xFFFFFF, 0)
        if r > 10:
            s += struct.pack("<iid", 1, capa, 0.0) + zna_texto(nombre)
        if r > 14:
            s += struct.pack("<dB", -1.0, 0)
        if r > 15:
            s += struct.pack("<df", -9999.0, -9999.0)
        if r > 17:
            s += struct.pack("<h", 0)
    else:
        s = struct.pack("<Bi", 1, capa) + zna_texto(nombre) + struct.pack("<BB", 0, 255)
        s += struct.pack("<IIBBffffB", 0xFF, 0xFF0000, 0, 2, 0.0, -1.0, -9999.0, -9999.0, 0)
    if r == 20:
        s += struct.pack("<d", 0.0)
    if r > 20:
        s += b"\0"
    if r > 21:
        s += b"\0"
    s += struct.pack("<ii", tipo, len(puntos))
    for x, y in puntos:
        s += struct.pack("<ddd", x, y, 0.0)
    return s


def zna(version, marca, con_red=False, con_indice=False):
    """A zone-map file: an area and a road on two layers, one label."""
    v = version
    capas = struct.pack("<ii", 12, 0) + struct.pack("<i", 0)
    s = struct.pack("<i", v) + zna_texto(b"WGS 84")
    s += struct.pack("<i", 1) + struct.pack("<dddddd", 2.0, 41.0, 0, 2.05, 41.05, 0) + struct.pack("<id", 1, 1e-4)
    if v > 2:
        s += b"\0" + zna_texto(b"")
    if v > 5:
        s += zna_registro(1, 0, b"", 3, [])
    if v > 8:
        s += struct.pack("<I", 1000)
    if v > 11:
        s += capas
    if v > 22:
        s += capas
    if v > 23:
        s += b"\1"
    if v > 12:
        s += b"\1" + struct.pack("<i", 3) + b"abc"
    if v > 16:
        s += struct.pack("<I", 0x780044CE) + b"-"
    if v > 18:
        s += b"\0"
    seccion = b""
    if v > 4:
        seccion += zna_registro(1, 0, b"", 3, [])
    seccion += struct.pack("<i", 2)
    if v > 9:
        seccion += struct.pack("<i", 0)
    seccion += zna_registro(v, 1, b"Park", 3, [(2.0, 41.0), (2.02, 41.0), (2.02, 41.02), (2.0, 41.0)])
    seccion += zna_registro(v, 2, b"N-II", 4, [(2.03, 41.0), (2.03, 41.03)])
    if v > 7:
        seccion += struct.pack("<i", 1) + struct.pack("<ddd", 2.01, 41.03, 0) + zna_texto(b"Label")
    if v >= 4:
        s += marca
    if v >= 4 and marca == b"H":
        z = zlib.compress(zna_texto(b"") + seccion)
        s += struct.pack("<ii", 6824 - 2 * len(z), 6824 - 2 * (len(seccion) + 3)) + z
    else:
        s += seccion
    if v > 6 and con_red:
        contenedor = struct.pack("<Iii", 0xFF894512, 1, 1)
        contenedor += red_seccion("6", len(s) + len(contenedor), red_celdas())
        s += contenedor
        if v > 24:
            if con_indice:
                indice = indice_geocodes()
                s += b"\1" + struct.pack("<i", len(indice)) + indice
            else:
                s += b"\0"
    return s


def indice_geocodes():
    """A place-name index: one town and two streets in one block."""
    entradas = b""
    for nombre, carretera, nodo in ((b"MAJOR", 1, 0), (b"RAMBLA", 2, 5)):
        entradas += struct.pack("<hhhhhhhh", 16 + 12 + len(nombre), 1, 0, 0, 0, 1, 0, 0)
        entradas += struct.pack("<iihh", carretera, nodo, 1, 99) + nombre
    z = zlib.compress(entradas)
    s = struct.pack("<iiiiiB", 2, 1, 16, 36, 100, 4) + b"\0" * 4
    s += struct.pack("<iiiii", 1, 2, 0, 1, len(entradas)) + zna_texto(b"Carrer")
    for nombre, tipo, caja in ((b"ESPANYA", 0, (0, 40, 4, 43)), (b"VILA", 8, (1.9, 40.9, 2.2, 41.2))):
        s += nombre + b"\0" * (80 - len(nombre)) + struct.pack("<hhffff", tipo, 0, *caja)
    s += struct.pack("<hhhh", 0, 0, 0, 1) + b"MAJOR\0\0\0" + struct.pack("<iiiii", 0, 0, len(entradas), len(z), 2)
    return s + z


SEMILLAS["fuzz_zona"] = [zna(25, b"H", True, True), zna(25, b"J", True, False), zna(17, b"H"), zna(12, b"J"),
                         zna(2, b""), zna(25, b"H")]

# Editable vector maps share the zone-map layout and carry their networks.
SEMILLAS["fuzz_mpv"] = [zna(25, b"H", True, False), zna(25, b"J", True, True), zna(17, b"H", True), zna(12, b"J")]


def mpvf_celda(version, c, modo):
    """One cell block: two points and a line in content version 9 (the file's
    version 13), or an older block with its own content version 8."""
    x0, x1 = 2.0 + 0.025 * c, 2.025 + 0.025 * c
    if version < 13:
        rec = bytearray(16)
        rec[0], rec[12], rec[14], rec[15] = c + 1, 2, 1, 1
        return (struct.pack("<hdddd", 8, x0, 41.0, x1, 41.05) + struct.pack("<iffff", 2, x0 + 0.001, 41.001,
                x0 + 0.002, 41.002) + struct.pack("<i", 1) + bytes(rec) + struct.pack("<ii", 0, 0))
    puntos = b""
    for px, py in ((2, 2), (4093, 4093)):
        w = px + py * 4096
        puntos += bytes((w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF))
    registro = struct.pack("<I", (c + 1) | (1 << 25))
    v = 12 | (2 << 14)
    registro += bytes((v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF))
    nombres = b"N-II\0"
    cuerpo = (b"\1" + struct.pack("<ffffi", x0, 41.0, x1, 41.05, 2) + puntos + struct.pack("<i", 1) + registro +
              struct.pack("<i", len(nombres)) + nombres + struct.pack("<i", 1) + struct.pack("<ff", x0, 41.01) +
              zna_texto(b"Label") + struct.pack("<i", 12))
    if modo == 0:
        return cuerpo
    z = zlib.compress(cuerpo)
    return struct.pack("<ii", 6824 - 2 * len(z), 6824 - 2 * len(cuerpo)) + z


def mpvf(version, modo=0, con_red=False):
    """A fast vector map: header, layers, optionally its networks, and one
    level of two cells."""
    s = struct.pack("<i", version) + zna_texto(b"WGS 84")
    s += struct.pack("<dddddd", 2.0, 41.0, 0, 2.05, 41.05, 0) + zna_texto(b"1")  # Lat/Long
    s += struct.pack("<dddd", 2.0, 41.0, 2.05, 41.05)
    if version >= 11:
        s += struct.pack("<d", 4.5)
    if version >= 6:
        s += struct.pack("<iii", 12, 0, 0)
        if con_red:
            s += b"\1"
            cabeza = struct.pack("<Iii", 0xFF894512, 1, 1)
            contenedor = cabeza + red_seccion("6", len(s) + 8 + len(cabeza), red_celdas())
            s += struct.pack("<q", 8 + len(contenedor)) + contenedor
        else:
            s += b"\0"
    if version >= 7:
        s += struct.pack("<i", modo)
    if version >= 9:
        s += struct.pack("<i", 0) + zna_texto(b"")
    if version >= 10:
        s += b"\0"
    s += struct.pack("<i", 1)
    s += struct.pack("<q", len(s) + 8)
    s += struct.pack("<iid", 2, 1, 0.0)
    tabla = len(s)
    s += b"\0" * 16
    for c in range(2):
        s = s[:tabla + 8 * c] + struct.pack("<q", len(s)) + s[tabla + 8 * c + 8:]
        s += mpvf_celda(version, c, modo)
    return s


SEMILLAS["fuzz_mpvf"] = [mpvf(13, 1, True), mpvf(13, 0, False), mpvf(11, 1, True), mpvf(5)]


# The scripts of the fixtures and the cases the script tests pin.
SEMILLAS["fuzz_script"] = [fixture(n) for n in sorted(os.listdir(FIXTURES)) if n.endswith(".sxs")] + [
    b"x = 1; if (x == 1) { y = 2; };", b"x = 1", b"a = .5; b = 3.25; c = 1.2.3; d = 0x1F + 1;",
    b"a=-1; b = a===1;", b"z = 0; if (z) { x = 1; } else { x = 2; }", b"i = 0; do { i++; } while (i < 3);",
    b"x = 2 + 3 * 4 - 10 - 4 + 3 / 8 / 2 * 2; y = (7 % 3); z = (-7 % 3); w = !2.7;",
    b"i = 5; j = i++; s = \"n=\"; s << 3 << 2.5; t = (\"\" < \"a\") && (\"ab\" + \"c\" == \"abc\");",
    b"function add(a, b) { return (a + b); }; s = 0; for (i = 0; i < 3; i++) { s = s + i; }; r = add(s, 1);",
    b"r = g(2); function g(a) { return (a * 2); }; x = a[2]; p.q = 1; y = p.q.r(1, 'x');",
    b"function f(n) { return (f(n)); }; x = f(1);", b"s = \"ab\"; while (1) { s << s; };",
    # A syntax error inside each kind of braceless body.
    b";do if", b"if (a) while; x = 1;", b"while (a) if;", b"for (i = 0; i < 2; i++) if q;", b"do if; while (1);",
]


def main():
    destino = sys.argv[1] if len(sys.argv) > 1 else "semillas"
    for arnes, muestras in SEMILLAS.items():
        carpeta = os.path.join(destino, arnes)
        # Written afresh: a seed taken out of this file must not stay behind.
        shutil.rmtree(carpeta, ignore_errors=True)
        os.makedirs(carpeta)
        for i, m in enumerate(muestras):
            with open(os.path.join(carpeta, "semilla_%02d" % i), "wb") as f:
                f.write(m)


if __name__ == "__main__":
    main()
