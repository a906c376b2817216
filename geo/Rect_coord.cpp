/*
 * Grows, tests, measures and converts bounding boxes of map positions. New points end in
 * Anyade_Punto, which brings each one to corner 1's projection before comparing, so that
 * projection stands for the whole box. Narrow UTM boxes are measured in metres in corner 1's zone,
 * while wide ones and those in degrees go through longitude and latitude. Northings are compared
 * from the equator where a box may cross it. Tests and measures expect corner 1 to hold the
 * minimum and corner 2 the maximum, an order Normaliza restores. The float box marks emptiness
 * with -1000 and becomes a full box through A_Rect.
 */
#include "Rect_coord.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Datums.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace {

constexpr double Falso_Norte_Sur = 10000000.0;

// A northing measured from the equator, written for a zone letter's hemisphere.
double En_Hemisferio(double norte_verdadero, const TZonaUTM& zona) {
  // Undoes Norte_Verdadero: -50000 is written as 9950000 for band M and stays as it is for band T.
  return zona.Es_Sur() ? norte_verdadero + Falso_Norte_Sur : norte_verdadero;
}

TPuntoUTM Como_UTM(const TPuntoCoordProy& p) { return TPuntoUTM(p.X(), p.Y(), p.Zona, p.Coord.Altitud); }

// p with the y of q, both in the same projection; UTM northings keep p's hemisphere.
TPuntoCoordProy Con_Y_De(const TPuntoCoordProy& p, const TPuntoCoordProy& q) {
  TPuntoCoordProy r(p);
  r.Pon_Y(p.Proyeccion == 0 ? En_Hemisferio(Norte_Desde_Ecuador(q), p.Zona) : q.Y());
  return r;
}

}  // namespace

// ---------------------------------------------------------------- TRectCoord

TRectCoord::TRectCoord(const TPuntoCoord& a, const TPuntoCoord& b) : Esquina1(a), Esquina2(b), Valido(true) {
  // Clamping treats each corner alone and does not reorder them, so a has to be the south-west
  // one.
  Limita();
}

void TRectCoord::Anyade_Punto(const TPuntoCoord& c, double margen, bool comprueba) {
  if (comprueba && !c.Es_Valida_Grados()) return;
  if (!Valido) {
    Esquina1 = TPuntoCoordProy(c);
    Esquina2 = TPuntoCoordProy(c);
    // No return here: the first point goes on through the code below, so a margin widens a box of
    // one point too.
    Valido = true;
  }
  TPuntoCoordProy q(c);
  if (!q.Cambia_Proyeccion(Esquina1.Proyeccion, true, -1)) return;
  if (margen < 0.1) {
    // Minimo_X and Maximo_X settle the easting and zone. The corner's own northing, altitude and
    // letter are saved and put back, so that the y test below compares the old corner with the new
    // point.
    double y1 = Esquina1.Y(), y2 = Esquina2.Y();
    float z1 = Esquina1.Coord.Altitud, z2 = Esquina2.Coord.Altitud;
    TZonaUTM h1 = Esquina1.Zona, h2 = Esquina2.Zona;
    TPuntoCoordProy e1 = TPuntoCoordProy::Minimo_X(Esquina1, q);
    TPuntoCoordProy e2 = TPuntoCoordProy::Maximo_X(Esquina2, q);
    e1.Pon_Y(y1);
    e2.Pon_Y(y2);
    e1.Coord.Altitud = z1;
    e2.Coord.Altitud = z2;
    // The letter must travel with the restored northing: 9950000 lies 50 km south of the equator
    // under M, but would read as 9950 km north of it under T.
    if (e1.Proyeccion == 0) e1.Zona.Letra = h1.Letra;
    if (e2.Proyeccion == 0) e2.Zona.Letra = h2.Letra;
    e1.Pon_Y(TPuntoCoordProy::Minimo_Y(e1, q));
    e2.Pon_Y(TPuntoCoordProy::Maximo_Y(e2, q));
    Esquina1 = e1;
    Esquina2 = e2;
  } else {
    // The margin is in metres, so point and corners move to UTM first, on copies that leave the
    // corners untouched if a conversion fails. It surrounds the point, not the box: with 100 m,
    // easting 430000 takes in 429900 to 430100, and a point deep inside the box does not enlarge
    // it.
    TPuntoCoordProy u(c);
    if (!u.Cambia_Proyeccion(0, true, -1)) return;
    TPuntoCoordProy e1(Esquina1), e2(Esquina2);
    if (!e1.Cambia_Proyeccion(0, true, -1) || !e2.Cambia_Proyeccion(0, true, -1)) return;
    TPuntoCoordProy menos(u), mas(u);
    menos.Pon_X(u.X() - margen);
    menos.Pon_Y(u.Y() - margen);
    mas.Pon_X(u.X() + margen);
    mas.Pon_Y(u.Y() + margen);
    // Minimo_X and Maximo_X keep the corner's northing and altitude.
    e1 = TPuntoCoordProy::Minimo_X(e1, menos);
    e2 = TPuntoCoordProy::Maximo_X(e2, mas);
    e1.Pon_Y(TPuntoCoordProy::Minimo_Y(e1, menos));
    e2.Pon_Y(TPuntoCoordProy::Maximo_Y(e2, mas));
    Esquina1 = e1;
    Esquina2 = e2;
  }
  if (c.Altitud < Esquina1.Coord.Altitud) Esquina1.Coord.Altitud = c.Altitud;
  if (c.Altitud > Esquina2.Coord.Altitud) Esquina2.Coord.Altitud = c.Altitud;
  if (comprueba) Limita();
}

