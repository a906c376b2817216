# Reference values of the projection tests (tests/geo/Test_proy_*.cpp),
# computed from the projections' definitions with 30-digit arithmetic and no
# series: the transverse Mercator by analytic continuation of the meridian arc
# (as tools/datums/tm_reference.py), the others from their closed forms.
# Run once: python3 tools/projections/proj_reference.py
import mpmath as mp
mp.mp.dps = 30

ELLIPSOIDS = {
    'WGS 84': (6378137, 298.257223563),
    'Airy 1830': (6377563.396, 299.3249646),
    'Modified Airy': (6377340.189, 299.3249646),
    'Bessel 1841': (6377397.155, 299.1528128),
}

def ellipsoid(name):
    a, invf = ELLIPSOIDS[name]
    f = 1 / mp.mpf(invf)
    return mp.mpf(a), 2 * f - f * f

def isometric(phi, e):
    s = mp.sin(phi)
    return mp.atanh(s) - e * mp.atanh(e * s)

def arc(phi, a, e2):
    g = lambda t: (1 - e2 * mp.sin(t * phi) ** 2) ** mp.mpf(-1.5) * phi
    return a * (1 - e2) * mp.quad(g, [0, 1])

def tm(lon, lat, ell, lon0, lat0, fn, fe, k0):
    a, e2 = ellipsoid(ell)
    e = mp.sqrt(e2)
    phi = mp.radians(mp.mpf(lat)); lam = mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    w = isometric(phi, e) + 1j * lam
    phic = mp.findroot(lambda z: isometric(z, e) - w, mp.asin(mp.tanh(w)))
    m = arc(phic, a, e2)
    m0 = arc(mp.radians(mp.mpf(lat0)), a, e2)
    k0 = mp.mpf(k0)
    return k0 * m.imag + fe, k0 * (m.real - m0) + fn

GRIDS = {
    'BNG': ('Airy 1830', -2.0, 49.0, -100000.0, 400000.0, '0.9996012717'),
    'Irish': ('Modified Airy', -8.0, 53.5, 250000.0, 200000.0, '1.000035'),
    'Swedish': ('Bessel 1841', '15.808277777778', 0.0, 0.0, 1500000.0, '1.0'),
    'TM default': ('WGS 84', 3.0, 0.0, 0.0, 500000.0, '0.9996'),
    'TM free': ('WGS 84', -71.5, 40.0, 25000.0, 300000.0, '0.99995'),
    'UTM 30 S': ('WGS 84', -3.0, 0.0, 10000000.0, 500000.0, '0.9996'),
    'UTM 31': ('WGS 84', 3.0, 0.0, 0.0, 500000.0, '0.9996'),
}

def swiss(lon, lat):
    p = mp.mpf(lat) * 3600 / 10000 - mp.mpf('16.902866')
    l = mp.mpf(lon) * 3600 / 10000 - mp.mpf('2.67825')
    y = 200000 + 10**6 * (mp.mpf('0.3087707463') * p + mp.mpf('0.000075028') * p**2 + mp.mpf('0.000120435') * p**3
                          + mp.mpf('7e-8') * p**5 + mp.mpf('0.0037454089') * l**2 - mp.mpf('0.0001937927') * p * l**2
                          + mp.mpf('4.34e-6') * p**2 * l**2 - mp.mpf('3.76e-7') * p**3 * l**2
                          - mp.mpf('7.346e-7') * l**4 + mp.mpf('1.444e-7') * p * l**4)
    x = 600000 + 10**6 * (mp.mpf('0.2114285339') * l - mp.mpf('0.010939608') * p * l - mp.mpf('2.658e-6') * p**2 * l
                          - mp.mpf('8.53e-6') * p**3 * l - mp.mpf('0.0000442327') * l**3 + mp.mpf('4.291e-6') * p * l**3
                          - mp.mpf('3.09e-7') * p**2 * l**3 + mp.mpf('1.97e-8') * l**5)
    return x, y

def mercator(lon, lat, a=6378137):
    a = mp.mpf(a)
    return a * mp.radians(mp.mpf(lon)), a * mp.log(mp.tan(mp.pi / 4 + mp.radians(mp.mpf(lat)) / 2))

def polyconic(lon, lat, lon0, a=6378137):
    # Spherical American polyconic with the latitude of origin at -pi.
    a = mp.mpf(a)
    phi = mp.radians(mp.mpf(lat)); dl = mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    if phi == 0:
        return a * dl, a * mp.pi
    E = dl * mp.sin(phi)
    return a * mp.sin(E) / mp.tan(phi), a * ((1 - mp.cos(E)) / mp.tan(phi) + phi + mp.pi)

def ecef(lon, lat, h, sphere=False):
    a, e2 = ellipsoid('WGS 84')
    if sphere:
        e2 = 0
    phi = mp.radians(mp.mpf(lat)); lam = mp.radians(mp.mpf(lon))
    N = a / mp.sqrt(1 - e2 * mp.sin(phi) ** 2)
    return ((h + N) * mp.cos(phi) * mp.cos(lam), (h + N) * mp.cos(phi) * mp.sin(lam),
            (h + N * (1 - e2)) * mp.sin(phi))

if __name__ == '__main__':
    print('// transverse Mercator grids: grid, longitude, latitude, x, y')
    for grid, lon, lat in [('BNG', 1.7179215810, 52.6575703), ('BNG', -3.2, 55.95), ('BNG', -0.1275, 51.5072),
                           ('Irish', -6.2603, 53.3498), ('Irish', -8.4756, 51.8985),
                           ('Swedish', 18.0686, 59.3293), ('Swedish', 11.9746, 57.7089),
                           ('TM default', 2.173403, 41.385064), ('TM free', -73.9857, 40.7484),
                           ('UTM 30 S', -3.5, -12.25), ('UTM 31', 0.5, 45.0)]:
        x, y = tm(lon, lat, *GRIDS[grid])
        print('{"%s", %r, %r, %.4f, %.4f},' % (grid, lon, lat, x, y))
    print('// Swiss grid')
    for lon, lat in [(8.5, 47.3), (7.439583333, 46.952405556), (6.1432, 46.2044), (9.8, 46.5), (10.49, 46.55)]:
        x, y = swiss(lon, lat)
        print('{%r, %r, %.4f, %.4f},' % (lon, lat, x, y))
    print('// Mercator (WGS 84)')
    for lon, lat in [(180.0, 85.05112877980659), (2.173403, 41.385064), (-70.0, -33.45)]:
        x, y = mercator(lon, lat)
        print('{%r, %r, %.6f, %.6f},' % (lon, lat, x, y))
    print('// polyconic (WGS 84): central meridian, longitude, latitude, x, y')
    for lon0, lon, lat in [(0.0, 10.0, 0.0), (-96.0, -75.0, 40.0), (10.0, 2.0, -35.0)]:
        x, y = polyconic(lon, lat, lon0)
        print('{%r, %r, %r, %.6f, %.6f},' % (lon0, lon, lat, x, y))
    print('// ECEF (WGS 84): sphere, longitude, latitude, altitude, X, Y, Z')
    for sph, lon, lat, h in [(0, 2.173403, 41.385064, 120.0), (0, -70.0, -33.45, 5000.0), (1, 135.0, 60.0, 0.0)]:
        X, Y, Z = ecef(lon, lat, h, bool(sph))
        print('{%d, %r, %r, %r, %.6f, %.6f, %.6f},' % (sph, lon, lat, h, X, Y, Z))
    a, _ = ellipsoid('WGS 84')
    print('// one degree in metres on WGS 84: %.17g' % (a * mp.pi / 180))
