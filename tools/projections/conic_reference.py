# Reference values of the conic projection tests (tests/geo/Test_proy_conicas.cpp),
# computed with 30-digit arithmetic from the isometric latitude (Lambert) and
# the authalic q in its atanh form (Albers), independently of the C++ code.
# Run once: python3 tools/projections/conic_reference.py
import mpmath as mp
mp.mp.dps = 30

ELLIPSOIDS = {
    'Clarke 1866': (6378206.4, 294.9786982),
    'Clarke 1880 IGN': (6378249.2, 293.4660213),
    'WGS 84': (6378137, 298.257223563),
}

def ellipsoid(name):
    a, invf = ELLIPSOIDS[name]
    f = 1 / mp.mpf(invf)
    return mp.mpf(a), mp.sqrt(2 * f - f * f)

def psi(phi, e):
    s = mp.sin(phi)
    return mp.atanh(s) - e * mp.atanh(e * s)

def m(phi, e):
    return mp.cos(phi) / mp.sqrt(1 - (e * mp.sin(phi)) ** 2)

def lcc2(ell, std1, std2, lat0, lon0, fe, fn, lon, lat):
    a, e = ellipsoid(ell)
    p1, p2, p0 = (mp.radians(mp.mpf(v)) for v in (std1, std2, lat0))
    n = mp.log(m(p1, e) / m(p2, e)) / (psi(p2, e) - psi(p1, e))
    F = m(p1, e) / (n * mp.exp(-n * psi(p1, e)))
    r = lambda p: a * F * mp.exp(-n * psi(p, e))
    th = n * mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    p = mp.radians(mp.mpf(lat))
    return fe + r(p) * mp.sin(th), fn + r(p0) - r(p) * mp.cos(th)

def lcc1(ell, lat0, lon0, fe, fn, k0, lon, lat):
    a, e = ellipsoid(ell)
    p0 = mp.radians(mp.mpf(lat0))
    n = mp.sin(p0)
    F = m(p0, e) / (n * mp.exp(-n * psi(p0, e)))
    r = lambda p: a * F * mp.mpf(k0) * mp.exp(-n * psi(p, e))
    th = n * mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    p = mp.radians(mp.mpf(lat))
    return fe + r(p) * mp.sin(th), fn + r(p0) - r(p) * mp.cos(th)

def albers(ell, std1, std2, lat0, lon0, fe, fn, lon, lat):
    a, e = ellipsoid(ell)
    q = lambda p: (1 - e * e) * (mp.sin(p) / (1 - (e * mp.sin(p)) ** 2) + mp.atanh(e * mp.sin(p)) / e)
    p1, p2, p0 = (mp.radians(mp.mpf(v)) for v in (std1, std2, lat0))
    n = (m(p1, e) ** 2 - m(p2, e) ** 2) / (q(p2) - q(p1)) if std1 != std2 else mp.sin(p1)
    C = m(p1, e) ** 2 + n * q(p1)
    rho = lambda p: a * mp.sqrt(C - n * q(p)) / n
    th = n * mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    p = mp.radians(mp.mpf(lat))
    return fe + rho(p) * mp.sin(th), fn + rho(p0) - rho(p) * mp.cos(th)

PARIS = 2.337229166666667
ZONES = {
    'I': (48.59852277777778, 50.39591166666666, 49.5, PARIS, 600000, 1200000),
    'II': (45.898918888888886, 47.696014444444444, 46.8, PARIS, 600000, 2200000),
    'III': (43.19929138888889, 44.99609388888889, 44.1, PARIS, 600000, 3200000),
    'IV': (41.56038777777778, 42.76766333333333, 42.165, PARIS, 234.358, 4185861.369),
    'ALPS': (45.898918888888886, 47.696014444444444, 46.8, 12.0, 1000000, 2200000),
}

def show(label, xy):
    print('%-40s %.4f %.4f' % (label, xy[0], xy[1]))

# 28°23', 30°17' and 27°50' exactly (the six-decimal degrees move the northing by 4 cm).
TEXAS = (28 + mp.mpf(23) / 60, 30 + mp.mpf(17) / 60, 27 + mp.mpf(50) / 60, -99, 609601.2192, 0)
show('2SP Clarke 1866 96W 28.5N', lcc2('Clarke 1866', *TEXAS, -96, 28.5))
show('2SP WGS 84 96W 28.5N', lcc2('WGS 84', *TEXAS, -96, 28.5))
show('2SP south -70/-60 o -65,20 FE/FN 0 on 30E 50S', lcc2('WGS 84', -70, -60, -65, 20, 0, 0, 30, -50))
show('1SP Clarke 1866 76.9436833W 17.9321667N',
     lcc1('Clarke 1866', 18, -77, 250000, 150000, 1, '-76.9436833', '17.9321667'))
show('Albers Clarke 1866 75W 35N', albers('Clarke 1866', 29.5, 45.5, 23, -96, 0, 0, -75, 35))
show('Albers WGS 84 75W 35N', albers('WGS 84', 29.5, 45.5, 23, -96, 0, 0, -75, 35))
show('Albers 40/40 o 40,0 WGS 84 10E 50N', albers('WGS 84', 40, 40, 40, 0, 0, 0, 10, 50))
for z, p in ZONES.items():
    show('Zone %s NTF Paris 2.3488E 48.8534N' % z, lcc2('Clarke 1880 IGN', *p, 2.3488, 48.8534))
