/*
 * Converts positions both ways between degrees and plane coordinates, with closed formulas except
 * in the polyconic inverse, which iterates for the latitude. Each conversion looks up the radius
 * by datum index and stores nothing in the object, so its result depends on the arguments and, for
 * the polyconic, on the central meridian in degrees. Altitude passes through unchanged.
 */
#include "Proy_mercator.h"

#include <cmath>

#include "Datums.h"
#include "Idioma_gps.h"
#include "Punt_grados.h"
#include "Rect_coord.h"

namespace {
constexpr double Pi = 3.141592653589793;
constexpr double Cuarto_Pi = 0.7853981633974483;
constexpr double Grados = 57.29577951308232;
}  // namespace

// ---------------------------------------------------------------- Mercator

bool TProyeccionMercator::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  double a = Lista_Datums.Datum(datum).a;
  double t = std::tan(g.y * Pi / 180 * 0.5 + Cuarto_Pi);
  // t falls to 0 at the south pole, where the logarithm diverges, and is negative just beyond
  // either pole. The negated test also rejects NaN.
  if (!(t >= 1e-9)) return false;
  xyz.x = a * g.x * Pi * (1.0 / 180);
  xyz.y = a * std::log(t);
  xyz.z = g.Altitud;
  return true;
}

bool TProyeccionMercator::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  double a = Lista_Datums.Datum(datum).a;
  double lam = xyz.x / a, v = xyz.y / a;
  if (!(std::fabs(v) <= 1000)) return false;
  double phi = 2 * (std::atan(std::exp(v)) - Cuarto_Pi);
  g.x = lam * Grados;
  g.y = phi * Grados;
  g.Altitud = xyz.z;
  return true;
}

const char* TProyeccionMercator::Nombre() const { return Idioma_Mapas.Texto(22); }

void TProyeccionMercator::Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const {
  // The map stretches by 1/cos(latitude) equally in both directions, so one factor serves both:
  // 0.5 at 60 degrees.
  fx = fy = std::cos(c.Latitud * Pi / 180);
}

// ---------------------------------------------------------------- polyconic

void TProyeccionPolyconic::Escribe_Parametros(DString& texto) const {
  texto.Anade_Real(Meridiano_Central).Anade_Caracter(',');
}

bool TProyeccionPolyconic::Lee_Parametros(const Vector<DString>& campos) {
  // A short list leaves the object unchanged. The meridian is at index 1 here but at index 2 in
  // the Ozi list.
  if (campos.Num_Elems() < 2) return false;
  Meridiano_Central = campos.Elem_Const(1).Real();
  // The derived radians must follow what was read.
  return Precalcula();
}

bool TProyeccionPolyconic::Lee_Parametros_Ozi(const Vector<DString>& campos) {
  if (campos.Num_Elems() < 3) return false;
  Meridiano_Central = campos.Elem_Const(2).Real();
  return Precalcula();
}

bool TProyeccionPolyconic::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  double a = Lista_Datums.Datum(datum).a;
  // From the degrees themselves: a parameter edited in place is never stale.
  double phi = g.y * Pi / 180, dl = (g.x - Meridiano_Central) * Pi / 180;
  double xp, yp;
  if (std::fabs(phi) > 1e-10) {
    // Each parallel is an arc of radius 1/t, and E is the angle along it: latitude 30, 10 degrees
    // from the meridian, gives E = 5 degrees and xp = 0.151.
    double E = dl * std::sin(phi), t = std::tan(phi);
    xp = std::sin(E) / t;
    yp = (1 - std::cos(E)) / t + phi + Pi;
  } else {
    // At the equator 1/t has no finite value, so the limit is used: a straight line.
    xp = dl;
    yp = Pi;
  }
  xyz.x = a * xp;
  xyz.y = a * yp;
  xyz.z = g.Altitud;
  return true;
}

bool TProyeccionPolyconic::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  double a = Lista_Datums.Datum(datum).a;
  double A = xyz.y / a - Pi, X = xyz.x / a, B = X * X + A * A;
  double phi, lam;
  if (std::fabs(A) <= 1e-10) {
    phi = 0;
    lam = X;
  } else {
    // Newton's method starts from the latitude that is exact on the central meridian; there X = 0
    // makes the first step zero.
    phi = A;
    bool fin = false;
    for (int i = 0; i < 10 && !fin; ++i) {
      double t = std::tan(phi);
      double d = (A * (phi * t + 1) - phi - 0.5 * (phi * phi + B) * t) / ((phi - A) / t - 1);
      phi -= d;
      fin = std::fabs(d) <= 1e-10;
    }
    if (!fin) return false;
    // Undoes xp = sin(E)/t. An argument beyond 1 gives NaN, which the final test turns into false.
    lam = std::asin(X * std::tan(phi)) / std::sin(phi);
  }
  g.x = Meridiano_Central + lam * 180 * (1 / Pi);
  g.y = phi * 180 * (1 / Pi);
  g.Altitud = xyz.z;
  // Points outside the projected world give no position.
  return std::isfinite(g.x) && std::fabs(g.y) <= 90;
}

TProyeccionVirtual* TProyeccionPolyconic::Clona() const {
  auto* p = new TProyeccionPolyconic;
  p->Meridiano_Central = Meridiano_Central;
  p->Precalcula();
  return p;
}

void TProyeccionPolyconic::Parametros(TParamsProy& params, uint8_t) {
  params.Anyade_Angulo(&Meridiano_Central, "Lon Origin", 0);
}

bool TProyeccionPolyconic::Precalcula() {
  Meridiano_Central_Rad = Meridiano_Central * Pi / 180;
  return true;
}

void TProyeccionPolyconic::Dentro_de_Rango(TRectCoord& r) const {
  // The limits are not wrapped here: meridian -100 passes -190.5 and -9.5.
  r.Limita_Longitud(Meridiano_Central - 90.5, Meridiano_Central + 90.5);
}
