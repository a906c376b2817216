/*
 * Finds where pairs of lines cross in plan, gives the crossings an altitude and leads from one
 * crossing to the next along a line. Calcula_Intersecciones tests the pairs, and
 * Nueva_Interseccion stores each crossing found and queues its point in both lines. The Alturas
 * passes then fill crossings whose altitude is unknown and write it into the matching vertices.
 * Comprueba_Alturas throws if one is still without, and after it Interpola_Alturas_Polilineas can
 * fill the remaining vertices from the crossings. Throughout, an altitude above -0.5 is known, and
 * -1 or -2 means none. Siguiente walks the crossings through the index that Indexa_Lineas builds,
 * which must be built again when crossings are added.
 */
#include "Intersecciones.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cmath>

#include "Errores_qor.h"
#include "Geometria.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Stopper_relieve.h"

namespace {

double Dist_H_Int(const vector3D& a, const vector3D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Key of the 2 by 2 cell that holds a point: the column in the high 32 bits, the row in the low
// 32. Floor keeps the cells equal in size across zero, where a cast would merge two of them. The
// point (5, -1) is in column 2, row -1, and gives 2 * 2^32 + 4294967295.
int64_t Celda_Int(double x, double y) {
  const int64_t cx = int64_t(std::floor(x / 2)), cy = int64_t(std::floor(y / 2));
  return cx * 0x100000000LL + (cy & 0xFFFFFFFFLL);
}

struct TCaja {
  double x0, y0, x1, y1;
  // The margin is added once to the gap between the boxes, and touching counts: with m = 0.5, the
  // spans 0 to 1 and 1.5 to 2 overlap.
  bool Solapa(const TCaja& o, double m) const {
    return x0 <= o.x1 + m && o.x0 <= x1 + m && y0 <= o.y1 + m && o.y0 <= y1 + m;
  }
};

TCaja Caja_Segmento(const vector3D& a, const vector3D& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

TCaja Caja_Linea(const TPolilinea3D& l) {
  // A line without points keeps this inverted box; it has no segments for the loops to test
  // either.
  TCaja c{0, 0, -1, -1};
  for (int i = 0; i < l.Num_Puntos(); ++i) {
    const vector3D& p = l.Punto(i);
    if (i == 0) c = {p.x, p.y, p.x, p.y};
    c.x0 = std::min(c.x0, p.x), c.y0 = std::min(c.y0, p.y);
    c.x1 = std::max(c.x1, p.x), c.y1 = std::max(c.y1, p.y);
  }
  return c;
}

// The crossing of segment i of a and segment j of b, as the pair loops find
// it; false when they make none.
bool Cruce_Segmentos(const TPolilinea3D& a, int i, const TPolilinea3D& b, int j, double t, vector2D& x) {
  // Segment i runs from point i - 1 to point i, so i and j start at 1. The altitudes are dropped:
  // the crossing is sought in plan, with t as the tolerance.
  TRecta2D ra, rb;
  Crea_Recta_Dos_Puntos(ra, vector2D(a.Punto(i - 1).x, a.Punto(i - 1).y), vector2D(a.Punto(i).x, a.Punto(i).y));
  Crea_Recta_Dos_Puntos(rb, vector2D(b.Punto(j - 1).x, b.Punto(j - 1).y), vector2D(b.Punto(j).x, b.Punto(j).y));
  const int r = Interseccion_Rectas(ra, rb, x, t);
  return r == 1 || r == 3;
}

// Two lines of type 0 whose altitudes differ by more than 1 are not tested against each other. The
// first point speaks for the whole line, which suits lines of a single altitude: 100 against 120
// is skipped, 100 against 100.5 is tested.
bool Saltar_Par(const TPolilinea3D& a, const TPolilinea3D& b) {
  return a.Tipo == 0 && b.Tipo == 0 && a.Num_Puntos() > 0 && b.Num_Puntos() > 0 &&
         std::fabs(a.Punto(0).z - b.Punto(0).z) > 1;
}

void Pinta_Circulo_Cruce(IDCcoord* contexto, const vector2D& p) {
  if (!contexto) return;
  TPointIG c{0, 0};
  contexto->Proyectado_a_Pixel(p, c);
  contexto->Set_Pluma(TColorIG::Cian(), 1);
  contexto->Pinta_Circulo(c, 3);
}

}  // namespace

// ---------------------------------------------------------------------------
int TInterseccion::Num_Linea_Dir(int dir) const {
  // Four directions leave a crossing: 0 and 1 along its first line, 2 and 3 along its second. The
  // even ones go with the growing distance from the line's origin, the odd ones against it.
  // Another value raises an error.
  if (dir == 0 || dir == 1) return Linea1;
  if (dir == 2 || dir == 3) return Linea2;
  Lanza_Error("Error en TInterseccion::Num_Linea_Dir");
}

TPolilinea3Drel* TInterseccion::Polilinea_Dir4(int dir) const {
  if (dir == 0 || dir == 1) return Polilinea1;
  if (dir == 2 || dir == 3) return Polilinea2;
  Lanza_Error("Error en TInterseccion::Polilinea_Dir4");
}

int TInterseccion::Sentido_Linea_Dir(int dir) const {
  if (dir == 0 || dir == 2) return 1;
  if (dir == 1 || dir == 3) return -1;
  Lanza_Error("Error en TInterseccion::Sentido_Linea_Dir");
}

int TInterseccion::Num_Linea(int linea) const { return linea == Linea1 ? 0 : linea == Linea2 ? 1 : -1; }

// The direction that looks back along the way one came. Arriving with sense -1 on the first line
// gives 0, whose own sense is +1; arriving with +1 gives 1. It is therefore the opposite of
// Sentido_Linea_Dir, and a sense of 0 or a line that does not pass here raises an error.
int TInterseccion::Calcula_Dir4(int linea, int sentido) const {
  if (sentido != 0) {
    if (linea == Linea1) return sentido < 0 ? 0 : 1;
    if (linea == Linea2) return sentido < 0 ? 2 : 3;
  }
  Lanza_Error("Error en TInterseccion::Calcula_Dir4");
}

TPolilinea3Drel* TInterseccion::Polilinea_Inter(int linea) const {
  if (linea == Linea1) return Polilinea1;
  if (linea == Linea2) return Polilinea2;
  Lanza_Error("Error en TInterseccion::Polilinea_Inter");
}

// The way out of the crossing in plan; the vertical part of the line's direction is dropped.
void TInterseccion::Direccion(int dir, vector2D& v) const {
  vector3D d(0, 0, 0);
  Polilinea_Dir4(dir)->Vector_Director(Punto, Sentido_Linea_Dir(dir), d);
  v = vector2D(d.x, d.y);
}

void TInterseccion::Asigna_Altura(double z) {
  // The altitude goes to the crossing and to the vertex that each line has at this point. A line
  // without a vertex here is left unchanged.
  Punto.z = z;
  for (TPolilinea3Drel* p : {Polilinea1, Polilinea2}) {
    if (!p) continue;
    const int v = p->Indice_Vertice(Punto);
    if (v >= 0) p->Punto(v).z = z;
  }
}

TPolilinea3Drel* TInterseccion::Polilinea_Tipo(int tipo) const {
  if (Polilinea1 && Polilinea1->Tipo == tipo) return Polilinea1;
  if (Polilinea2 && Polilinea2->Tipo == tipo) return Polilinea2;
  return nullptr;
}

bool TInterseccion::Siguiente_En_Linea(int linea, const TInterseccion& x, int sentido, int& dir) const {
  // Tells whether this crossing lies beyond x on the line in the given sense, by distance from the
  // line's origin. The comparison is strict, so x itself and a crossing at the same distance do
  // not count. On false, dir is not written.
  if (Num_Linea(linea) < 0) return false;
  TPolilinea3Drel* p = Polilinea_Inter(linea);
  const double dx = p->Distancia_Origen(x.Punto), dy = p->Distancia_Origen(Punto);
  if (sentido >= 0 ? !(dx < dy) : !(dx > dy)) return false;
  dir = Calcula_Dir4(linea, sentido);
  return true;
}

// ---------------------------------------------------------------------------
int TCjtoIntersecciones::Nueva_Interseccion(const vector3D& p, int a, TPolilinea3Drel* pa, int b, TPolilinea3Drel* pb,
                                            bool limite) {
  auto* x = new TInterseccion;
  x->Limite = limite;
  x->Linea1 = a, x->Polilinea1 = pa;
  x->Linea2 = b, x->Polilinea2 = pb;
  // Each line is asked for its altitude here, and a negative answer means that it has none. Two
  // altitudes are averaged, 100 and 104 giving 102; one alone is taken as it is; with none the
  // crossing keeps -2 for the Alturas passes to fill.
  const double za = pa->Altura_Punto(p, true, true, false), zb = pb->Altura_Punto(p, true, true, false);
  double z = -2;
  if (za >= 0 && zb >= 0)
    z = (za + zb) / 2;
  else if (za >= 0)
    z = za;
  else if (zb >= 0)
    z = zb;
  x->Punto = vector3D(p.x, p.y, z);
  // Each line receives a point of its own, because the two lists hold pointers and must not share
  // one.
  pa->Pendientes.Inserta(new vector3D(x->Punto));
  pb->Pendientes.Inserta(new vector3D(x->Punto));
  pa->Obsoleta = pb->Obsoleta = true;
  const int i = Intersecciones.Inserta(x);
  // The cell index has to learn of the crossing at once: Busca_Cercana looks only there, and the
  // next segment pair may meet the same point.
  celdas_[Celda_Int(p.x, p.y)].push_back(i);
  return i;
}

int TCjtoIntersecciones::Busca_Cercana(const vector3D& p) const {
  // The cells around the point hold every crossing within 2; of those within
  // 2 the first in index order.
  int mejor = -1;
  const int64_t cx = int64_t(std::floor(p.x / 2)), cy = int64_t(std::floor(p.y / 2));
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dy = -1; dy <= 1; ++dy) {
      // The key must be formed as in Celda_Int, including the masked row, or the lookup misses
      // cells with negative coordinates.
      auto it = celdas_.find((cx + dx) * 0x100000000LL + ((cy + dy) & 0xFFFFFFFFLL));
      if (it == celdas_.end()) continue;
      for (int i : it->second)
        if ((mejor < 0 || i < mejor) && Dist_H_Int(Intersecciones.Elem_Const(i).Punto, p) < 2) mejor = i;
    }
  return mejor;
}

double TCjtoIntersecciones::Distancia(int a, int b, int linea) {
  TInterseccion& x = Interseccion(a);
  return x.Polilinea_Inter(linea)->Distancia_Entre(x.Punto, Interseccion(b).Punto);
}

void TCjtoIntersecciones::Indexa_Lineas() {
  // Rebuilds the index from nothing. A crossing enters the list of both its lines as (distance
  // from the origin, index), and sorting these pairs puts crossings at the same distance in index
  // order, which Siguiente relies on.
  por_linea_.clear();
  for (int i = 0; i < Num(); ++i) {
    TInterseccion& x = Interseccion(i);
    for (int l : {x.Linea1, x.Linea2}) por_linea_[l].emplace_back(x.Polilinea_Inter(l)->Distancia_Origen(x.Punto), i);
  }
  for (auto& [l, v] : por_linea_) std::sort(v.begin(), v.end());
}

bool TCjtoIntersecciones::Siguiente(int a, int dir, int factor, int& siguiente, int& dir_llegada, int& linea) {
  // Without an index the plain scan answers, with the same result but a pass over the whole set of
  // crossings.
  if (por_linea_.empty()) return Siguiente_Directo(a, dir, factor, siguiente, dir_llegada, linea);
  TInterseccion& x = Interseccion(a);
  linea = x.Num_Linea_Dir(dir);
  // The factor turns the walk round: -1 follows the line against the sense of dir.
  const int s = x.Sentido_Linea_Dir(dir) * factor;
  siguiente = -1;
  auto it = por_linea_.find(linea);
  if (it == por_linea_.end()) return false;
  const std::vector<std::pair<double, int>>& v = it->second;
  const double dx = x.Polilinea_Inter(linea)->Distancia_Origen(x.Punto);
  // The nearest distance beyond x in the sense; of the crossings at that
  // distance the first in index order, as the plain scan keeps it.
  if (s >= 0) {
    // The upper bound jumps over x and whatever shares its distance, so the walk cannot stay in
    // place.
    auto p = std::upper_bound(v.begin(), v.end(), dx, [](double d, const std::pair<double, int>& e) { return d < e.first; });
    if (p == v.end()) return false;
    siguiente = p->second;
  } else {
    // Going back takes two searches, because the entry just before x is the last of its distance
    // and not the first. With (3, 7), (3, 9), (8, 2) and x at 8, the entry before is (3, 9);
    // searching again for 3 gives crossing 7.
    auto p = std::lower_bound(v.begin(), v.end(), dx, [](const std::pair<double, int>& e, double d) { return e.first < d; });
    if (p == v.begin()) return false;
    const double d = std::prev(p)->first;
    siguiente = std::lower_bound(v.begin(), v.end(), d, [](const std::pair<double, int>& e, double q) { return e.first < q; })->second;
  }
  dir_llegada = Interseccion(siguiente).Calcula_Dir4(linea, s);
  return true;
}

bool TCjtoIntersecciones::Siguiente_Directo(int a, int dir, int factor, int& siguiente, int& dir_llegada, int& linea) {
  TInterseccion& x = Interseccion(a);
  linea = x.Num_Linea_Dir(dir);
  const int s = x.Sentido_Linea_Dir(dir) * factor;
  siguiente = -1;
  double mejor = 0;
  // Since the comparison of distances is strict, the first index wins among equals. When nothing
  // lies beyond, siguiente stays -1 and dir_llegada is not written.
  for (int i = 0; i < Num(); ++i) {
    if (i == a) continue;
    int d = -1;
    if (!Interseccion(i).Siguiente_En_Linea(linea, x, s, d)) continue;
    const double dist = Distancia(a, i, linea);
    if (siguiente < 0 || dist < mejor) siguiente = i, mejor = dist, dir_llegada = d;
  }
  return siguiente >= 0;
}

void TCjtoIntersecciones::Comprueba_Distancia_Minima(double distancia) {
  // Stops at the first pair that is too close and throws with the position of the one with the
  // lower index.
  for (int i = 0; i < Num(); ++i)
    for (int j = i + 1; j < Num(); ++j)
      if (Dist_H_Int(Interseccion(i).Punto, Interseccion(j).Punto) < distancia) {
        const vector3D& p = Interseccion(i).Punto;
        throw TErrorTriang(Idioma_Relieves.Texto(51), vector2D(p.x, p.y));
      }
}

void TCjtoIntersecciones::Alturas_Cruces_Rios() {
  for (int i = 0; i < Num(); ++i) {
    TInterseccion& x = Interseccion(i);
    // Handles crossings without an altitude where both lines are of type 2, the rivers.
    if (x.Punto.z > -0.5 || !x.Lineas_Tipo(2)) continue;
    double fa = x.Polilinea1->Altura_Punto(x.Punto, false, true, true);
    double fb = x.Polilinea2->Altura_Punto(x.Punto, false, true, true);
    // With neither line able to tell, the crossing stays unknown for a later pass.
    if (fa < 0 && fb < 0) continue;
    if (fa > 0 && fb > 0) {
      // Altitudes less than 1 apart are taken as equal and the first line's is used: 100.4 and
      // 100.9 give 100.4. Further apart, both lines are asked again with another option, and the
      // higher answer is taken below.
      if (std::fabs(fa - fb) < 1) {
        x.Asigna_Altura(fa);
        continue;
      }
      fa = x.Polilinea1->Altura_Punto(x.Punto, false, false, true);
      fb = x.Polilinea2->Altura_Punto(x.Punto, false, false, true);
    }
    // When just one line knows an altitude the other's answer is negative, so the maximum picks
    // the known one.
    x.Asigna_Altura(std::max(fa, fb));
  }
}

void TCjtoIntersecciones::Alturas_Cruces_Mixtos() {
  for (int i = 0; i < Num(); ++i) {
    TInterseccion& x = Interseccion(i);
    if (x.Punto.z > -0.5 || !x.Tipos_Distintos()) continue;
    // Only a river gives the altitude; two other kinds leave the crossing
    // as it is (reported later when it still has none).
    TPolilinea3Drel* rio = x.Polilinea_Tipo(2);
    if (!rio) continue;
    const double z = rio->Altura_Punto(x.Punto, false, true, true);
    if (z > -0.5) x.Asigna_Altura(z);
  }
}

void TCjtoIntersecciones::Alturas_Cruces_Tipo(int tipo) {
  for (int i = 0; i < Num(); ++i) {
    TInterseccion& x = Interseccion(i);
    if (x.Punto.z > -0.5 || !x.Lineas_Tipo(tipo)) continue;
    const double fa = x.Polilinea1->Altura_Punto(x.Punto, true, true, true);
    const double fb = x.Polilinea2->Altura_Punto(x.Punto, true, true, true);
    // Same rule as in Nueva_Interseccion: the mean of two, the one that is known, or no change.
    if (fa >= 0 && fb >= 0)
      x.Asigna_Altura((fa + fb) / 2);
    else if (fa >= 0)
      x.Asigna_Altura(fa);
    else if (fb >= 0)
      x.Asigna_Altura(fb);
  }
}

void TCjtoIntersecciones::Comprueba_Alturas() {
  for (int i = 0; i < Num(); ++i) {
    const vector3D& p = Interseccion(i).Punto;
    // Written as a negation so that an altitude that is not a number also fails.
    if (!(p.z > -0.5)) throw TErrorTriang(Idioma_Relieves.Texto(52), vector2D(p.x, p.y));
  }
}

void TCjtoIntersecciones::Interpola_Polilinea(int indice) {
  TPolilinea3Drel& l = Polilineas->Polilinea(indice);
  if (l.Num_Puntos() < 2) return;
  // The known vertices and the crossings of the line, ordered by distance from its origin, are the
  // supports. The altitude of a crossing enters untested, so the crossings must have theirs before
  // this runs.
  TTablaInterpolar tabla;
  for (int v = 0; v < l.Num_Puntos(); ++v)
    if (l.Punto(v).z > -0.5) tabla.Anyade(l.Distancia_Origen(l.Punto(v)), l.Punto(v).z);
  for (int i = 0; i < Num(); ++i) {
    TInterseccion& x = Interseccion(i);
    if (x.Linea1 == indice || x.Linea2 == indice) tabla.Anyade(l.Distancia_Origen(x.Punto), x.Punto.z);
  }
  // The vertices are filled after the table is complete, so a filled altitude does not serve as a
  // support for the next one.
  for (int v = 0; v < l.Num_Puntos(); ++v)
    if (!(l.Punto(v).z > -0.5)) l.Punto(v).z = tabla.Interpola(l.Distancia_Origen(l.Punto(v)));
}

void TCjtoIntersecciones::Interpola_Alturas_Polilineas() {
  for (int i = 0; i < Polilineas->Num(); ++i)
    if (Polilineas->Polilinea(i).Tiene_Alturas_Desconocidas()) Interpola_Polilinea(i);
}

// ---------------------------------------------------------------------------
void TTablaInterpolar::Anyade(double distancia, double altura) {
  // Inserting at the lower bound keeps the entries in order of distance, which the search in
  // Interpola needs.
  auto it = std::lower_bound(entradas_.begin(), entradas_.end(), distancia,
                             [](const std::pair<double, double>& e, double d) { return e.first < d; });
  entradas_.insert(it, {distancia, altura});
}

// Linear between the two neighbours, constant beyond the ends and -1 with no entries. With (10,
// 100) and (20, 110), a distance of 15 gives 100 + 10 * 5 / 10 = 105, one of 5 gives 100 and one
// of 25 gives 110.
double TTablaInterpolar::Interpola(double d) const {
  const size_t n = entradas_.size();
  if (n == 0) return -1;
  const size_t c = size_t(std::lower_bound(entradas_.begin(), entradas_.end(), d,
                                           [](const std::pair<double, double>& e, double v) { return e.first < v; }) -
                          entradas_.begin());
  if (c == 0) return entradas_.front().second;
  if (c == n) return entradas_.back().second;
  const auto &a = entradas_[c - 1], &b = entradas_[c];
  if (std::fabs(b.first - a.first) < 0.1) return -1;
  return a.second + (b.second - a.second) * (d - a.first) / (b.first - a.first);
}

// ---------------------------------------------------------------------------
void Calcula_Intersecciones_Polilineas(TCjtoIntersecciones& cruces, int a, int b, bool limite, double t,
                                       IDCcoord* contexto) {
  TPolilinea3Drel& A = cruces.Polilineas->Polilinea(a);
  TPolilinea3Drel& B = cruces.Polilineas->Polilinea(b);
  if (Saltar_Par(A, B)) return;
  // Segments whose boxes, grown by the tolerance, do not meet cannot cross
  // or touch within it: they are skipped, every other pair is tested in the
  // order of the plain loops.
  const double m = std::fabs(t) + 1e-6;
  if (!Caja_Linea(A).Solapa(Caja_Linea(B), m)) return;
  const int nb = B.Num_Puntos();
  // Box j belongs to the segment that ends at point j; slot 0 stays empty so that the numbers
  // agree with the loops.
  std::vector<TCaja> cajas_b(size_t(std::max(nb, 1)));
  for (int j = 1; j < nb; ++j) cajas_b[size_t(j)] = Caja_Segmento(B.Punto(j - 1), B.Punto(j));
  const TCaja caja_b = Caja_Linea(B);
  for (int i = 1; i < A.Num_Puntos(); ++i) {
    const TCaja ca = Caja_Segmento(A.Punto(i - 1), A.Punto(i));
    if (!ca.Solapa(caja_b, m)) continue;
    for (int j = 1; j < nb; ++j) {
      if (!ca.Solapa(cajas_b[size_t(j)], m)) continue;
      vector2D x(0, 0);
      if (!Cruce_Segmentos(A, i, B, j, t, x)) continue;
      const vector3D p(x.x, x.y, 0);
      // Two consecutive segments that meet on the other line give the same point twice. A find
      // within 2 of a crossing of the same two lines is therefore dropped, while one of another
      // pair is stored as a crossing of its own.
      const int k = cruces.Busca_Cercana(p);
      if (k == -1) {
        cruces.Nueva_Interseccion(p, a, &A, b, &B, limite);
        Pinta_Circulo_Cruce(contexto, x);
      } else if (cruces.Interseccion(k).Linea1 != a || cruces.Interseccion(k).Linea2 != b) {
        cruces.Nueva_Interseccion(p, a, &A, b, &B, limite);
      }
    }
  }
}

void Calcula_Intersecciones(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, IDCcoord* contexto,
                            bool solo_limite, double tolerancia) {
  // Each pair is taken once, with i below j, so Linea1 is the lower index; a line is not tested
  // against itself. The pair function takes the lines from cruces.Polilineas by these indices, so
  // that must be the same set as polilineas. The crossings keep pointers to the lines, which must
  // not move while they are in use.
  for (int i = 0; i < polilineas.Num(); ++i)
    for (int j = i + 1; j < polilineas.Num(); ++j) {
      Stopper_Relieve.Comprueba_Espaciado();
      const bool limite = polilineas.Polilinea(i).Limite || polilineas.Polilinea(j).Limite;
      if (solo_limite && !limite) continue;
      Calcula_Intersecciones_Polilineas(cruces, i, j, limite, tolerancia, contexto);
    }
}

void Calcula_Intersecciones_Directo(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, double t) {
  // The plain form of Calcula_Intersecciones: no boxes, no cells, no drawing and no stop checks.
  // The search for a near crossing runs through the whole list and takes the first within 2, the
  // same one that Busca_Cercana picks, so both forms store the crossings in the same order.
  for (int a = 0; a < polilineas.Num(); ++a)
    for (int b = a + 1; b < polilineas.Num(); ++b) {
      TPolilinea3Drel& A = polilineas.Polilinea(a);
      TPolilinea3Drel& B = polilineas.Polilinea(b);
      if (Saltar_Par(A, B)) continue;
      const bool limite = A.Limite || B.Limite;
      for (int i = 1; i < A.Num_Puntos(); ++i)
        for (int j = 1; j < B.Num_Puntos(); ++j) {
          vector2D x(0, 0);
          if (!Cruce_Segmentos(A, i, B, j, t, x)) continue;
          const vector3D p(x.x, x.y, 0);
          int k = -1;
          for (int c = 0; c < cruces.Num() && k < 0; ++c)
            if (Dist_H_Int(cruces.Interseccion(c).Punto, p) < 2) k = c;
          if (k == -1 || cruces.Interseccion(k).Linea1 != a || cruces.Interseccion(k).Linea2 != b)
            cruces.Nueva_Interseccion(p, a, &A, b, &B, limite);
        }
    }
}
