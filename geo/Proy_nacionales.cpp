#include "Proy_nacionales.h"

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
  double lam = 2.67825 + 4.72973056 * e + 0.7925714 * n * e + 0.132812 * n2 * e + 0.0255 * n3 * e -
               0.04427 * e3 - 0.0255 * n * e3 - 0.0096 * n2 * e3 - 0.00096 * e5;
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

TProyeccionHolanda::TProyeccionHolanda()
    : TProyeccionTransversalMercator(Numero_Proyeccion, Param_TM(5.38763, -5316592.0, 155000.0, 0.9999079)) {
  Datum = Lista_Datums.Busca_Nombre("Rijksdriehoeksmeting");
}