void TRectCoord::Anyade_Punto_UTM(const TPuntoUTM& u) {
  TPuntoCoord c;
  if (!c.Asigna_UTM(u)) return;
  Anyade_Punto(c, 0, true);
}

bool TRectCoord::Anyade_Rect(const TRectCoord& otro) {
  if (!otro.Valido) return false;
  Anyade_Punto_Proy(otro.Esquina1);
  Anyade_Punto_Proy(otro.Esquina2);
  return true;
}

bool TRectCoord::Anyade_Caja(const TRectCoordf& caja) {
  if (!caja.Es_Valida()) return false;
  TPuntoCoord a, b;
  a.Asigna_XY_Float(caja.Min_X, caja.Min_Y);
  b.Asigna_XY_Float(caja.Max_X, caja.Max_Y);
  Anyade_Punto(a, 0, true);
  Anyade_Punto(b, 0, true);
  return true;
}

bool TRectCoord::Contiene(const TPuntoCoord& c) const {
  if (!Valido) return false;
  if (Esquinas_UTM() && Esquina1.Zona.Numero == Esquina2.Zona.Numero) {
    TPuntoUTM u;
    if (!c.A_UTM(u) || !u.Cambia_Zona(Esquina1.Zona)) return false;
    TPuntoUTM a = Como_UTM(Esquina1), b = Como_UTM(Esquina2);
    // Measured from the equator, a box from 9990000 in band M to 20000 in band N spans -10000 to
    // 20000; the raw northings would put its bottom above its top. Points on the edge count as
    // inside.
    double n = Norte_Verdadero(u.y, u.Zona);
    return a.Compara(u) <= 0 && u.Compara(b) <= 0 && Norte_Desde_Ecuador(Esquina1) <= n &&
           n <= Norte_Desde_Ecuador(Esquina2);
  }
  TPuntoCoordProy p(c);
  return p.Compara_X(Esquina1) >= 0 && p.Compara_X(Esquina2) <= 0 && p.Compara_Y(Esquina1) >= 0 &&
         p.Compara_Y(Esquina2) <= 0;
}

bool TRectCoord::Interseca(const TRectCoord& otro) const {
  if (!Valido || !otro.Valido) return false;
  TRectCoord b(otro);
  if (!b.Esquina1.Cambia_Proyeccion(Esquina1.Proyeccion, true, -1) ||
      !b.Esquina2.Cambia_Proyeccion(Esquina1.Proyeccion, true, -1))
    return false;
  // Two boxes meet when each one's maximum reaches the other's minimum on both axes.
  return b.Esquina2.Compara_X(Esquina1) >= 0 && Esquina2.Compara_X(b.Esquina1) >= 0 &&
         b.Esquina2.Compara_Y(Esquina1) >= 0 && Esquina2.Compara_Y(b.Esquina1) >= 0;
}

