/*
 * Handles coordinates that need no map projection: longitude and latitude passed through or scaled
 * to metres, and cartesian X, Y, Z from the earth's centre. The first kind uses the datum it is
 * given, and only when Metrico is set. The second computes on datum 0, with the eccentricity
 * dropped for the sphere.
 */
#include "Proy_geograficas.h"

#include <cmath>

#include "Datums.h"
#include "Idioma_gps.h"
#include "Punt_grados.h"

namespace {
constexpr double Pi = 3.141592653589793;
// 0.0001 arc-second in radians: where the latitude iteration stops.
constexpr double Tolerancia_Latitud = 4.84813681109536e-10;
}  // namespace

// ---------------------------------------------------------------- geographic

TProyeccionLatLon::TProyeccionLatLon() : TProyeccionFija(Numero_Proyeccion) { Metrico = 0; }

bool TProyeccionLatLon::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  xyz.x = g.x;
  xyz.y = g.y;
  xyz.z = g.Altitud;
  if (Metrico) {
    // Metres in one degree of the equator, used for both axes; a = 6378137 gives about 111319.49.
    // The inverse must divide by the same factor.
    double k = Lista_Datums.Datum(datum).a * Pi / 180;
    xyz.x *= k;
    xyz.y *= k;
  }
  return true;
}

bool TProyeccionLatLon::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  g.x = xyz.x;
  g.y = xyz.y;
  g.Altitud = xyz.z;
  if (Metrico) {
    double k = Lista_Datums.Datum(datum).a * Pi / 180;
    g.x /= k;
    g.y /= k;
  }
  return true;
}

TProyeccionVirtual* TProyeccionLatLon::Clona() const {
  // The derived class in degrees has no Clona of its own, so its copies are of this class.
  auto* p = new TProyeccionLatLon;
  p->Metrico = Metrico;
  p->Datum = Datum;
  return p;
}

const char* TProyeccionLatLon::Nombre() const { return Idioma_Mapas.Texto(21); }

void TProyeccionLatLon::Parametros(TParamsProy& params, uint8_t mostrar) {
  if (!mostrar) params.Anyade_Byte(&Metrico, "Meters");
}

void TProyeccionLatLon::Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const {
  double k = Metrico ? 1.0 : Metros_Grado;
  // A degree of longitude shrinks with the cosine: at latitude 60 fx is half of fy.
  fx = k * std::cos(c.Latitud * Pi / 180);
  fy = k;
}

// ---------------------------------------------------------------- earth-centred

TProyeccionECEF::TProyeccionECEF(int numero) : TProyeccionFija(numero), Esferica(numero == Numero_Esfera) {}

bool TProyeccionECEF::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const {
  const TDatum& d = Lista_Datums.Datum(0);
  double a = d.a, e2 = Esferica ? 0.0 : d.e2;
  double lam = g.x * Pi / 180, phi = g.y * Pi / 180;
  double s = std::sin(phi);
  // N is the distance along the normal from the surface to the axis. At altitude 0 the equator
  // gives radius a, and the pole gives z = N (1 - e2), the semi-minor axis.
  double N = a / std::sqrt(1 - e2 * s * s);
  xyz.x = (g.Altitud + N) * std::cos(phi) * std::cos(lam);
  xyz.y = (g.Altitud + N) * std::cos(phi) * std::sin(lam);
  xyz.z = (g.Altitud + N * (1 - e2)) * s;
  return true;
}

bool TProyeccionECEF::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const {
  const TDatum& d = Lista_Datums.Datum(0);
  double a = d.a, e2 = Esferica ? 0.0 : d.e2;
  double lam = std::atan2(xyz.y, xyz.x);
  double p = std::sqrt(xyz.x * xyz.x + xyz.y * xyz.y);
  // Exact for a point on the ellipsoid itself; the loop corrects it for altitude. On the sphere
  // the first pass changes nothing and ends the loop.
  double phi = std::atan2(xyz.z, p * (1 - e2));
  double N = a;
  for (int i = 0; i < 20; ++i) {
    double s = std::sin(phi);
    N = a / std::sqrt(1 - e2 * s * s);
    double nueva = std::atan2(xyz.z + e2 * N * s, p);
    bool fin = std::fabs(nueva - phi) < Tolerancia_Latitud;
    phi = nueva;
    if (fin) break;
  }
  g.x = lam * 180 * (1 / Pi);
  g.y = phi * 180 * (1 / Pi);
  double c = std::cos(phi);
  // On the axis p / cos φ is 0 / 0; the same height from the other side.
  if (std::fabs(c) > 1e-6)
    g.Altitud = p / c - N;
  else
    g.Altitud = std::fabs(xyz.z) - N * (1 - e2);
  return true;
}

TProyeccionVirtual* TProyeccionECEF::Clona() const {
  // The number carries the choice of sphere or ellipsoid, since the constructor derives Esferica
  // from it.
  auto* p = new TProyeccionECEF(Numero);
  p->Metrico = Metrico;
  p->Datum = Datum;
  return p;
}
