#include "Proy_nacionales.h"

#include <algorithm>
#include <cmath>

#include "Datums.h"
#include "Punt_grados.h"
#include "Rect_coord.h"

// ---------------------------------------------------------------- Swiss grid

TProyeccionSuiza::TProyeccionSuiza() : TProyeccionFija(Numero_Proyeccion) {
  Datum = Lista_Datums.Busca_Nombre("CH-1903");
}

bool TProyeccionSuiza::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const {
  // Arguments in units of 10000 arc-seconds from Bern.
  double p = g.y * 60 * 60 * 0.0001 - 16.902866;
  double l = g.x * 60 * 60 * 0.0001 - 2.67825;
  double p2 = p * p, p3 = p2 * p, p5 = p3 * p2;
  double l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l;
  xyz.y = 200000 + 1e6 * (0.3087707463 * p + 0.000075028 * p2 + 0.000120435 * p3 + 7e-8 * p5 +
                          0.0037454089 * l2 - 0.0001937927 * p * l2 + 4.34e-6 * p2 * l2 -
                          3.76e-7 * p3 * l2 - 7.346e-7 * l4 + 1.444e-7 * p * l4);
  xyz.x = 600000 + 1e6 * (0.2114285339 * l - 0.010939608 * p * l - 2.658e-6 * p2 * l - 8.53e-6 * p3 * l -
                          0.0000442327 * l3 + 4.291e-6 * p * l3 - 3.09e-7 * p2 * l3 + 1.97e-8 * l5);
  return true;
}

bool TProyeccionSuiza::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const {
  double e = (xyz.x - 600000) * 1e-6, n = (xyz.y - 200000) * 1e-6;
  double e2 = e * e, e3 = e2 * e, e4 = e2 * e2, e5 = e4 * e;
  double n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
  double lam = 2.67825 + 4.72973056 * e + 0.7925714 * n * e + 0.132812 * n2 * e + 0.0255 * n3 * e +
               0.0048 * n4 * e - 0.04427 * e3 - 0.0255 * n * e3 - 0.0096 * n2 * e3 + 0.00096 * e5;
  double phi = 16.902866 + 3.23864877 * n - 0.0025486 * n2 - 0.013245 * n3 + 0.000048 * n4 -
               0.27135379 * e2 - 0.0450442 * n * e2 - 0.007553 * n2 * e2 - 0.00146 * n3 * e2 +
               0.002442 * e4 + 0.00132 * n * e4;
  g.x = lam * 100 * 0.027777777777777776;
  g.y = phi * 100 * 0.027777777777777776;
  return true;
}

void TProyeccionSuiza::Dentro_de_Rango(TRectCoord& r) const {
  r.Limita_Longitud(7.5 - 45.5, 7.5 + 45.5);
  r.Limita_Latitud(35, 90);
}

// ---------------------------------------------------------------- Swedish and Dutch grids

namespace {
ParametrosTM Param_TM(double meridiano, double norte, double este, double escala) {
  ParametrosTM p;
  p.Meridiano_Central = meridiano;
  p.Latitud_Origen = 0.0;
  p.Falso_Norte = norte;
  p.Falso_Este = este;
  p.Factor_Escala = escala;
  return p;
}
}  // namespace

TProyeccionSuecia::TProyeccionSuecia()
    : TProyeccionFija(Numero_Proyeccion, Param_TM(15.808277777778, 0.0, 1500000.0, 1.0)) {
  Datum = Lista_Datums.Busca_Nombre("RT 90");
}

// ---------------------------------------------------------------- Dutch grid

namespace {

constexpr double Rad_Nacionales = 3.141592653589793 / 180;

// The conformal sphere of an ellipsoid at the origin's latitude: the
// constants of the double stereographic projection.
struct Esfera_Conforme {
  double a = -1, e2 = -1, lat0 = 0;  // what they were computed for
  double e = 0;
  double n = 1;      // longitudes on the sphere are n times those of the ellipsoid
  double lnc2 = 0;   // half the logarithm of the constant c of the latitudes
  double R = 0;      // radius, the geometric mean of the radii of curvature
  double s0 = 0, c0 = 1;  // sine and cosine of the origin's latitude on the sphere
};

const Esfera_Conforme& Esfera(const TDatum& d, double lat0) {
  thread_local Esfera_Conforme k;
  if (k.a == d.a && k.e2 == d.e2 && k.lat0 == lat0) return k;
  double phi0 = lat0 * Rad_Nacionales;
  double s = std::sin(phi0), c = std::cos(phi0);
  k.a = d.a;
  k.e2 = d.e2;
  k.lat0 = lat0;
  k.e = d.e;
  k.n = std::sqrt(1 + d.e2 * c * c * c * c / (1 - d.e2));
  k.R = d.a * std::sqrt(1 - d.e2) / (1 - d.e2 * s * s);
  // Isometric latitude ψ0; the sphere's latitude χ0 has sin χ0 = tanh(n·ψ0 + ln(c)/2).
  double psi0 = std::atanh(s) - d.e * std::atanh(d.e * s);
  double sx = std::tanh(k.n * psi0);
  double cte = (k.n + s) * (1 - sx) / ((k.n - s) * (1 + sx));
  k.lnc2 = 0.5 * std::log(cte);
  double u0 = k.n * psi0 + k.lnc2;
  k.s0 = std::tanh(u0);
  k.c0 = 1 / std::cosh(u0);
  return k;
}

}  // namespace

