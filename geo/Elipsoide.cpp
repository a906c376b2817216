#include "Elipsoide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Datums.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

constexpr double Rad = 3.141592653589793 * (1.0 / 180.0);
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
// the central meridian. Latitudes pass through the conformal latitude exactly.

// The coefficients of one ellipsoid, kept per thread for the last one used.
struct Serie_Kruger {
  double a = -1, e2 = -1;  // the ellipsoid they belong to
  double e = 0;
  double A = 0;            // radius of the rectifying sphere
  double alfa[6] = {};     // forward, orders 2, 4 ... 12 of the angle
  double beta[6] = {};     // inverse
  double lat0 = std::numeric_limits<double>::quiet_NaN();
  double xi0 = 0;          // rectifying latitude (radians) of lat0
};

Serie_Kruger& Serie(const TDatum& d) {
  thread_local Serie_Kruger s;
  if (s.a == d.a && s.e2 == d.e2) return s;
  double n = d.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  s.a = d.a;
  s.e2 = d.e2;
  s.e = d.e;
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
  s.lat0 = std::numeric_limits<double>::quiet_NaN();
  return s;
}

// sinh(e·atanh(e·x)): the step between the geographic and the conformal
// latitude. For the ellipsoids of the earth e·x is below 0.1 and short
// power series give it to the last bit without calling a library function.
double Sigma(double e, double x) {
  double u = e * x;
  double q;
  if (std::fabs(u) < 0.1) {
    double u2 = u * u;
    q = e * u *
        (1 + u2 * (1.0 / 3 + u2 * (1.0 / 5 + u2 * (1.0 / 7 + u2 * (1.0 / 9 + u2 * (1.0 / 11 +
                                                                               u2 * (1.0 / 13 + u2 / 15)))))));
  } else {
    q = e * std::atanh(u);
  }
  if (std::fabs(q) < 0.01) {
    double q2 = q * q;
    return q * (1 + q2 * (1.0 / 6 + q2 * (1.0 / 120 + q2 / 5040)));
  }
  return std::sinh(q);
}

// Σ c[j]·sin(2(j+1)·(ξ + iη)) by Clenshaw's recurrence, given sin 2ξ, cos 2ξ,
// sinh 2η and cosh 2η; the real and imaginary parts out.
void Suma_Clenshaw(const double c[6], double s2x, double c2x, double sh2y, double ch2y, double& re, double& im) {
  double ar = 2 * c2x * ch2y, ai = -2 * s2x * sh2y;
  double y1r = 0, y1i = 0, y2r = 0, y2i = 0;
  for (int j = 5; j >= 0; --j) {
    double yr = c[j] + ar * y1r - ai * y1i - y2r;
    double yi = ar * y1i + ai * y1r - y2i;
    y2r = y1r;
    y2i = y1i;
    y1r = yr;
    y1i = yi;
  }
  double sr = s2x * ch2y, si = c2x * sh2y;
  re = sr * y1r - si * y1i;
  im = sr * y1i + si * y1r;
}

// The rectifying latitude of a latitude, through the cached coefficients.
double Xi_Origen(Serie_Kruger& k, double lat0) {
  if (lat0 == k.lat0) return k.xi0;
  double phi = lat0 * Rad;
  double s = std::sin(phi), c = std::cos(phi);
  double sg = Sigma(k.e, s);
  double P = s * std::sqrt(1 + sg * sg) - sg, Q = c;
  double chi = std::atan2(P, Q);
  double r2 = P * P + Q * Q;
  double re, im;
  Suma_Clenshaw(k.alfa, 2 * P * Q / r2, (Q * Q - P * P) / r2, 0, 1, re, im);
  k.lat0 = lat0;
  k.xi0 = chi + re;
  return k.xi0;
}

bool Directa(const TDatum& d, double lon, double lat, double& x, double& y, const ParametrosTM& p) {
  double phi = lat * Rad;
  double dl = (lon - p.Meridiano_Central) * Rad;
  double s = std::sin(phi), c = std::cos(phi);
  if (1 - d.e2 * s * s < 0) return false;
  Serie_Kruger& k = Serie(d);
  double sl = std::sin(dl), cl = std::cos(dl);
  // Conformal latitude χ as tan χ = P/Q, scaled by cos φ so that the poles
  // need no special case.
  double sg = Sigma(k.e, s);
  double P = s * std::sqrt(1 + sg * sg) - sg, Q = c;
  // The spherical transverse Mercator of (χ, Δλ): ξ' and η'.
  double Qc = Q * cl, Qs = Q * sl;
  double r2 = P * P + Qc * Qc, h2 = P * P + Q * Q;
  double r = std::sqrt(r2), h = std::sqrt(h2);
  double xi = std::atan2(P, Qc);
  double eta = std::asinh(Qs / r);
  double re, im;
  Suma_Clenshaw(k.alfa, 2 * P * Qc / r2, (Qc * Qc - P * P) / r2, 2 * Qs * h / r2, (h2 + Qs * Qs) / r2, re, im);
  double kA = p.Factor_Escala * k.A;
  x = kA * (eta + im) + p.Falso_Este;
  y = kA * (xi + re - Xi_Origen(k, p.Latitud_Origen)) + p.Falso_Norte;
  return true;
}

bool Inversa(const TDatum& d, double x, double y, double& lon, double& lat, const ParametrosTM& p) {
  if (!(d.e2 < 1)) return false;
  Serie_Kruger& k = Serie(d);
  double kA = p.Factor_Escala * k.A;
  double xi = (y - p.Falso_Norte) / kA + Xi_Origen(k, p.Latitud_Origen);
  double eta = (x - p.Falso_Este) / kA;
  double s2x = std::sin(2 * xi), c2x = std::cos(2 * xi);
  double ex = std::exp(2 * eta), iex = 1 / ex;
  double re, im;
  Suma_Clenshaw(k.beta, s2x, c2x, (ex - iex) / 2, (ex + iex) / 2, re, im);
  double xi1 = xi - re, eta1 = eta - im;
  double e1 = std::exp(eta1);
  double sh = (e1 - 1 / e1) / 2;
  double sx = std::sin(xi1), cx = std::cos(xi1);
  // tan of the conformal latitude, then the geographic one by Newton's method
  // on τ = tan φ (two steps reach the last bit).
  double taup = sx / std::sqrt(sh * sh + cx * cx);
  double e2m = 1 - d.e2;
  double tau = taup / e2m;
  double tol = 1.5e-9 * std::max(1.0, std::fabs(taup));
  if (std::fabs(tau) < 1.3e8) {
    for (int i = 0; i < 5; ++i) {
      double t1 = std::sqrt(1 + tau * tau);
      double sg = Sigma(k.e, tau / t1);
      double taupa = std::sqrt(1 + sg * sg) * tau - sg * t1;
      double dtau = (taup - taupa) * (1 + e2m * tau * tau) / (e2m * t1 * std::sqrt(1 + taupa * taupa));
      tau += dtau;
      if (!(std::fabs(dtau) >= tol)) break;
    }
  }
  lon = p.Meridiano_Central + std::atan2(sh, cx) * Grados;
  lat = std::atan(tau) * Grados;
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
