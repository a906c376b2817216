#include "Elipsoide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Datums.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

// Where the processor has fused multiply-add the conversions use it (shorter
// chains of arithmetic); elsewhere the plain version runs.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define SENDERIX_FMA [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define SENDERIX_FMA
#endif

constexpr double Rad_Elipsoide = 3.141592653589793 * (1.0 / 180.0);
constexpr double Grados = 57.29577951308232;

// The meridian arc from sin φ and cos φ; the multiple angles come from the
// double-angle identities, which is much cheaper than three more sines.
double Arco(const TDatum& d, double phi, double s, double c) {
  double e2 = d.e2, e4 = e2 * e2, e6 = e4 * e2;
  double s2 = 2 * s * c, c2 = c * c - s * s;
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2;
  return d.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * s2 +
                (15 * e4 / 256 + 45 * e6 / 1024) * s4 - (35 * e6 / 3072) * s6);
}

double Arco(const TDatum& d, double phi) {
  if (phi == 0) return 0;
  return Arco(d, phi, std::sin(phi), std::cos(phi));
}

double Rectificada(const TDatum& d, double M) {
  double e2 = d.e2;
  return M / (d.a * (1 - e2 / 4 - 3 * e2 * e2 / 64 - 5 * e2 * e2 * e2 / 256));
}

double Pie(const TDatum& d, double mu) {
  double n = d.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  double s = std::sin(mu), c = std::cos(mu);
  double s2 = 2 * s * c, c2 = c * c - s * s;
  double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  double s6 = s4 * c2 + c4 * s2;
  double s8 = 2 * s4 * c4;
  return mu + (3 * n / 2 - 27 * n3 / 32) * s2 + (21 * n2 / 16 - 55 * n4 / 32) * s4 +
         (151 * n3 / 96) * s6 + (1097 * n4 / 512) * s8;
}

// The transverse Mercator of the conversions: Krüger's series in the third
// flattening n to n⁶ (in the form of Karney, J Geod 85 (2011) 475-485), which
// stays within a few nanometres of the exact projection to some 4000 km from
// the central meridian. Geographic and conformal latitudes pass into each
// other by their series in n to n⁶ as well (to 1e-17 radians).
//
// Speed matters (tracks and map grids convert millions of points): the
// series in sin 2φ are turned into polynomials in sin²φ, the few angles that
// are needed are reached as small corrections to angles already known, and
// the library's transcendental functions are called only where no short
// series does as well.

// The coefficients of one ellipsoid, kept per thread for the last one used.
struct Serie_Kruger {
  double a = -1, e2 = -1;  // the ellipsoid they belong to
  double A = 0;            // radius of the rectifying sphere
  // Conformal to rectifying (forward) and back (inverse): Σ α_j·sin 2jζ as
  // sin 2ζ·P(cos 2ζ), the coefficients of P.
  double alfa[6] = {};
  double beta[6] = {};
  double conforme[6] = {};    // χ − φ = sin 2φ·P(sin²φ), the coefficients of P
  double geografica[6] = {};  // φ − χ = sin 2χ·P(sin²χ)
  double lat0 = std::numeric_limits<double>::quiet_NaN();
  double xi0 = 0;          // rectifying latitude (radians) of lat0
  double k0 = 0, ikA = 0;  // a scale factor and 1/(k0·A)
};

// Σ c[j]·sin(2(j+1)x) = sin 2x · P(sin²x): the coefficients of P, through the
// Chebyshev polynomials U of the second kind in cos 2x = 1 − 2·sin²x.
void A_Polinomio(const double c[6], double p[6]) {
  double u[6][6] = {};
  u[0][0] = 1;
  u[1][0] = 2;
  u[1][1] = -4;
  for (int k = 1; k < 5; ++k)
    for (int i = 0; i < 6; ++i)
      u[k + 1][i] = 2 * u[k][i] - (i > 0 ? 4 * u[k][i - 1] : 0) - u[k - 1][i];
  for (int i = 0; i < 6; ++i) {
    p[i] = 0;
    for (int j = 5; j >= 0; --j) p[i] += c[j] * u[j][i];
  }
}

