/*
 * Measures, locates and intersects along a polyline whose vertices carry altitudes. Lengths,
 * nearness and crossings are taken in plan, from x and y; z matters for altitudes and direction
 * vectors. Indice_Segmento is the base of most queries: it finds the segment under a point, from
 * which distances, stretches, directions and altitudes are worked out. Distances from the start
 * are cached and rebuilt on demand, while the crossing methods turn segments into 2D lines and
 * leave the cache alone.
 */
#include "Polilinea3d.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Errores_qor.h"

namespace {

double Dist_H_P3D(const vector3D& a, const vector3D& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
// The square of the horizontal distance (compared with 1, the same test).
double Dist2_H_P3D(const vector3D& a, const vector3D& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}
vector2D XY_P3D(const vector3D& p) { return vector2D(p.x, p.y); }
// Altitudes above -0.5 are known and -1 means none; values below -1.5 are a separate mark that
// Altura_Punto can treat as a barrier.
bool Altura_Conocida_P3D(double z) { return z > -0.5; }
bool Sin_Altura_P3D(double z) { return std::fabs(z + 1) < 0.001; }

}  // namespace

void TPolilinea3D::Calcula_Distancias() {
  const int n = Num_Puntos();
  distancias_.assign(size_t(n), 0.0);
  for (int i = 1; i < n; ++i) distancias_[size_t(i)] = distancias_[size_t(i - 1)] + Dist_H_P3D(Punto(i - 1), Punto(i));
  Obsoleta = false;
}

// The size test notices added or removed points, but a vertex moved without setting Obsoleta would
// leave the old distances in use. An index out of range throws from at().
double TPolilinea3D::Distancia_Vertice(int i) {
  if (Obsoleta || distancias_.size() != size_t(Num_Puntos())) Calcula_Distancias();
  return distancias_.at(size_t(i));
}

int TPolilinea3D::Indice_Vertice(const vector3D& q) const {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Dist_H_P3D(Punto(i), q) < 0.1) return i;
  return -1;
}

// Here i is the segment's end vertex, from 1 to the last index, unlike Recta_Segmento, which takes
// the start vertex. A negative t selects the default tolerance.
bool TPolilinea3D::Punto_En_Segmento(int i, const vector3D& q, double t) const {
  if (t < 0) t = Tolerancia_Segmento;
  const vector3D& A = Punto(i - 1);
  const vector3D& B = Punto(i);
  const vector2D s(B.x - A.x, B.y - A.y), w(q.x - A.x, q.y - A.y);
  const double la = w.Modulo(), lb = s.Modulo();
  // A segment shorter than the tolerance has no usable direction, so it is treated as the point A.
  if (lb < t) return la < t;
  if (la < t) return true;
  // The ends were accepted by radius first; a point further off whose projection falls before A,
  // or past B below, is outside.
  if (s.x * w.x + s.y * w.y < 0) return false;
  const vector2D qb(q.x - B.x, q.y - B.y);
  if (qb.Modulo() < t) return true;
  if (s.x * qb.x + s.y * qb.y > 0) return false;
  // Both sides carry 1/la, so this compares the distance from the line with t. For A (0,0), B
  // (10,0) and q (5,0.3) the cross product is 3, and 3/10 = 0.3 is the distance.
  return std::fabs(w.x * s.y - w.y * s.x) / (la * lb) <= t / la;
}

// Gives the start vertex of the first segment that holds q. A point on an inner vertex belongs to
// two segments and gets the earlier one: on vertex 3 the answer is 2.
int TPolilinea3D::Indice_Segmento(const vector3D& q, double t) const {
  for (int i = 1; i < Num_Puntos(); ++i)
    if (Punto_En_Segmento(i, q, t)) return i - 1;
  return -1;
}

