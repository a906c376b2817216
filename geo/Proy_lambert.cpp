/*
 * Converts between degrees and metres on Lambert conformal cones, defined by two standard
 * parallels or by an origin latitude with a scale factor. A conversion gets a local cone through
 * Cono_De_Datum, and Directa or Inversa then works on it. Cono_Para hands out the kept Cono_Previo
 * when ellipsoid and shape parameters match, and otherwise calculates the cone without storing it.
 * Precalcula renews the kept cone and the member constants. The central meridian and false offsets
 * are read at each conversion, so they are no part of the match.
 */
#include "Proy_lambert.h"

#include <algorithm>
#include <cmath>

#include "Errores_qor.h"
#include "Proy_conicas_util.h"
#include "Punt_grados.h"

using namespace conicas;

namespace {
// 0.1 arc-second in radians: where the inverse latitude stops.
constexpr double Tolerancia_Inversa = (1.0 / 36000) * Pi / 180;
// Converges in a handful of steps for any real ellipsoid; a NaN never does.
constexpr int Max_Iteraciones_Inversa = 50;
}  // namespace

// ---------------------------------------------------------------- common cone

double TBaseLambert::Factor_M(double phi, double e) {
  // The radius of the parallel as a fraction of a: 1 on the equator, falling to about 0 at the
  // poles.
  double s = std::sin(phi);
  return std::cos(phi) / Mat_Sqrt(1 - e * e * s * s);
}

bool TBaseLambert::Factor_T(double phi, double e, double& t) {
  // t is 1 on the equator, nears 0 at the north pole and grows without limit towards the south
  // pole, which the bound refuses. The negated test refuses a NaN as well. On failure t is not
  // written.
  double tg = std::tan(Pi / 4 - phi / 2);
  if (!(std::fabs(tg) <= 1e10)) return false;
  double s = std::sin(phi);
  t = tg / Mat_Pow((1 - e * s) / (1 + e * s), e / 2);
  return true;
}

// The 1SP class overrides this to apply its scale factor, so rho0 and the radii in Directa are
// scaled alike.
double TBaseLambert::Radio(double t, const TConoLambert& c) const { return c.a * c.F * Mat_Pow(t, c.n); }

bool TBaseLambert::Cono_Previo_Vale(const TDatum& d, double k0_, double k1, double k2) const {
  const TConoLambert& p = Cono_Previo;
  // A kept a of 0 means that no cone is held. The comparisons are exact: the smallest change of a
  // parameter leads to a new calculation. Datums that share an ellipsoid share the kept cone.
  return p.a != 0 && p.a == d.a && p.e == d.e && p.clave[0] == k0_ && p.clave[1] == k1 && p.clave[2] == k2;
}

bool TBaseLambert::Cono_De_Datum(int datum, TConoLambert& c) const {
  const TDatum* d = Datum_De(datum);
  return d && Cono_Para(*d, c);
}

const TDatum* TBaseLambert::Datum_Precalculo() {
  // Emptied before anything can fail, so a Precalcula that stops early leaves no cone of older
  // parameters behind.
  Cono_Previo = TConoLambert();
  return Datum_De(-1);
}

bool TBaseLambert::Precalcula_Cono(const TDatum& d) {
  TConoLambert c;
  // On failure n, F and rho0 keep their former values; only the result tells.
  if (!Calcula_Cono(d, c)) return false;
  n = c.n;
  F = c.F;
  rho0 = c.rho0;
  Cono_Previo = c;
  return true;
}

bool TBaseLambert::Directa(const TConoLambert& c, const TPuntoGrados& g, vector3D& xyz) const {
  double phi = Rad(g.y), lam = Rad(g.x);
  double t;
  // A negative t comes from a latitude beyond the north pole.
  if (!Factor_T(phi, c.e, t) || t < 0) return false;
  // The apex of a southern cone (t = 0 with n < 0) lies at infinity.
  if (t == 0 && c.n < 0) return false;
  // F has the sign of n, so a southern cone has negative r and rho0. With theta negative too for
  // points east of the origin, x still grows eastwards.
  double r = Radio(t, c);
  double theta = c.n * (lam - Rad(Longitud_Origen));
  double x = Falso_Este + r * std::sin(theta);
  double y = Falso_Norte + c.rho0 - r * std::cos(theta);
  // xyz is written only once both values are finite, so a refused point leaves it untouched.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  xyz.x = x;
  xyz.y = y;
  return true;
}