// Σ c[j]·sin(2(j+1)z) = sin 2z · P(cos 2z), for complex z as well: the
// coefficients of P.
void A_Polinomio_Coseno(const double c[6], double p[6]) {
  double u[6][6] = {};
  u[0][0] = 1;
  u[1][1] = 2;
  for (int k = 1; k < 5; ++k)
    for (int i = 0; i < 6; ++i) u[k + 1][i] = (i > 0 ? 2 * u[k][i - 1] : 0) - u[k - 1][i];
  for (int i = 0; i < 6; ++i) {
    p[i] = 0;
    for (int j = 5; j >= 0; --j) p[i] += c[j] * u[j][i];
  }
}

Serie_Kruger& Serie(const TDatum& d) {
  thread_local Serie_Kruger s;
  if (s.a == d.a && s.e2 == d.e2) return s;
  double n = d.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  s.a = d.a;
  s.e2 = d.e2;
  s.A = d.a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
  s.alfa[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
  s.alfa[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
  s.alfa[2] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
  s.alfa[3] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
  s.alfa[4] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
  s.alfa[5] = 212378941 * n6 / 319334400;
  s.beta[0] = n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800;
  s.beta[1] = n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720;
  s.beta[2] = 17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720;
  s.beta[3] = 4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600;
  s.beta[4] = 4583 * n5 / 161280 - 108847 * n6 / 3991680;
  s.beta[5] = 20648693 * n6 / 638668800;
  double c[6];
  std::copy(s.alfa, s.alfa + 6, c);
  A_Polinomio_Coseno(c, s.alfa);
  std::copy(s.beta, s.beta + 6, c);
  A_Polinomio_Coseno(c, s.beta);
  c[0] = -2 * n + 2 * n2 / 3 + 4 * n3 / 3 - 82 * n4 / 45 + 32 * n5 / 45 + 4642 * n6 / 4725;
  c[1] = 5 * n2 / 3 - 16 * n3 / 15 - 13 * n4 / 9 + 904 * n5 / 315 - 1522 * n6 / 945;
  c[2] = -26 * n3 / 15 + 34 * n4 / 21 + 8 * n5 / 5 - 12686 * n6 / 2835;
  c[3] = 1237 * n4 / 630 - 12 * n5 / 5 - 24832 * n6 / 14175;
  c[4] = -734 * n5 / 315 + 109598 * n6 / 31185;
  c[5] = 444337 * n6 / 155925;
  A_Polinomio(c, s.conforme);
  c[0] = 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45 + 26 * n5 / 45 - 2854 * n6 / 675;
  c[1] = 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45 + 2704 * n5 / 315 + 2323 * n6 / 945;
  c[2] = 56 * n3 / 15 - 136 * n4 / 35 - 1262 * n5 / 105 + 73814 * n6 / 2835;
  c[3] = 4279 * n4 / 630 - 332 * n5 / 35 - 399572 * n6 / 14175;
  c[4] = 4174 * n5 / 315 - 144838 * n6 / 6237;
  c[5] = 601676 * n6 / 22275;
  A_Polinomio(c, s.geografica);
  s.lat0 = std::numeric_limits<double>::quiet_NaN();
  s.k0 = 0;
  return s;
}

// p[0] + p[1]·z + ... + p[5]·z⁵, in pairs so that the steps overlap.
[[gnu::always_inline]] inline double Polinomio(const double p[6], double z) {
  double z2 = z * z;
  return (p[0] + p[1] * z) + z2 * ((p[2] + p[3] * z) + z2 * (p[4] + p[5] * z));
}

// atan and atanh of small arguments by their power series, terms in pairs
// (below 0.002 three terms, below 0.1 nine, exact to 1e-18); larger ones go
// to the library.
[[gnu::always_inline]] inline double Atan_Pequeno(double t) {
  if (std::fabs(t) < 0.002) {
    double t2 = t * t;
    return t * ((1 - t2 * (1.0 / 3)) + t2 * t2 * (1.0 / 5));
  }
  if (!(std::fabs(t) < 0.1)) return std::atan(t);
  constexpr double c3 = 1.0 / 3, c5 = 1.0 / 5, c7 = 1.0 / 7, c9 = 1.0 / 9, c11 = 1.0 / 11, c13 = 1.0 / 13,
                   c15 = 1.0 / 15, c17 = 1.0 / 17;
  double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
  return t * (((1 - c3 * t2) + t4 * (c5 - c7 * t2)) + t8 * ((c9 - c11 * t2) + t4 * (c13 - c15 * t2)) +
              t8 * t8 * c17);
}

[[gnu::always_inline]] inline double Atanh(double u) {
  if (!(std::fabs(u) < 0.1)) return 0.5 * std::log1p(2 * u / (1 - u));
  constexpr double c3 = 1.0 / 3, c5 = 1.0 / 5, c7 = 1.0 / 7, c9 = 1.0 / 9, c11 = 1.0 / 11, c13 = 1.0 / 13,
                   c15 = 1.0 / 15, c17 = 1.0 / 17;
  double u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
  return u * (((1 + c3 * u2) + u4 * (c5 + c7 * u2)) + u8 * ((c9 + c11 * u2) + u4 * (c13 + c15 * u2)) +
              u8 * u8 * c17);
}

// atan2 for x > 0 (every angle of the conversions within 90 degrees of the
// central meridian): the ratio of the smaller to the larger side, the nearest
// sixteenth, whose arc tangent is tabled, and the series of what is left
// (below 1/32); no branch that depends on the point. Anything else goes to
// the library.
constexpr double Atan_16[17] = {
    0.0,
    0.06241880999595735,
    0.12435499454676144,
    0.18534794999569476,
    0.24497866312686414,
    0.3028848683749714,
    0.35877067027057225,
    0.4124104415973873,
    0.4636476090008061,
    0.5123894603107377,
    0.5585993153435624,
    0.6022873461349642,
    0.6435011087932844,
    0.6823165548747481,
    0.7188299996216245,
    0.7531512809621944,
    0.7853981633974483,
};
constexpr double Pi_2 = 1.5707963267948966;

[[gnu::always_inline]] inline double Atan2(double y, double x) {
  if (!(x > 0) || !(std::fabs(y) < HUGE_VAL)) return std::atan2(y, x);
  double ay = std::fabs(y);
  bool inversa = ay > x;
  double num = inversa ? x : ay, den = inversa ? ay : x;
  int k = static_cast<int>(num / den * 16 + 0.5);
  double c = k * 0.0625;
  double u = (num - c * den) / (den + c * num), u2 = u * u;
  constexpr double c3 = 1.0 / 3, c5 = 1.0 / 5, c7 = 1.0 / 7, c9 = 1.0 / 9, c11 = 1.0 / 11;
  double r = Atan_16[k] + u * ((1 - c3 * u2) + u2 * u2 * ((c5 - c7 * u2) + u2 * u2 * (c9 - c11 * u2)));
  r = inversa ? Pi_2 - r : r;
  return std::copysign(r, y);
}

// sin and cos of an angle within 1.6 radians of zero (latitudes, and the
// rectifying latitude of the inverse): the nearest sixteenth of π, whose sine
// is tabled, and the series of what is left (below π/32); anything else goes
// to the library.
constexpr double Seno_16[9] = {
    0.0,
    0.19509032201612828,
    0.3826834323650898,
    0.5555702330196022,
    0.7071067811865476,
    0.8314696123025452,
    0.9238795325112867,
    0.9807852804032304,
    1.0,
};

[[gnu::always_inline]] inline void Seno_Coseno(double x, double& s, double& c) {
  if (std::fabs(x) < 0.1) {
    // Longitudes near the central meridian: the series alone (exact to 1e-19).
    double x2 = x * x, x4 = x2 * x2;
    s = x * ((1 - x2 * (1.0 / 6)) + x4 * (((1.0 / 120) - x2 * (1.0 / 5040)) + x4 * (1.0 / 362880)));
    c = (1 - x2 * 0.5) + x4 * (((1.0 / 24) - x2 * (1.0 / 720)) + x4 * ((1.0 / 40320) - x2 * (1.0 / 3628800)));
    return;
  }
  if (!(std::fabs(x) <= 1.6)) {
    s = std::sin(x);
    c = std::cos(x);
    return;
  }
  // π/16 in two parts, the first with its last bits clear, so that k times it
  // is exact.
  constexpr double Pi16_1 = 0.1963495408493614, Pi16_2 = 6.737878572697649e-16;
  double ax = std::fabs(x);
  int k = static_cast<int>(ax * 5.092958178940651 + 0.5);
  double r = (ax - k * Pi16_1) - k * Pi16_2, r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  double sr = r * (((1 - r2 * (1.0 / 6)) + r4 * ((1.0 / 120) - r2 * (1.0 / 5040))) +
                   r8 * ((1.0 / 362880) - r2 * (1.0 / 39916800)));
  double cr = ((1 - r2 * 0.5) + r4 * ((1.0 / 24) - r2 * (1.0 / 720))) +
              r8 * (((1.0 / 40320) - r2 * (1.0 / 3628800)) + r4 * (1.0 / 479001600));
  double sk = Seno_16[k], ck = Seno_16[8 - k];
  s = std::copysign(sk * cr + ck * sr, x);
  c = ck * cr - sk * sr;
}

// sin and cos, or sinh and cosh, of a small correction to an angle already
// known.
[[gnu::always_inline]] inline void Seno_Coseno_Pequeno(double d, double& s, double& c) {
  if (std::fabs(d) < 0.005) {
    // Exact to 1e-20.
    double d2 = d * d;
    s = d * (1 - d2 * ((1.0 / 6) - d2 * (1.0 / 120)));
    c = (1 - d2 * 0.5) + d2 * d2 * ((1.0 / 24) - d2 * (1.0 / 720));
  } else {
    s = std::sin(d);
    c = std::cos(d);
  }
}

// sinh and cosh, by their series below 0.1 (exact to 1e-20).
[[gnu::always_inline]] inline void Senh_Cosh(double x, double& sh, double& ch) {
  if (std::fabs(x) < 0.1) {
    double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    sh = x * (((1 + x2 * (1.0 / 6)) + x4 * ((1.0 / 120) + x2 * (1.0 / 5040))) +
              x8 * ((1.0 / 362880) + x2 * (1.0 / 39916800)));
    ch = ((1 + x2 * 0.5) + x4 * ((1.0 / 24) + x2 * (1.0 / 720))) +
         x8 * (((1.0 / 40320) + x2 * (1.0 / 3628800)) + x4 * (1.0 / 479001600));
  } else {
    double e = std::exp(x), ie = 1 / e;
    sh = (e - ie) * 0.5;
    ch = (e + ie) * 0.5;
  }
}

[[gnu::always_inline]] inline void Senh_Cosh_Pequeno(double d, double& sh, double& ch) {
  if (std::fabs(d) < 0.005) {
    // Exact to 1e-20.
    double d2 = d * d;
    sh = d * (1 + d2 * ((1.0 / 6) + d2 * (1.0 / 120)));
    ch = (1 + d2 * 0.5) + d2 * d2 * ((1.0 / 24) + d2 * (1.0 / 720));
  } else {
    sh = std::sinh(d);
    ch = std::cosh(d);
  }
}

// Σ c_j·sin(2j·(ξ + iη)) as sin 2ζ·P(cos 2ζ) with P's coefficients p, given
// sin 2ξ, cos 2ξ, sinh 2η and cosh 2η; the real and imaginary parts out. The
// complex polynomial goes in pairs of terms, which keeps its chain short.
[[gnu::always_inline]] inline void Suma_Serie(const double p[6], double s2x, double c2x, double sh2y, double ch2y,
                                              double& re, double& im) {
  double wr = c2x * ch2y, wi = -s2x * sh2y;              // cos 2ζ
  double w2r = wr * wr - wi * wi, w2i = 2 * wr * wi;     // its square
  double ar = p[0] + p[1] * wr, ai = p[1] * wi;
  double br = p[2] + p[3] * wr, bi = p[3] * wi;
  double cr = p[4] + p[5] * wr, ci = p[5] * wi;
  double tr = br + (w2r * cr - w2i * ci), ti = bi + (w2r * ci + w2i * cr);
  double pr = ar + (w2r * tr - w2i * ti), pi = ai + (w2r * ti + w2i * tr);
  double sr = s2x * ch2y, si = c2x * sh2y;               // sin 2ζ
  re = sr * pr - si * pi;
  im = sr * pi + si * pr;
}

// The conformal latitude χ of φ: its sine and cosine, and χ itself.
[[gnu::always_inline]] inline double Conforme(const Serie_Kruger& k, double phi, double s, double c, double& sx, double& cx) {
  double d = 2 * s * c * Polinomio(k.conforme, s * s);
  double sd, cd;
  Seno_Coseno_Pequeno(d, sd, cd);
  sx = s * cd + c * sd;
  cx = c * cd - s * sd;
  return phi + d;
}

// The rectifying latitude of a latitude of origin (ξ at the central meridian).
double Xi_Origen(Serie_Kruger& k, double lat0) {
  if (lat0 == k.lat0) return k.xi0;
  double phi = lat0 * Rad_Elipsoide;
  double sx, cx;
  double chi = Conforme(k, phi, std::sin(phi), std::cos(phi), sx, cx);
  double re, im;
  Suma_Serie(k.alfa, 2 * sx * cx, cx * cx - sx * sx, 0, 1, re, im);
  k.lat0 = lat0;
  k.xi0 = chi + re;
  return k.xi0;
}

// 1/(k0·A), kept for the last scale factor.
double Inverso_kA(Serie_Kruger& k, double k0) {
  if (k0 != k.k0) {
    k.k0 = k0;
    k.ikA = 1 / (k0 * k.A);
  }
  return k.ikA;
}

SENDERIX_FMA bool Directa(const TDatum& d, double lon, double lat, double& x, double& y, const ParametrosTM& p) {
  double phi = lat * Rad_Elipsoide;
  double dl = (lon - p.Meridiano_Central) * Rad_Elipsoide;
  double s, c, sl, cl;
  Seno_Coseno(phi, s, c);
  if (1 - d.e2 * s * s < 0) return false;
  Serie_Kruger& k = Serie(d);
  Seno_Coseno(dl, sl, cl);
  double sx, cx;
  double chi = Conforme(k, phi, s, c, sx, cx);
  // The spherical transverse Mercator of (χ, Δλ): ξ' = χ + δ with
  // tan δ = sin χ·cos χ·(1 − cos Δλ)/(cos²χ·cos Δλ + sin²χ), a small angle,
  // and tanh η' = cos χ·sin Δλ.
  double Qc = cx * cl, Qs = cx * sl;
  double r2 = sx * sx + Qc * Qc, xi, ir2;
  if (cl > 0) {
    double den = (1 + cl) * (sx * sx + cx * Qc);
    double q = 1 / (den * r2);  // one division for two quotients
    ir2 = den * q;
    xi = chi + Atan_Pequeno(sx * cx * sl * sl * r2 * q);
  } else {
    // Beyond 90 degrees from the central meridian.
    ir2 = 1 / r2;
    xi = std::atan2(sx, Qc);
  }
  double eta = Atanh(Qs);
  double re, im;
  Suma_Serie(k.alfa, 2 * sx * Qc * ir2, (Qc * Qc - sx * sx) * ir2, 2 * Qs * ir2, (1 + Qs * Qs) * ir2, re,
                im);
  double kA = p.Factor_Escala * k.A;
  x = kA * (eta + im) + p.Falso_Este;
  y = kA * (xi + re - Xi_Origen(k, p.Latitud_Origen)) + p.Falso_Norte;
  return true;
}

SENDERIX_FMA bool Inversa(const TDatum& d, double x, double y, double& lon, double& lat, const ParametrosTM& p) {
  if (!(d.e2 < 1)) return false;
  Serie_Kruger& k = Serie(d);
  double ikA = Inverso_kA(k, p.Factor_Escala);
  double xi = (y - p.Falso_Norte) * ikA + Xi_Origen(k, p.Latitud_Origen);
  double eta = (x - p.Falso_Este) * ikA;
  double sx, cx;
  Seno_Coseno(xi, sx, cx);
  double sh, ch;
  Senh_Cosh(eta, sh, ch);
  double re, im;
  Suma_Serie(k.beta, 2 * sx * cx, cx * cx - sx * sx, 2 * sh * ch, ch * ch + sh * sh, re, im);
  // ξ' = ξ − re and η' = η − im: their sines and hyperbolic sines from those
  // of ξ and η, the corrections being small.
  double sr, cr;
  Seno_Coseno_Pequeno(re, sr, cr);
  double sx1 = sx * cr - cx * sr, cx1 = cx * cr + sx * sr;
  double si, ci;
  Senh_Cosh_Pequeno(im, si, ci);
  double sh1 = sh * ci - ch * si, ch1 = ch * ci - sh * si;
  // The conformal latitude χ: sin χ = sin ξ'/cosh η', cos χ = D/cosh η' with
  // D² = sinh²η' + cos²ξ'; it is ξ' + ε with
  // tan ε = −sin ξ'·sinh²η'/((cos ξ' + D)(D·cos ξ' + sin²ξ')), a small angle.
  double D = std::sqrt(sh1 * sh1 + cx1 * cx1);
  double chi, lam, ich;
  if (cx1 > 0) {
    // One division for the three quotients.
    double a = (cx1 + D) * (D * cx1 + sx1 * sx1), q = 1 / (a * ch1 * cx1);
    ich = a * cx1 * q;
    chi = xi - re + Atan_Pequeno(-sx1 * sh1 * sh1 * ch1 * cx1 * q);
    lam = std::fabs(sh1) < 0.1 * cx1 ? Atan_Pequeno(sh1 * a * ch1 * q) : Atan2(sh1, cx1);
  } else {
    ich = 1 / ch1;
    chi = std::atan2(sx1, D);
    lam = std::atan2(sh1, cx1);
  }
  double sc = sx1 * ich, cc = D * ich;
  double phi = chi + 2 * sc * cc * Polinomio(k.geografica, sc * sc);
  lon = p.Meridiano_Central + lam * Grados;
  lat = phi * Grados;
  return true;
}

}  // namespace

double Arco_Meridiano(double latitud, int datum) { return Arco(Lista_Datums.Datum(datum), latitud); }

bool Radio_Normal(double latitud, int datum, double& radio) {
  const TDatum& d = Lista_Datums.Datum(datum);
  double s = std::sin(latitud);
  double w = 1 - d.e2 * s * s;
  if (w < 0) return false;
  radio = d.a / std::sqrt(w);
  return true;
}

double Latitud_Rectificada(double arco, int datum) { return Rectificada(Lista_Datums.Datum(datum), arco); }

double Latitud_Pie(double mu, int datum) { return Pie(Lista_Datums.Datum(datum), mu); }

bool Serie_TM_Directa(const TPuntoGrados& g, double& x, double& y, int datum, const ParametrosTM& p) {
  return Directa(Lista_Datums.Datum(datum), g.x, g.y, x, y, p);
}

size_t Serie_TM_Directa_Lote(int datum, const ParametrosTM& p, const double* lon, const double* lat,
                             size_t paso_entrada, double* x, double* y, size_t paso_salida, size_t n, bool* ok) {
  if (datum == -1) datum = Indice_Datum_Configurado();
  const TDatum& d = Lista_Datums.Datum(datum);
  const char* ln = reinterpret_cast<const char*>(lon);
  const char* lt = reinterpret_cast<const char*>(lat);
  char* sx = reinterpret_cast<char*>(x);
  char* sy = reinterpret_cast<char*>(y);
  size_t bien = 0;
  for (size_t i = 0; i < n; ++i) {
    double px = 0, py = 0;
    const bool si = Directa(d, *reinterpret_cast<const double*>(ln + i * paso_entrada),
                            *reinterpret_cast<const double*>(lt + i * paso_entrada), px, py, p);
    *reinterpret_cast<double*>(sx + i * paso_salida) = px;
    *reinterpret_cast<double*>(sy + i * paso_salida) = py;
    if (ok) ok[i] = si;
    bien += si;
  }
  return bien;
}

bool Serie_TM_Inversa(double x, double y, TPuntoGrados& g, int datum, const ParametrosTM& p) {
  double lon, lat;
  if (!Inversa(Lista_Datums.Datum(datum), x, y, lon, lat, p)) return false;
  g.x = lon;
  g.y = lat;
  return true;
}

void Parametros_UTM(ParametrosTM& p, const TZonaUTM& zona) {
  p.Meridiano_Central = zona.Numero * 6 - 183;
  p.Latitud_Origen = 0;
  p.Falso_Norte = zona.Es_Sur() ? 10000000 : 0;
  p.Falso_Este = 500000;
  p.Factor_Escala = 0.9996;
}

int Zona_Por_Longitud(double longitud) {
  // Values from damaged files: no zone to find, and no conversion may overflow.
  if (!(longitud > -1000 && longitud < 1000)) return longitud > 0 ? 60 : 1;
  int z = static_cast<int>(longitud / 6);
  if (longitud < 0) --z;
  z += 31;
  // 180 (and -180) lie on the edge of the numbering; zones run 1 to 60.
  if (z > 60) z = 60;
  if (z < 1) z = 1;
  return z;
}

bool Grados_a_UTM(const TPuntoGrados& g, TPuntoUTM& u, int origen, int destino, DString& error,
                  const TZonaUTM* zona) {
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  TPuntoGrados p(g);
  if (origen != destino && !Transforma_Grados_Datum(p, origen, destino, error)) return false;
  u.Altitud = static_cast<float>(p.Altitud);
  TZonaUTM z;
  if (zona) {
    z = *zona;
  } else {
    z.Numero = static_cast<int8_t>(Zona_Por_Longitud(p.x));
    z.Letra_Por_Latitud(p.y);
  }
  ParametrosTM par;
  Parametros_UTM(par, z);
  if (!Directa(Lista_Datums.Datum(destino), p.x, p.y, u.x, u.y, par)) return false;
  u.Zona = z;
  return true;
}

bool TM_a_Grados(const TPuntoUTM& u, TPuntoGrados& g, int origen, int destino, DString& error) {
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  // The limit holds for the distance from the equator, not for the northing
  // with its southern false northing.
  if (std::fabs(Norte_Verdadero(u.y, u.Zona)) > Max_Norte_UTM) {
    error = "utm.y superior a 9886785";
    return false;
  }
  g.Altitud = u.Altitud;
  ParametrosTM par;
  Parametros_UTM(par, u.Zona);
  if (!Inversa(Lista_Datums.Datum(origen), u.x, u.y, g.x, g.y, par)) {
    error = "error in TM_a_Grados";
    return false;
  }
  if (origen != destino) return Transforma_Grados_Datum(g, origen, destino, error);
  return true;
}

bool UTM_Cambia_Datum(TPuntoUTM& u, int origen, int destino, DString& error) {
  if (!Lista_Datums.Es_Indice(Indice_Datum_Configurado())) Pon_Indice_Datum_Configurado(0);
  if (origen == -1) origen = Indice_Datum_Configurado();
  if (destino == -1) destino = Indice_Datum_Configurado();
  if (origen == destino) return true;
  TPuntoGrados g;
  if (!TM_a_Grados(u, g, origen, origen, error)) return false;
  if (!Transforma_Grados_Datum(g, origen, destino, error)) return false;
  return Grados_a_UTM(g, u, destino, destino, error);
}

bool UTM_Cambia_Zona(TPuntoUTM& u, const TZonaUTM& zona, DString& error) {
  if (u.Zona.Iguales(zona)) return true;
  TPuntoGrados g;
  if (!TM_a_Grados(u, g, -1, -1, error)) return false;
  return Grados_a_UTM(g, u, -1, -1, error, &zona);
}
