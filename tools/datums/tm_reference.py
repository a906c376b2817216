# Exact transverse Mercator on the ellipsoid by analytic continuation of the
# meridian arc: y + i x = k0 * M(phi(psi + i*lambda)), where psi is the isometric
# latitude. No series: the arc is integrated numerically in the complex plane.
import mpmath as mp
mp.mp.dps = 30

def ellipsoid(a, invf):
    f = 1 / mp.mpf(invf)
    e2 = 2 * f - f * f
    return mp.mpf(a), e2

def isometric(phi, e):
    s = mp.sin(phi)
    return mp.atanh(s) - e * mp.atanh(e * s)

def arc(phi, a, e2):
    # M(phi) = a(1-e2) * int_0^phi (1 - e2 sin^2 t)^-1.5 dt, straight path
    g = lambda t: (1 - e2 * mp.sin(t * phi) ** 2) ** mp.mpf(-1.5) * phi
    return a * (1 - e2) * mp.quad(g, [0, 1])

def forward(lat, lon, lon0, a, invf, k0=mp.mpf('0.9996'), fe=500000, fn=0):
    a, e2 = ellipsoid(a, invf)
    e = mp.sqrt(e2)
    phi = mp.radians(mp.mpf(lat)); lam = mp.radians(mp.mpf(lon) - mp.mpf(lon0))
    w = isometric(phi, e) + 1j * lam
    # complex latitude with isometric(phi_c) = w; start from the sphere
    z0 = mp.asin(mp.tanh(w))
    phic = mp.findroot(lambda z: isometric(z, e) - w, z0)
    m = arc(phic, a, e2)
    return float(k0 * m.imag + fe), float(k0 * m.real + fn)

if __name__ == '__main__':
    # The reference values of the UTM tests (tests/geo/Test_utm.cpp).
    W = (6378137, 298.257223563)
    I = (6378388, 297)
    for lat, lon, zone, e in [(41.385064, 2.173403, 31, W), (0.0, 3.0, 31, W), (45.0, 0.0, 31, W),
                              (60.0, -6.0, 30, W), (71.0, 27.5, 35, W), (-33.8688, 151.2093, 56, W),
                              (-0.5, 5.9, 31, W), (-79.9, -70.0, 19, W), (83.9, -27.0, 26, W),
                              (10.0, 14.99, 33, W), (40.4168, -3.7038, 30, I), (-23.5, -46.6, 23, I)]:
        fn = 10000000 if lat < 0 else 0
        x, y = forward(lat, lon, 6 * zone - 183, e[0], e[1], fn=fn)
        print('{%r, %r, %d, %.4f, %.4f},' % (lat, lon, zone, x, y))