bool TBaseLambert::Inversa(const TConoLambert& c, double x, double y, double min_aF, TPuntoGrados& g) const {
  // N and E are measured from the apex of the cone, N towards the origin.
  double N = c.rho0 - (y - Falso_Norte);
  double E = x - Falso_Este;
  double r = std::sqrt(E * E + N * N);
  // Gives r the sign of F, so that the quotient below is positive on southern cones too.
  if (c.n < 0) r = -r;
  // F does not contain k0, so the scale that Radio applied is taken out here; the cone on two
  // parallels sets it to 1.
  double aF = c.a * c.F * c.k0;
  if (!(std::fabs(c.a * c.F) >= min_aF)) return false;
  double base = r / aF;
  if (!(base >= 0) || !std::isfinite(base)) return false;
  double t = std::pow(base, 1 / c.n);
  if (!std::isfinite(t)) return false;
  double phi = 0;
  bool convergido = false;
  // The latitude appears on both sides of the equation, so it is found by repeated substitution.
  // Starting from 0, the first pass gives the latitude on a sphere and later ones add the
  // flattening. For t = 1 the first pass gives 90 - 2 * 45 = 0 degrees, no change, and the loop
  // ends on the equator.
  for (int i = 0; i < Max_Iteraciones_Inversa; ++i) {
    double s = std::sin(phi);
    double razon = (1 - c.e * s) / (1 + c.e * s);
    if (!(razon >= 0)) return false;
    double nuevo = Pi / 2 - 2 * std::atan(t * std::pow(razon, c.e / 2));
    double delta = std::fabs(nuevo - phi);
    phi = nuevo;
    if (delta <= Tolerancia_Inversa) {
      convergido = true;
      break;
    }
  }
  if (!convergido) return false;
  // The one-argument arc tangent: the cone never spans half a turn.
  double theta = std::atan(E / N);
  double lam = theta / c.n + Rad(Longitud_Origen);
  // At the apex E and N are both 0, the quotient is NaN, and the point is refused here.
  if (!std::isfinite(lam)) return false;
  g.x = Deg(lam);
  g.y = Deg(phi);
  return true;
}

// ---------------------------------------------------------------- two standard parallels

TProyeccionLambert_2SP::TProyeccionLambert_2SP() : TProyeccionLambert_2SP(Numero_Proyeccion) {}

TProyeccionLambert_2SP::TProyeccionLambert_2SP(int numero) : TProyeccionVirtual(numero) {
  Metrico = 1;
  Datum = -1;
}

// The derived constants are not copied; they need a Precalcula afterwards.
void TProyeccionLambert_2SP::Copia_Parametros(const TProyeccionLambert_2SP& o) { Copia_Parametros_Cono(*this, o); }

void TProyeccionLambert_2SP::Escribe_Parametros(DString& texto) const { Escribe_Parametros_Cono(texto, *this); }

bool TProyeccionLambert_2SP::Lee_Parametros(const Vector<DString>& campos) {
  if (!Lee_Parametros_Cono(campos, *this)) return false;
  Precalcula();
  return true;
}

bool TProyeccionLambert_2SP::Lee_Parametros_Ozi(const Vector<DString>& campos) {
  if (campos.Num_Elems() < 8) return false;
  Longitud_Origen = Campo(campos, 2);
  // Fields 1 and 3 are not read. The layout has no origin latitude in use, so the mean of the
  // parallels stands in: 44 and 49 give 46.5.
  Falso_Este = Campo(campos, 4);
  Falso_Norte = Campo(campos, 5);
  Paralelo_1 = Campo(campos, 6);
  Paralelo_2 = Campo(campos, 7);
  Latitud_Origen = (Paralelo_1 + Paralelo_2) / 2;
  Precalcula();
  return true;
}

bool TProyeccionLambert_2SP::Cono_Para(const TDatum& d, TConoLambert& c) const {
  // The three values must come in the order in which Calcula_Cono fills clave, or the kept cone
  // would not be recognised.
  if (!Cono_Previo_Vale(d, Paralelo_1, Paralelo_2, Latitud_Origen)) return Calcula_Cono(d, c);
  c = Cono_Previo;
  return true;
}

bool TProyeccionLambert_2SP::Calcula_Cono(const TDatum& d, TConoLambert& c) const {
  c.clave[0] = Paralelo_1;
  c.clave[1] = Paralelo_2;
  c.clave[2] = Latitud_Origen;
  c.a = d.a;
  c.e = d.e;
  c.k0 = 1;
  double p1 = Rad(Paralelo_1), p2 = Rad(Paralelo_2), p0 = Rad(Latitud_Origen);
  double M1 = Factor_M(p1, c.e), M2 = Factor_M(p2, c.e);
  double T1, T2, T0;
  if (!Factor_T(p1, c.e, T1) || !Factor_T(p2, c.e, T2)) return false;
  // The logarithms below need positive values, which rules out parallels at a pole.
  if (!(M1 > 0) || !(M2 > 0) || !(T1 > 0) || !(T2 > 0)) return false;
  // Parallels symmetric about the equator have equal M, so n is 0 and the next test refuses them.
  c.n = (std::log(M1) - std::log(M2)) / (std::log(T1) - std::log(T2));
  if (!(std::fabs(c.n) >= 1e-8)) return false;  // also equal parallels (0/0)
  // This F makes the radius at the first parallel a * M1 / n, which is true scale there; n is
  // chosen so that the second parallel is true as well.
  c.F = M1 / (c.n * std::pow(T1, c.n));
  if (!(std::fabs(c.F) >= 1e-9) || !std::isfinite(c.F)) return false;
  if (!Factor_T(p0, c.e, T0)) return false;
  c.rho0 = Radio(T0, c);
  return std::isfinite(c.rho0);
}