// Not const because it may rebuild the cached distances. A point off the line is an error, not a
// zero distance.
double TPolilinea3D::Distancia_Origen(const vector3D& q) {
  const int i = Indice_Segmento(q);
  if (i < 0) Lanza_Error("Error en TPolilinea3D::Distancia_Origen");
  return Distancia_Vertice(i) + Dist_H_P3D(Punto(i), q);
}

double TPolilinea3D::Distancia_Entre(const vector3D& a, const vector3D& b) {
  return std::fabs(Distancia_Origen(b) - Distancia_Origen(a));
}

// Copies the part between two points of the line, in the direction from a to b. salida must be a
// different polyline, because it is emptied before this one is read.
void TPolilinea3D::Tramo(const vector3D& a, const vector3D& b, TPolilinea3D& salida) const {
  salida.Vacia();
  salida.Anyade_Punto(a);
  const int i = Indice_Segmento(a), j = Indice_Segmento(b);
  // With a on segment 1 and b on segment 3, vertices 2 and 3 go between them; the other way round
  // it is 3 and then 2. On the same segment only a and b are written.
  if (i < j)
    for (int k = i + 1; k <= j; ++k) salida.Anyade_Punto(Punto(k));
  else if (j < i)
    for (int k = i; k >= j + 1; --k) salida.Anyade_Punto(Punto(k));
  salida.Anyade_Punto(b);
}

// Gives the unit vector along the line at q, forwards for a positive sentido and backwards for a
// negative one. On a vertex the segment leaving it in that direction is used, so a line's end has
// no forward vector and its start no backward one.
bool TPolilinea3D::Vector_Director(const vector3D& q, int sentido, vector3D& v) const {
  const int i = Indice_Segmento(q);
  if (i < 0) Lanza_Error("Error en TPolilinea3D::Vector_Director");
  const int n = Num_Puntos();
  const char* al_final = "Error, TPolilinea3D::Vector_Director interseccion al final";
  // q lies on the segment's start vertex, as at the start of the line.
  if (Dist_H_P3D(Punto(i), q) < 0.1) {
    if (sentido > 0) {
      if (i + 1 >= n) Lanza_Error(al_final);
      v = Punto(i + 1) - Punto(i);
    } else {
      if (i < 1) Lanza_Error("Error, TPolilinea3D::Vector_Director interseccion al principio");
      v = Punto(i - 1) - Punto(i);
    }
  } else if (i + 1 < n && Dist_H_P3D(Punto(i + 1), q) < 0.1) {
    // The usual case for an inner vertex, since Indice_Segmento returns the earlier segment: on
    // vertex 3, i is 2 and forwards means from vertex 3 to 4.
    if (sentido > 0) {
      if (i + 2 >= n) Lanza_Error(al_final);
      v = Punto(i + 2) - Punto(i + 1);
    } else {
      v = Punto(i) - Punto(i + 1);
    }
  } else {
    v = Punto(i + 1) - Punto(i);
    if (sentido < 0) v = vector3D(-v.x, -v.y, -v.z);
  }
  const double m = v.Modulo();
  // Must come before the division: two equal consecutive points give no direction.
  if (m < 0.00001) Lanza_Error("Error: Dos puntos seguidos en TPolilinea3D::Vector_Director interseccion al final");
  v = vector3D(v.x / m, v.y / m, v.z / m);
  return true;
}

