# Reference tables of the national grid and transverse Mercator tests
# (tests/geo/Test_proy_referencia.cpp), computed with PROJ's cct on the same
# ellipsoids as the shipped datum table. The tests do not need PROJ; this
# regenerates their tables where it is installed (Debian: proj-bin).
# Run: python3 tools/projections/proj_tables.py
import shutil
import subprocess
import sys

BESSEL = '+a=6377397.155 +rf=299.1528128'
GRIDS = {
    # name: (PROJ definition, points (longitude, latitude) over the grid's area)
    'UTM 33': ('+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9996 +x_0=500000 +y_0=0 +a=6378137 +rf=298.257223563', [
        (15, 0), (18, 0), (12, 84), (18, 84), (21, 45), (9, 60), (23, 30), (25, 50),
        (5, 5), (16.5, 72), (15, 80.5), (22.5, 62)]),
    'UTM 33 S': ('+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9996 +x_0=500000 +y_0=10000000 '
                 '+a=6378137 +rf=298.257223563', [
        (15, -30), (12, -0.5), (18, -80), (12, -80), (21, -45), (9, -60), (7, -10),
        (25, -70), (5, -35), (13.5, -72), (16, -1.5), (24, -20)]),
    'TM far': ('+proj=tmerc +lat_0=0 +lon_0=0 +k=0.9996 +x_0=500000 +y_0=0 +a=6378137 +rf=298.257223563', [
        (30, 0), (30, 45), (40, 70), (60, 89.9), (25, -60), (20, 1e-06), (1, 89.99), (-15, -89.5),
        (12, 0.5), (-35, 20), (0.01, 45), (50, 10)]),
    'BNG': ('+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 '
            '+a=6377563.396 +rf=299.3249646', [
        (1.7179215833333334, 52.65757030555555), (-1.2, 60.3), (-9.01, 49.75), (2.01, 49.75),
        (-9.01, 61.01), (2.01, 61.01), (-3.2, 55.95), (-0.1275, 51.5072), (-6.3, 58.2),
        (-5.7, 50.07), (-4.5, 54.2), (-7.5, 57.8)]),
    'Irish': ('+proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035 +x_0=200000 +y_0=250000 '
              '+a=6377340.189 +rf=299.3249646', [
        (-10.56, 51.39), (-5.34, 51.39), (-10.56, 55.43), (-5.34, 55.43), (-6.2603, 53.3498),
        (-8.4756, 51.8985), (-9.05, 53.27), (-5.93, 54.6), (-7.37, 55.38), (-9.82, 51.45),
        (-8.47, 54.27), (-8.0, 53.5)]),
    'Swedish': ('+proj=tmerc +lat_0=0 +lon_0=15.808277777778 +k=1 +x_0=1500000 +y_0=0 ' + BESSEL, [
        (10.93, 55.28), (24.17, 55.28), (10.93, 69.07), (24.17, 69.07), (18.0686, 59.3293),
        (11.9746, 57.7089), (20.22, 67.86), (24.14, 65.83), (20.55, 69.06), (13.36, 55.34),
        (23.9, 66.8), (15.808277777778, 62.0)]),
    'Dutch': ('+proj=sterea +lat_0=52.156160555555555 +lon_0=5.387638888888889 +k=0.9999079 '
              '+x_0=155000 +y_0=463000 ' + BESSEL, [
        (5.387638888888889, 52.156160555555555), (6.0, 53.0), (3.2, 50.75), (7.22, 50.75),
        (3.2, 53.7), (7.22, 53.7), (4.9041, 52.3676), (5.69, 50.85), (6.57, 53.22),
        (3.57, 51.44), (4.76, 52.96), (6.89, 52.22)]),
    'Swiss': ('+proj=somerc +lat_0=46.952405555555556 +lon_0=7.439583333333333 +k_0=1 '
              '+x_0=600000 +y_0=200000 ' + BESSEL, [
        (7.439583333333333, 46.952405555555556), (8.5, 47.3), (6.1432, 46.2044), (9.8, 46.5),
        (5.96, 46.13), (10.49, 46.55), (8.63, 47.7), (9.03, 45.83), (7.59, 47.56),
        (10.45, 46.63), (6.86, 45.92), (8.95, 46.0)]),
}


def cct(definition, puntos):
    entrada = ''.join('%.15g %.15g 0 0\n' % p for p in puntos)
    salida = subprocess.run(['cct', '-d', '4'] + definition.split(), input=entrada, capture_output=True,
                            text=True, check=True).stdout
    return [tuple(float(v) for v in linea.split()[:2]) for linea in salida.splitlines() if linea.strip()]


if __name__ == '__main__':
    if not shutil.which('cct'):
        sys.exit('cct (PROJ) is not installed')
    version = subprocess.run(['cct', '--version'], capture_output=True, text=True).stdout.strip()
    for nombre, (definicion, puntos) in GRIDS.items():
        print('// %s: %s (%s)' % (nombre, definicion, version))
        for (lon, lat), (x, y) in zip(puntos, cct(definicion, puntos)):
            print('{%r, %r, %.4f, %.4f},' % (lon, lat, x, y))