bool TRectCoord::Interseca_Caja(const TRectCoordf& caja) const {
  if (!caja.Es_Valida()) return false;
  TPuntoCoord a, b;
  a.Asigna_XY_Float(caja.Min_X, caja.Min_Y);
  b.Asigna_XY_Float(caja.Max_X, caja.Max_Y);
  return Interseca(TRectCoord(a, b));
}

bool TRectCoord::Es_Ancho() const {
  // Zones 29 and 31 still count as narrow, 28 and 31 as wide. Beyond two zones, Centro and
  // Ancho_Metros do not force corner 2 into corner 1's grid.
  return Esquina1.Proyeccion == 1 || std::abs(Esquina1.Zona.Numero - Esquina2.Zona.Numero) > 2;
}

bool TRectCoord::Esquina2_En_Zona1(TPuntoUTM& u1, TPuntoUTM& u2) const {
  u1 = Como_UTM(Esquina1);
  u2 = Como_UTM(Esquina2);
  if (u1.Zona.Numero == u2.Zona.Numero) return true;
  return u2.Cambia_Zona(u1.Zona);
}

bool TRectCoord::Centro(TPuntoCoord& c) const {
  if (!Valido) return false;
  if (!Es_Ancho() && Esquinas_UTM()) {
    TPuntoUTM u1, u2;
    if (!Esquina2_En_Zona1(u1, u2)) return false;
    // Corners at 9950000 south and 150000 north average to 50000 from the equator, which corner
    // 1's southern letter turns into 10050000.
    double n = (Norte_Verdadero(u1.y, u1.Zona) + Norte_Verdadero(u2.y, u2.Zona)) / 2;
    TPuntoUTM m((u1.x + u2.x) / 2, En_Hemisferio(n, u1.Zona), u1.Zona, 0.0f);
    TPuntoCoord r;
    if (!r.Asigna_UTM(m)) return false;
    c = r;
    return true;
  }
  TPuntoGrados a, b;
  if (!Esquina1.Calcula_Grados(a, -1) || !Esquina2.Calcula_Grados(b, -1)) return false;
  c = TPuntoCoord((a.x + b.x) / 2, (a.y + b.y) / 2, 0.0f);
  return true;
}

double TRectCoord::Ancho_Metros() const {
  if (!Valido) return -1;
  if (Es_Ancho() || !Esquinas_UTM()) {
    TPuntoGrados a, b;
    if (!Esquina1.Calcula_Grados(a, -1) || !Esquina2.Calcula_Grados(b, -1)) return -1;
    // A box across the equator is widest there.
    double phi = (a.y < 0) != (b.y < 0) ? 0 : std::fmin(std::fabs(a.y), std::fabs(b.y));
    // Arc length along the parallel nearest the equator, where the box is widest. Latitudes 40 and
    // 42, 10 degrees apart in longitude, with a semi-axis of 6378137 m, give about 853 km.
    double semieje = Lista_Datums.Datum(-1).a;
    return std::cos(phi * M_PI / 180) * semieje * std::fabs(a.x - b.x) * M_PI / 180;
  }
  TPuntoUTM u1, u2;
  if (!Esquina2_En_Zona1(u1, u2)) return -1;
  return std::fabs(u1.x - u2.x);
}

double TRectCoord::Alto_Metros() const {
  if (!Valido) return -1;
  TPuntoUTM a, b;
  if (Esquinas_UTM()) {
    a = Como_UTM(Esquina1);
    b = Como_UTM(Esquina2);
  } else if (!Esquina1.A_UTM(a, -1) || !Esquina2.A_UTM(b, -1)) {
    return -1;
  }
  // Measured from the equator, so a box across it is not 10,000 km tall.
  return std::fabs(Norte_Verdadero(a.y, a.Zona) - Norte_Verdadero(b.y, b.Zona));
}

double TRectCoord::Tamanyo_Maximo() const { return std::fmax(Ancho_Metros(), Alto_Metros()); }

bool TRectCoord::Es_Diminuto() const {
  if (!Valido) return false;
  double w = Ancho_Metros(), h = Alto_Metros();
  // The tests against 0 keep a failed measure, -1, from passing as a tiny size.
  return w >= 0 && h >= 0 && w < 3 && h < 3;
}

double TRectCoord::Rango_Altitud() const { return std::fabs(Esquina1.Coord.Altitud - Esquina2.Coord.Altitud); }