// Interpolates the altitude at p between the nearest usable vertices on both sides, by distance
// along the line; -1 means unknown. sin_altura permits reaching past vertices without altitude,
// extremos permits the same search from an end of the line, and marcado makes marked vertices stop
// the search.
double TPolilinea3D::Altura_Punto(const vector3D& p, bool marcado, bool extremos, bool sin_altura) const {
  const int n = Num_Puntos();
  if (n < 2) return -1;
  // At an end: its altitude, or the first known one along the line.
  auto desde_extremo = [&](int inicio, int paso) -> double {
    if (Altura_Conocida_P3D(Punto(inicio).z)) return Punto(inicio).z;
    if (!sin_altura) return -1;
    for (int k = inicio + paso; extremos && k >= 0 && k < n; k += paso) {
      const double z = Punto(k).z;
      if (Altura_Conocida_P3D(z)) return z;
      if (marcado && z < -1.5) return -1;
    }
    return -1;
  };
  // Within 1 unit of an end there is nothing to interpolate from on the far side, so that end's
  // own rule applies.
  if (Dist_H_P3D(p, Punto(0)) < 1) return desde_extremo(0, 1);
  if (Dist_H_P3D(p, Punto(n - 1)) < 1) return desde_extremo(n - 1, -1);
  int v = Indice_Vertice(p);
  // v stays set only when p is on a vertex with the special mark, so that the marked walk below
  // can pass that one vertex.
  if (v >= 0 && Punto(v).z > -1.5) v = -1;
  const int sobre = Indice_Vertice(p);
  if (sobre >= 0 && !Altura_Conocida_P3D(Punto(sobre).z) && !sin_altura) return -1;
  const int i = Indice_Segmento(p);
  if (i < 0) return -1;
  int r = i, s = i + 1;
  if (!sin_altura && (!Altura_Conocida_P3D(Punto(r).z) || !Altura_Conocida_P3D(Punto(s).z))) return -1;
  // L is the length from r to s and D the part from r to p. Moving r back lengthens both, moving s
  // on lengthens only L, so D / L remains p's share of the span.
  double L = Dist_H_P3D(Punto(r), Punto(s));
  double D = Dist_H_P3D(Punto(r), p);
  if (marcado) {
    // Stops at a known altitude or at a mark other than v; a mark reached this way makes the
    // result -1 further down.
    while (r > 0 && (Sin_Altura_P3D(Punto(r).z) || r == v)) {
      const double l = Dist_H_P3D(Punto(r - 1), Punto(r));
      L += l, D += l;
      --r;
    }
    while (s < n - 1 && (Sin_Altura_P3D(Punto(s).z) || s == v)) {
      L += Dist_H_P3D(Punto(s), Punto(s + 1));
      ++s;
    }
  } else {
    // Without marcado, marks are passed like other unknown altitudes. With vertices at 0, 100, 200
    // and 300, altitudes 50, -1, -1 and 80, and p at 150, L ends as 300 and D as 150, giving 65.
    while (r > 0 && Punto(r).z < -0.5) {
      const double l = Dist_H_P3D(Punto(r - 1), Punto(r));
      L += l, D += l;
      --r;
    }
    while (s < n - 1 && Punto(s).z < -0.5) {
      L += Dist_H_P3D(Punto(s), Punto(s + 1));
      ++s;
    }
  }
  const double zr = Punto(r).z, zs = Punto(s).z;
  // Keeps the division below from meeting a span of no length.
  if (L < 0.0001) return zr;
  if (zs < -0.5 || zr < -0.5) return -1;
  return zr + (zs - zr) * D / L;
}

bool TPolilinea3D::Tiene_Alturas_Desconocidas() const {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Punto(i).z < -0.5) return true;
  return false;
}

// The ends need not coincide: a gap under 5 units counts as closed, given at least three vertices.
bool TPolilinea3D::Es_Cerrada() const {
  const int n = Num_Puntos();
  return n >= 3 && Dist_H_P3D(Punto(n - 1), Punto(0)) < 5;
}

// Tells whether a and b lie on neighbouring vertices, each matched within 1 unit.
bool TPolilinea3D::Son_Consecutivos(const vector3D& a, const vector3D& b) const {
  const int n = Num_Puntos();
  int ia = -1, ib = -1;
  for (int i = 0; i < n; ++i) {
    // The last match wins, so on a closed line the shared vertex gets the index n - 1, not 0.
    if (Dist2_H_P3D(Punto(i), a) < 1) ia = i;
    if (Dist2_H_P3D(Punto(i), b) < 1) ib = i;
  }
  if (ia < 0 || ib < 0) return false;
  if (std::abs(ia - ib) == 1) return true;
  // Joins the two ends of a closed line. With five vertices, a on the shared one and b on vertex
  // 1, the indices 4 and 1 become 0 and 1, which are neighbours.
  if (ia == n - 1) ia = 0;
  if (ib == n - 1) ib = 0;
  return std::abs(ia - ib) == 1;
}

