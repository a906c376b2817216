/*
 * Converts between longitude/latitude in degrees and plane metres on an Albers cone. Both
 * directions call Calcula_Constantes for the ellipsoid they are given, so they follow a changed
 * parallel or origin even before Precalcula runs again. Factor_Q turns a latitude into the
 * authalic q that sets the radius on the cone, and Latitud_Desde_Q turns it back. On a southern
 * cone n, rho and rho0 are all negative, and both directions rely on that sign.
 */
#include "Proy_albers.h"

#include <algorithm>
#include <cmath>

#include "Proy_conicas_util.h"
#include "Punt_grados.h"

using namespace conicas;

double Arcoseno_Acotado(double x) {
  // A NaN fails both comparisons and goes on to asin unchanged.
  if (x > 1) x = 1;
  else if (x < -1) x = -1;
  return std::asin(x);
}

void Seno_Coseno(double phi, double& s, double& c) {
  s = std::sin(phi);
  c = std::cos(phi);
}

double Factor_M_Albers(double e, double s, double c) { return c / Mat_Sqrt(1 - (e * s) * (e * s)); }

double Factor_Q(double e, double s) {
  // For a tiny e the logarithm term becomes 0/0. Its limit makes q twice the sine, so s = 0.5
  // gives q = 1.
  if (e > 1e-7) {
    double es = e * s;
    return (1 - e * e) * (s / (1 - es * es) - (0.5 / e) * Mat_Log((1 - es) / (1 + es)));
  }
  return 2 * s;
}

double Latitud_Desde_Q(double e, double q, bool& error) {
  error = false;
  // Exact on a sphere, where q = 2 sin(phi); on an ellipsoid it is the starting value for Newton.
  double phi = Arcoseno_Acotado(q / 2);
  if (e < 1e-10) return phi;
  for (int i = 0; i < 25; ++i) {
    double s, c;
    Seno_Coseno(phi, s, c);
    double con = e * s, com = 1 - con * con;
    // The step is (q - Factor_Q(phi)) over the derivative of Factor_Q. It divides by the cosine,
    // so the caller settles the poles before coming here.
    double dphi = (com * com / (2 * c)) * (q / (1 - e * e) - s / com + (0.5 / e) * std::log((1 - con) / (1 + con)));
    phi += dphi;
    if (std::fabs(dphi) <= 1e-7) return phi;
  }
  error = true;
  return 0;
}

TProyeccionAlbers::TProyeccionAlbers() : TProyeccionVirtual(Numero_Proyeccion) {
  Metrico = 1;
  Datum = -1;
}

void TProyeccionAlbers::Escribe_Parametros(DString& texto) const { Escribe_Parametros_Cono(texto, *this); }

bool TProyeccionAlbers::Lee_Parametros(const Vector<DString>& campos) {
  if (!Lee_Parametros_Cono(campos, *this)) return false;
  // True means that the fields were read; whether they make a cone is not reported here.
  Precalcula();
  return true;
}

bool TProyeccionAlbers::Calcula_Constantes(const TDatum& d, TConstantesAlbers& k) const {
  double p1 = Rad(Paralelo_1), p2 = Rad(Paralelo_2), p0 = Rad(Latitud_Origen);
  k.a = d.a;
  k.b = d.b;
  k.e2 = 1 - (k.b / k.a) * (k.b / k.a);
  k.e = std::sqrt(std::max(k.e2, 0.0));
  double s1, c1, s2, c2;
  Seno_Coseno(p1, s1, c1);
  Seno_Coseno(p2, s2, c2);
  double m1 = Factor_M_Albers(k.e, s1, c1), q1 = Factor_Q(k.e, s1);
  double m2 = Factor_M_Albers(k.e, s2, c2), q2 = Factor_Q(k.e, s2);
  double q0 = Factor_Q(k.e, std::sin(p0));
  // With equal parallels the quotient is 0/0 and its limit is the sine of the parallel. Parallels
  // 30 and -30 give m1 = m2, so n = 0 and the next test refuses them.
  k.n = std::fabs(p1 - p2) > 1e-10 ? (m1 * m1 - m2 * m2) / (q2 - q1) : s1;
  // Parallels symmetric about the equator (or both on it) make no cone.
  if (!(std::fabs(k.n) >= 1e-10)) return false;
  k.C = m1 * m1 + k.n * q1;
  double r = k.C - k.n * q0;
  // A negative value has no real radius: the origin latitude is off this cone.
  if (r < 0) return false;
  k.rho0 = k.a * std::sqrt(r) / k.n;
  return std::isfinite(k.rho0);
}