void TRectCoord::Amplia(double margen) {
  if (!Valido) return;
  double d = margen;
  if (!Esquinas_UTM()) {
    // Degrees for corners in degrees; a metric projection takes metres.
    const TProyeccionVirtual* p =
        Esquina1.Proyeccion == 1 ? nullptr : Lista_Proyecciones.Busca_Numero(Esquina1.Proyeccion);
    // A margin of 1000 m becomes about 0.0091 degrees. A projection not found in the list keeps
    // the margin in metres.
    if (Esquina1.Proyeccion == 1 || (p && !p->Metrico)) d = margen * 1.5873015873015874e-7 * 180 * (1 / M_PI);
  }
  // The corners move apart only if they are already in order; a reversed box would shrink.
  Esquina1.Pon_X(Esquina1.X() - d);
  Esquina1.Pon_Y(Esquina1.Y() - d);
  Esquina2.Pon_X(Esquina2.X() + d);
  Esquina2.Pon_Y(Esquina2.Y() + d);
  Limita();
}

void TRectCoord::Normaliza() {
  if (!Es_Ancho() && Esquinas_UTM()) {
    // The swap orders zone and easting but carries the northings along, so these are ordered
    // separately below and rewritten for the letter of the corner that receives them.
    if (Como_UTM(Esquina1).Compara(Como_UTM(Esquina2)) > 0) std::swap(Esquina1, Esquina2);
    double n1 = Norte_Desde_Ecuador(Esquina1), n2 = Norte_Desde_Ecuador(Esquina2);
    if (n1 > n2) {
      Esquina1.Pon_Y(En_Hemisferio(n2, Esquina1.Zona));
      Esquina2.Pon_Y(En_Hemisferio(n1, Esquina2.Zona));
    }
  } else {
    if (Esquina1.X() > Esquina2.X()) {
      double x = Esquina1.X();
      Esquina1.Pon_X(Esquina2.X());
      Esquina2.Pon_X(x);
    }
    if (Esquina1.Y() > Esquina2.Y()) {
      double y = Esquina1.Y();
      Esquina1.Pon_Y(Esquina2.Y());
      Esquina2.Pon_Y(y);
    }
  }
  Limita();
}

void TRectCoord::Limita() {
  Esquina1.Limita();
  Esquina2.Limita();
}

// Both corners are converted before either is written, so a failure leaves the box as it was. With
// limits 35 and 45, a box from 30 to 40 becomes 35 to 40, and one from 50 to 60 collapses to 45
// without being marked empty.
bool TRectCoord::Limita_Latitud(double minimo, double maximo) {
  TPuntoGrados a, b;
  if (!Esquina1.Calcula_Grados(a, -1) || !Esquina2.Calcula_Grados(b, -1)) return false;
  for (TPuntoGrados* g : {&a, &b}) g->y = std::fmin(std::fmax(g->y, minimo), maximo);
  Esquina1.Asigna_TPuntoGrados(a);
  Esquina2.Asigna_TPuntoGrados(b);
  return true;
}

// The limits form a plain numeric interval, so minimo must not exceed maximo: a range across the
// 180 meridian cannot be given as 170 to -170.
bool TRectCoord::Limita_Longitud(double minimo, double maximo) {
  TPuntoGrados a, b;
  if (!Esquina1.Calcula_Grados(a, -1) || !Esquina2.Calcula_Grados(b, -1)) return false;
  for (TPuntoGrados* g : {&a, &b}) g->x = std::fmin(std::fmax(g->x, minimo), maximo);
  Esquina1.Asigna_TPuntoGrados(a);
  Esquina2.Asigna_TPuntoGrados(b);
  return true;
}

void TRectCoord::Cambia_Datum(int de, int a) {
  Esquina1.Cambia_Datum(de, a);
  Esquina2.Cambia_Datum(de, a);
}

void TRectCoord::Esquinas(TPuntoCoord out[4]) const {
  TPuntoCoord a = Esquina1.Coord_Grados(), b = Esquina2.Coord_Grados();
  out[0] = TPuntoCoord(a.Longitud, a.Latitud);
  out[1] = TPuntoCoord(b.Longitud, a.Latitud);
  out[2] = TPuntoCoord(b.Longitud, b.Latitud);
  out[3] = TPuntoCoord(a.Longitud, b.Latitud);
}