// i is the segment's start vertex; for an index without a segment r is left untouched.
bool TPolilinea3D::Recta_Segmento(int i, TRecta2D& r) const {
  if (i < 0 || i > Num_Puntos() - 2) return false;
  Crea_Recta_Dos_Puntos(r, XY_P3D(Punto(i)), XY_P3D(Punto(i + 1)));
  return true;
}

namespace {
// Segments whose boxes are apart cannot cross strictly inside both: the
// crossing test is skipped for them (the margin covers its rounding).
bool Cajas_Apartadas_P3D(const vector3D& a, const vector3D& b, const vector3D& c, const vector3D& d) {
  constexpr double m = 1e-3;
  return std::max(a.x, b.x) + m < std::min(c.x, d.x) || std::max(c.x, d.x) + m < std::min(a.x, b.x) ||
         std::max(a.y, b.y) + m < std::min(c.y, d.y) || std::max(c.y, d.y) + m < std::min(a.y, b.y);
}
}  // namespace

int TPolilinea3D::Num_Cruces(const vector3D& a, const vector3D& b) const {
  TRecta2D s;
  Crea_Recta_Dos_Puntos(s, XY_P3D(a), XY_P3D(b));
  int cruces = 0;
  for (int i = 0; i + 1 < Num_Puntos(); ++i) {
    if (Cajas_Apartadas_P3D(a, b, Punto(i), Punto(i + 1))) continue;
    TRecta2D r;
    Recta_Segmento(i, r);
    vector2D x(0, 0);
    if (Interseccion_Rectas(s, r, x, -1.0) == 1) ++cruces;
  }
  return cruces;
}

// The same test as Num_Cruces, but it stops at the first crossing.
bool TPolilinea3D::Cruza_Segmento(const vector3D& a, const vector3D& b) const {
  TRecta2D s;
  Crea_Recta_Dos_Puntos(s, XY_P3D(a), XY_P3D(b));
  for (int i = 0; i + 1 < Num_Puntos(); ++i) {
    if (Cajas_Apartadas_P3D(a, b, Punto(i), Punto(i + 1))) continue;
    TRecta2D r;
    Recta_Segmento(i, r);
    vector2D x(0, 0);
    if (Interseccion_Rectas(s, r, x, -1.0) == 1) return true;
  }
  return false;
}

bool TPolilinea3D::Contiene(const vector3D& p) const {
  // Crossings are counted along the segment from the coordinate origin, which
  // must lie outside the line: when the line's box holds it (a projection
  // with its origin in the landscape) a point below and left of the box is
  // taken instead, at odd offsets so that the segment rarely meets a vertex.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < Num_Puntos(); ++i) {
    const vector3D& q = Punto(i);
    if (i == 0 || q.x < x0) x0 = q.x;
    if (i == 0 || q.x > x1) x1 = q.x;
    if (i == 0 || q.y < y0) y0 = q.y;
    if (i == 0 || q.y > y1) y1 = q.y;
  }
  // For a box of 0..100 by 0..50, which holds the origin, the start point becomes about (-63.04,
  // -23.06).
  vector3D origen(0, 0, 0);
  if (Num_Puntos() > 0 && x0 <= 0 && 0 <= x1 && y0 <= 0 && 0 <= y1)
    origen = vector3D(x0 - 0.61803 * (x1 - x0) - 1.2345, y0 - 0.41421 * (y1 - y0) - 2.3456, 0);
  // An odd number of crossings means inside. No segment from the last vertex to the first is
  // added, so the line must already be closed for this to hold.
  return Num_Cruces(origen, p) % 2 == 1;
}