bool TProyeccionLambert_2SP::Precalcula() {
  const TDatum* d = Datum_Precalculo();
  if (!d) return false;
  phi1 = Rad(Paralelo_1);
  phi2 = Rad(Paralelo_2);
  phi0 = Rad(Latitud_Origen);
  lam0 = Rad(Longitud_Origen);
  m1 = Factor_M(phi1, d->e);
  m2 = Factor_M(phi2, d->e);
  // The results are not tested here because Calcula_Cono repeats the checks; a refused latitude
  // leaves the old t in its member.
  Factor_T(phi1, d->e, t1);
  Factor_T(phi2, d->e, t2);
  Factor_T(phi0, d->e, t0);
  return Precalcula_Cono(*d);
}

bool TProyeccionLambert_2SP::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  TConoLambert c;
  return Cono_De_Datum(datum, c) && Directa(c, g, xyz);
}

bool TProyeccionLambert_2SP::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  TConoLambert c;
  if (!Cono_De_Datum(datum, c)) return false;
  // Stricter than the 1e-8 of Calcula_Cono, since Inversa raises to the power 1 / n. A cone
  // between the two limits converts forwards only.
  if (!(std::fabs(c.n) >= 1e-5)) return false;
  double norte = xyz.y;
  Ajusta_Norte(norte);
  if (!Inversa(c, xyz.x, norte, 1e-4, g)) return false;
  g.Altitud = xyz.z;
  return true;
}

TProyeccionVirtual* TProyeccionLambert_2SP::Clona() const { return Clona_Cono(*this); }

void TProyeccionLambert_2SP::Parametros(TParamsProy& params, uint8_t) { Anyade_Parametros_Cono(params, *this); }

void TProyeccionLambert_2SP::Dentro_de_Rango(TRectCoord& r) const { Limita_Banda(r, Paralelo_1, Paralelo_2); }

bool TProyeccionLambert_2SP::Lee_ECW(const char*, const char*, const char*, DString&) { return false; }

// ---------------------------------------------------------------- one standard parallel

TProyeccionLambert_1SP::TProyeccionLambert_1SP() : TProyeccionVirtual(Numero_Proyeccion) {
  Metrico = 1;
  Datum = -1;
  Longitud_Origen = -77;
  Falso_Este = 250000;
  Falso_Norte = 150000;
}

double TProyeccionLambert_1SP::Radio(double t, const TConoLambert& c) const {
  return TBaseLambert::Radio(t, c) * c.k0;
}

void TProyeccionLambert_1SP::Escribe_Parametros(DString& texto) const {
  // Same order as fields 1 to 5 of Lee_Parametros. Field 0 is not written here, yet the reader
  // counts it.
  Escribe(texto, Latitud_Origen);
  Escribe(texto, Longitud_Origen);
  Escribe(texto, Falso_Este);
  Escribe(texto, Falso_Norte);
  Escribe(texto, k0);
}

bool TProyeccionLambert_1SP::Lee_Parametros(const Vector<DString>& campos) {
  if (campos.Num_Elems() < 6) return false;
  Latitud_Origen = Campo(campos, 1);
  Longitud_Origen = Campo(campos, 2);
  Falso_Este = Campo(campos, 3);
  Falso_Norte = Campo(campos, 4);
  k0 = Campo(campos, 5);
  Precalcula();
  return true;
}

bool TProyeccionLambert_1SP::Cono_Para(const TDatum& d, TConoLambert& c) const {
  // Two parameters shape this cone. The 0 fills the third place and must equal the clave[2] set in
  // Calcula_Cono.
  if (!Cono_Previo_Vale(d, Latitud_Origen, k0, 0)) return Calcula_Cono(d, c);
  c = Cono_Previo;
  return true;
}