TProyeccionHolanda::TProyeccionHolanda()
    : TProyeccionVirtual(Numero_Proyeccion),
      Longitud_Origen(5 + 23.0 / 60 + 15.5 / 3600),
      Latitud_Origen(52 + 9.0 / 60 + 22.178 / 3600),
      Falso_Norte(463000.0),
      Falso_Este(155000.0),
      Factor_Escala(0.9999079) {
  Datum = Lista_Datums.Busca_Nombre("Rijksdriehoeksmeting");
}

bool TProyeccionHolanda::Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const {
  const TDatum& d = Lista_Datums.Datum(datum);
  const Esfera_Conforme& k = Esfera(d, Latitud_Origen);
  double s = std::sin(g.y * Rad_Nacionales);
  // sin χ = tanh(u) and cos χ = sech(u); the poles need no special case.
  double u = k.n * (std::atanh(s) - k.e * std::atanh(k.e * s)) + k.lnc2;
  double sx = std::tanh(u), cx = 1 / std::cosh(u);
  double dl = k.n * (g.x - Longitud_Origen) * Rad_Nacionales;
  double cl = std::cos(dl);
  double B = 1 + sx * k.s0 + cx * k.c0 * cl;
  // The antipode of the origin has no image.
  if (!(B > 1e-12)) return false;
  double f = 2 * k.R * Factor_Escala / B;
  xyz.x = Falso_Este + f * cx * std::sin(dl);
  xyz.y = Falso_Norte + f * (sx * k.c0 - cx * k.s0 * cl);
  xyz.z = g.Altitud;
  return true;
}

bool TProyeccionHolanda::Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const {
  const TDatum& d = Lista_Datums.Datum(datum);
  const Esfera_Conforme& k = Esfera(d, Latitud_Origen);
  double rk = k.R * Factor_Escala;
  double x = (xyz.x - Falso_Este) / rk, y = (xyz.y - Falso_Norte) / rk;
  // The stereographic of the sphere, inverted: angular distance c from the origin.
  double rho = std::hypot(x, y);
  double sx = k.s0, dl = 0;
  if (rho > 0) {
    double ang = 2 * std::atan(rho / 2);
    double sc = std::sin(ang), cc = std::cos(ang);
    sx = cc * k.s0 + y * sc * k.c0 / rho;
    dl = std::atan2(x * sc, rho * k.c0 * cc - y * k.s0 * sc);
  }
  sx = std::clamp(sx, -1.0, 1.0);
  // Isometric latitude of the ellipsoid, then the latitude by Newton's method.
  double psi = (std::atanh(sx) - k.lnc2) / k.n;
  double phi = 2 * std::atan(std::exp(psi)) - M_PI / 2;
  for (int i = 0; i < 10 && std::isfinite(psi); ++i) {
    double s = std::sin(phi);
    double psi_i = std::atanh(s) - k.e * std::atanh(k.e * s);
    double paso = (psi_i - psi) * std::cos(phi) * (1 - d.e2 * s * s) / (1 - d.e2);
    phi -= paso;
    if (std::fabs(paso) < 1e-14) break;
  }
  g.x = Longitud_Origen + dl / k.n / Rad_Nacionales;
  g.y = phi / Rad_Nacionales;
  g.Altitud = xyz.z;
  return true;
}

void TProyeccionHolanda::Parametros(TParamsProy& params, uint8_t) {
  params.Anyade_Angulo(&Longitud_Origen, "Lon Origin", 0);
  params.Anyade_Angulo(&Latitud_Origen, "Lat Origin", 1);
  params.Anyade_Real(&Falso_Norte, "False Northing");
  params.Anyade_Real(&Falso_Este, "False Easting");
  params.Anyade_Real(&Factor_Escala, "Scale Factor");
}

void TProyeccionHolanda::Dentro_de_Rango(TRectCoord& r) const {
  r.Limita_Longitud(Longitud_Origen - 90.5, Longitud_Origen + 90.5);
}