bool TProyeccionAlbers::Precalcula() {
  phi1 = Rad(Paralelo_1);
  phi2 = Rad(Paralelo_2);
  phi0 = Rad(Latitud_Origen);
  lam0 = Rad(Longitud_Origen);
  const TDatum* d = Datum_De(Indice_Datum);
  if (!d) return false;
  TConstantesAlbers k;
  bool ok = Calcula_Constantes(*d, k);
  // Copied even after a failure; constants that were not reached are then 0.
  a = k.a;
  b = k.b;
  e2 = k.e2;
  e = k.e;
  n = k.n;
  C = k.C;
  rho0 = k.rho0;
  return ok;
}

bool TProyeccionAlbers::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  const TDatum* d = Datum_De(datum);
  TConstantesAlbers k;
  if (!d || !Calcula_Constantes(*d, k)) return false;
  double phi = Rad(g.y);
  double lam = Rad(g.x) - Rad(Longitud_Origen);
  double q = Factor_Q(k.e, std::sin(phi));
  // At the origin latitude rho equals rho0, so on the central meridian the result is exactly
  // Falso_Este, Falso_Norte.
  double rho = k.a * Mat_Sqrt(k.C - k.n * q) / k.n;
  double theta = k.n * Ajusta_Longitud(lam);
  xyz.x = Falso_Este + rho * std::sin(theta);
  xyz.y = Falso_Norte + k.rho0 - rho * std::cos(theta);
  return true;
}

bool TProyeccionAlbers::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  const TDatum* d = Datum_De(datum);
  TConstantesAlbers k;
  if (!d || !Calcula_Constantes(*d, k)) return false;
  double x = xyz.x - Falso_Este;
  double y = k.rho0 - (xyz.y - Falso_Norte);
  double rho, s;
  if (k.n >= 0) {
    rho = std::sqrt(x * x + y * y);
    s = 1;
  } else {
    // rho takes the sign of n, and s turns both atan2 arguments round, so theta is again the angle
    // the direct conversion used.
    rho = -std::sqrt(x * x + y * y);
    s = -1;
  }
  double theta = 0;
  if (rho != 0) theta = std::atan2(s * x, s * y);
  double rn = rho * k.n / k.a;
  double q = (k.C - rn * rn) / k.n;
  double phi;
  bool error = false;
  if (k.e >= 1e-10) {
    // ec is q at the pole. Within 1e-10 of it the latitude is set directly, because the Newton
    // step would divide by a cosine near 0.
    double ec = 1 - (1 - k.e2) / (2 * k.e) * std::log((1 - k.e) / (1 + k.e));
    if (std::fabs(std::fabs(ec) - std::fabs(q)) > 1e-10) {
      phi = Latitud_Desde_Q(k.e, q, error);
      if (error) return false;
    } else {
      phi = q >= 0 ? Pi / 2 : -Pi / 2;
    }
  } else {
    phi = Latitud_Desde_Q(k.e, q, error);
    if (error) return false;
  }
  double lam = Ajusta_Longitud(theta / k.n + Rad(Longitud_Origen));
  if (!std::isfinite(lam) || !std::isfinite(phi)) return false;
  g.x = Deg(lam);
  g.y = Deg(phi);
  return true;
}

TProyeccionVirtual* TProyeccionAlbers::Clona() const { return Clona_Cono(*this); }

void TProyeccionAlbers::Parametros(TParamsProy& params, uint8_t) { Anyade_Parametros_Cono(params, *this); }

void TProyeccionAlbers::Dentro_de_Rango(TRectCoord& r) const { Limita_Banda(r, Paralelo_1, Paralelo_2); }