bool TProyeccionLambert_1SP::Calcula_Cono(const TDatum& d, TConoLambert& c) const {
  c.clave[0] = Latitud_Origen;
  c.clave[1] = k0;
  c.clave[2] = 0;
  c.a = d.a;
  c.e = d.e;
  c.k0 = k0;
  double p0 = Rad(Latitud_Origen);
  double T0;
  if (!Factor_T(p0, c.e, T0)) return false;
  // A single parallel touches the cone, so n is simply its sine, negative in the south.
  c.n = std::sin(p0);
  // An origin on the equator makes no cone.
  if (!(std::fabs(c.n) >= 1e-8)) return false;
  double M0 = Factor_M(p0, c.e);
  // T0 is about half the distance to the north pole in radians, so this refuses origins within
  // some 2e-5 radians of it.
  if (!(T0 >= 1e-5)) return false;
  c.F = M0 / (c.n * std::pow(T0, c.n));
  // Radio includes k0, so the origin maps exactly to the false easting and northing whatever the
  // scale.
  c.rho0 = Radio(T0, c);
  return std::isfinite(c.F) && std::isfinite(c.rho0);
}

bool TProyeccionLambert_1SP::Precalcula() {
  const TDatum* d = Datum_Precalculo();
  if (!d) return false;
  phi0 = Rad(Latitud_Origen);
  lam0 = Rad(Longitud_Origen);
  Factor_T(phi0, d->e, t0);
  m0 = Factor_M(phi0, d->e);
  return Precalcula_Cono(*d);
}

bool TProyeccionLambert_1SP::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  TConoLambert c;
  return Cono_De_Datum(datum, c) && Directa(c, g, xyz);
}

bool TProyeccionLambert_1SP::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  TConoLambert c;
  return Cono_De_Datum(datum, c) && Inversa(c, xyz.x, xyz.y, 1e-6, g);
}

TProyeccionVirtual* TProyeccionLambert_1SP::Clona() const {
  auto* c = new TProyeccionLambert_1SP;
  c->Latitud_Origen = Latitud_Origen;
  c->Longitud_Origen = Longitud_Origen;
  c->Falso_Este = Falso_Este;
  c->Falso_Norte = Falso_Norte;
  c->k0 = k0;
  // Needed after the parameters are set, so that the copy holds a cone and constants of its own.
  c->Precalcula();
  return c;
}

void TProyeccionLambert_1SP::Parametros(TParamsProy& params, uint8_t) {
  params.Anyade_Angulo(&Latitud_Origen, "Latitude of Origin", 1);
  params.Anyade_Angulo(&Longitud_Origen, "Longitud of Origin", 0);
  params.Anyade_Real(&Falso_Este, "False Easting");
  params.Anyade_Real(&Falso_Norte, "False Northing");
  params.Anyade_Real(&k0, "Scale Factor");
}

bool TProyeccionLambert_1SP::Es_Seleccionable(uint8_t) const { return Hay_Depurador(); }

// ---------------------------------------------------------------- zones

TProyeccionLambert_Zona::TProyeccionLambert_Zona(int numero, double std1, double std2, double lat0,
                                                 double lon0, double fe, double fn)
    : TProyeccionFija(numero) {
  Datum = Lista_Datums.Busca_Nombre("NTF France");
  Pon_Parametros_Cono(*this, std1, std2, lat0, lon0, fe, fn);
  // Must follow the parameters. It works on the configured datum, not on the one just looked up; a
  // conversion on another ellipsoid calculates its own cone.
  Precalcula();
}

// At their origins the northing starts with the zone number: 1200000 here, then 2200000, 3200000
// and 4185861.369.
TProyeccionLambert_I::TProyeccionLambert_I()
    : TProyeccionLambert_Zona(Numero_Proyeccion, 48.59852277777778, 50.39591166666666, 49.5, Meridiano_Paris,
                              600000, 1200000) {}

TProyeccionLambert_II::TProyeccionLambert_II()
    : TProyeccionLambert_Zona(Numero_Proyeccion, 45.898918888888886, 47.696014444444444, 46.8,
                              Meridiano_Paris, 600000, 2200000) {}

TProyeccionLambert_III::TProyeccionLambert_III()
    : TProyeccionLambert_Zona(Numero_Proyeccion, 43.19929138888889, 44.99609388888889, 44.1, Meridiano_Paris,
                              600000, 3200000) {}

// With so small a false easting, points a little west of the central meridian get a negative x.
TProyeccionLambert_IV::TProyeccionLambert_IV()
    : TProyeccionLambert_Zona(Numero_Proyeccion, 41.56038777777778, 42.76766333333333, 42.165,
                              Meridiano_Paris, 234.358, 4185861.369) {}

// The body changes nothing but the number.
TProyeccionLambert_II_etendu::TProyeccionLambert_II_etendu() { Numero = Numero_Proyeccion; }

// The same cone as zone II, with its central meridian at 12 degrees and a larger false easting.
TProyeccionLambert_Alps::TProyeccionLambert_Alps()
    : TProyeccionLambert_Zona(Numero_Proyeccion, 45.898918888888886, 47.696014444444444, 46.8, 12.0,
                              1000000, 2200000) {}