// A point on the line itself counts as contained, whatever the crossing count gives.
bool TPolilinea3D::Contiene_Punto(const vector3D& p) const { return Indice_Segmento(p) != -1 || Contiene(p); }

// Tests the pairs in order of i and then j, so the first hit defines the answer that Autocruce
// must also give. Neighbouring segments are tested too, which relies on Interseccion_Rectas not
// returning 1 for their shared vertex.
bool TPolilinea3D::Autocruce_Directo(vector2D& punto) const {
  const int n = Num_Puntos();
  for (int i = 1; i < n; ++i) {
    TRecta2D ri;
    Recta_Segmento(i - 1, ri);
    for (int j = i + 1; j < n; ++j) {
      TRecta2D rj;
      Recta_Segmento(j - 1, rj);
      vector2D x(0, 0);
      if (Interseccion_Rectas(ri, rj, x, -1.0) == 1) {
        punto = x;
        return true;
      }
    }
  }
  return false;
}

bool TPolilinea3D::Autocruce(vector2D& punto) const {
  // A sweep over the segments ordered by their least x: only pairs whose x
  // ranges overlap are tested, and of the crossings found the first in the
  // plain scan's order (least i, then least j) is the answer.
  const int n = Num_Puntos();
  if (n < 3) return false;
  const int m = n - 1;  // segment k (1..m) from vertex k - 1 to vertex k
  // Boxes are indexed by segment number from 1; entry 0 is unused.
  std::vector<double> x0(size_t(m) + 1), x1(size_t(m) + 1), y0(size_t(m) + 1), y1(size_t(m) + 1);
  for (int k = 1; k <= m; ++k) {
    const vector3D &a = Punto(k - 1), &b = Punto(k);
    x0[size_t(k)] = std::min(a.x, b.x), x1[size_t(k)] = std::max(a.x, b.x);
    y0[size_t(k)] = std::min(a.y, b.y), y1[size_t(k)] = std::max(a.y, b.y);
  }
  std::vector<int> orden(static_cast<size_t>(m));
  std::iota(orden.begin(), orden.end(), 1);
  std::sort(orden.begin(), orden.end(), [&](int a, int b) { return x0[size_t(a)] < x0[size_t(b)]; });
  // A margin covers the crossing test's end tolerances.
  constexpr double margen = 1e-6;
  int mejor_i = -1, mejor_j = -1;
  vector2D mejor(0, 0);
  for (size_t u = 0; u < orden.size(); ++u) {
    const int a = orden[u];
    // Segments are sorted by least x, so the first one starting beyond a's right edge ends the
    // scan for a.
    for (size_t w = u + 1; w < orden.size() && x0[size_t(orden[w])] <= x1[size_t(a)] + margen; ++w) {
      const int b = orden[w];
      // The y ranges are not sorted, so a miss here skips one pair and cannot end the scan.
      if (y0[size_t(b)] > y1[size_t(a)] + margen || y0[size_t(a)] > y1[size_t(b)] + margen) continue;
      const int i = std::min(a, b), j = std::max(a, b);
      // With (2,7) as the best so far, (2,9) and (3,4) are skipped but (1,12) is still tested.
      // Whatever gets past this point may therefore replace the best without another comparison.
      if (mejor_i >= 0 && (i > mejor_i || (i == mejor_i && j > mejor_j))) continue;
      TRecta2D ri, rj;
      Recta_Segmento(i - 1, ri);
      Recta_Segmento(j - 1, rj);
      vector2D x(0, 0);
      if (Interseccion_Rectas(ri, rj, x, -1.0) == 1) mejor_i = i, mejor_j = j, mejor = x;
    }
  }
  // Without a crossing punto keeps its value.
  if (mejor_i < 0) return false;
  punto = mejor;
  return true;
}