// The corner is formed in the box's own projection and then converted, whereas Esquinas mixes
// longitudes and latitudes after converting. For a UTM box the two can differ, as grid lines are
// not meridians or parallels.
void TRectCoord::Esquina_Sup_Izq(TPuntoCoord& c) const { Con_Y_De(Esquina1, Esquina2).Coord_Grados(c); }

void TRectCoord::Esquina_Inf_Der(TPuntoCoord& c) const { Con_Y_De(Esquina2, Esquina1).Coord_Grados(c); }

void TRectCoord::Rect_Grados(TRectangulo2D& r) const {
  TPuntoCoord si, id;
  Esquina_Sup_Izq(si);
  Esquina_Inf_Der(id);
  r.xIzq = si.Longitud;
  r.xDer = id.Longitud;
  r.ySup = si.Latitud;
  r.yInf = id.Latitud;
}

void TRectCoord::Limites_Grados(double& lon1, double& lat1, double& lon2, double& lat2) const {
  TPuntoCoord a = Esquina1.Coord_Grados(), b = Esquina2.Coord_Grados();
  a.Cambia_Datum(-1, 0);
  b.Cambia_Datum(-1, 0);
  lon1 = a.Longitud;
  lat1 = a.Latitud;
  lon2 = b.Longitud;
  lat2 = b.Latitud;
}

void TRectCoord::Limites_Grados_Array(double limites[4]) const {
  double lon1, lat1, lon2, lat2;
  Limites_Grados(lon1, lat1, lon2, lat2);
  limites[0] = lon1;
  limites[1] = lon2;
  limites[2] = lat2;
  limites[3] = lat1;
}

// Unlike the two-point constructor, this does not clamp the corners; nor does it order them, so
// the first pair must be the south-west one.
void TRectCoord::Asigna_Grados(double lon1, double lat1, double lon2, double lat2) {
  TPuntoCoord a(lon1, lat1), b(lon2, lat2);
  a.Cambia_Datum(0, -1);
  b.Cambia_Datum(0, -1);
  Esquina1 = TPuntoCoordProy(a);
  Esquina2 = TPuntoCoordProy(b);
  Valido = true;
}

// ---------------------------------------------------------------- TRectCoordf

void TRectCoordf::Amplia_Punto(const TPuntoCoord& c) {
  if (!c.Es_Valida()) return;
  float x = static_cast<float>(c.Longitud), y = static_cast<float>(c.Latitud);
  // The first point sets all four sides; otherwise the -1000 mark would remain as the minimum.
  if (!Es_Valida()) {
    Min_X = Max_X = x;
    Min_Y = Max_Y = y;
    return;
  }
  if (x < Min_X) Min_X = x;
  if (x > Max_X) Max_X = x;
  if (y < Min_Y) Min_Y = y;
  if (y > Max_Y) Max_Y = y;
}

bool TRectCoordf::Contiene(const TPuntoCoord& c, double margen) const {
  // Both ends are strict, so with no margin a box of a single point does not contain that point.
  // The sides are floats, which near 100 degrees step by about 0.0000076, so a point on the edge
  // may fall either way.
  return Min_X - margen < c.Longitud && c.Longitud < Max_X + margen && Min_Y - margen < c.Latitud &&
         c.Latitud < Max_Y + margen;
}

bool TRectCoordf::Centro(TPuntoCoord& c) const {
  if (!Es_Valida()) return false;
  c.Longitud = (double(Min_X) + Max_X) / 2;
  c.Latitud = (double(Min_Y) + Max_Y) / 2;
  return true;
}

bool TRectCoordf::Solapa(const TRectCoordf& o) const {
  return o.Max_X >= Min_X && Max_X >= o.Min_X && o.Max_Y >= Min_Y && Max_Y >= o.Min_Y;
}

void TRectCoordf::A_Rect(TRectCoord& r) const {
  if (!Es_Valida()) {
    r = TRectCoord();
    return;
  }
  // Fresh corners drop the projection, zone and altitude r held before. The float sides are then
  // copied without clamping.
  r.Esquina1 = TPuntoCoordProy();
  r.Esquina2 = TPuntoCoordProy();
  r.Esquina1.Asigna_XY_Float(Min_X, Min_Y);
  r.Esquina2.Asigna_XY_Float(Max_X, Max_Y);
  r.Valido = true;
}
