/*
 * Gives edges and triangles their geometry, nearly all of it in x and y, with z used for
 * altitudes, normals and midpoints. An edge is identified by the outline indices of its ends and
 * caches its line for crossing tests; whatever changes the ends must clear Recta_Valida, or the
 * next crossing uses the old line. Triangles hand out their sides in two forms: as oriented edges
 * for the advancing front and as 2D lines for cutting and overlap tests.
 */
#include "Triangulos_3d.h"

#include <cmath>

namespace {
// Twice the signed area of o, a, q: positive when q lies to the left of the direction from o to a.
double Cruz_Tr(const vector3D& o, const vector3D& a, const vector3D& q) {
  return (a.x - o.x) * (q.y - o.y) - (a.y - o.y) * (q.x - o.x);
}
double Dist_H_Tr(const vector3D& a, const vector3D& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}
}  // namespace

// Cramer's rule for two lines a x + b y = c. A determinant below 1e-9 counts as parallel and
// leaves p untouched.
bool Resuelve_Sistema_2x2(double a1, double b1, double c1, double a2, double b2, double c2, vector2D& p) {
  const double det = a1 * b2 - b1 * a2;
  if (std::fabs(det) < 1e-9) return false;
  p.x = (c1 * b2 - b1 * c2) / det;
  p.y = (a1 * c2 - c1 * a2) / det;
  return true;
}

// ---------------------------------------------------------------------------
void TArista::TArista_Puntos(const TPuntTr& p, const TPuntTr& q) {
  P0 = p;
  P1 = q;
  Triangulo = -1;
  Recta_Valida = false;
}

void TArista::Asigna(const TPuntTr& p, const TPuntTr& q, int t) {
  TArista_Puntos(p, q);
  Triangulo = t;
}

int TArista::Compara(const TArista& e) const {
  if (Igual(e)) return 1;
  if (P0.Indice == e.P1.Indice && P1.Indice == e.P0.Indice) return -1;
  return 0;
}

bool TArista::Es_Lado_Contorno() const { return std::abs(P0.Indice - P1.Indice) == 1; }

TArista TArista::Invertida() const { return TArista(P1, P0); }

void TArista::Orienta(const TPuntTr& q, bool derecha) {
  if (Punto_A_La_Derecha(q) == derecha) return;
  std::swap(P0, P1);
  // Swapping the ends reverses the signs of the cached coefficients.
  Recta_Valida = false;
}

// For P0 = (0,0), P1 = (10,0) and q = (5,-3) the product is -30, so q is on the right. A point on
// the line is not.
bool TArista::Punto_A_La_Derecha(const vector3D& q) const { return Cruz_Tr(P0, P1, q) < -1e-9; }

double TArista::Distancia_Suma(const vector3D& q) const {
  if (!Punto_A_La_Derecha(q)) return -1;
  return Dist_H_Tr(q, P0) + Dist_H_Tr(q, P1);
}

vector2D TArista::Punto_Medio() const { return vector2D((P0.x + P1.x) / 2, (P0.y + P1.y) / 2); }

vector3D TArista::Punto_Medio_3D() const {
  return vector3D((P0.x + P1.x) / 2, (P0.y + P1.y) / 2, (P0.z + P1.z) / 2);
}

bool TArista::Calcula_Recta() {
  if (!Recta_Valida) {
    // Line through both ends as a x + b y = c: (0,2) and (4,2) give a = 0, b = 4, c = 8, that is y
    // = 2. Coinciding ends give a = b = 0, and the method returns false.
    a = -(P1.y - P0.y);
    b = P1.x - P0.x;
    c = b * P0.y + a * P0.x;
    Recta_Valida = true;
  }
  return std::fabs(a) + std::fabs(b) >= 1e-9;
}

int TArista::Posicion_Punto(const vector2D& p) const {
  if (std::fabs(P0.x - p.x) + std::fabs(P0.y - p.y) < 1e-10 || std::fabs(P1.x - p.x) + std::fabs(P1.y - p.y) < 1e-10)
    return 2;
  // The product of the vectors from p to the two ends is negative between them and positive
  // beyond. On the edge (0,0)-(10,0), p = (4,0) gives -24 and result 1, p = (12,0) gives 24 and
  // result 0; an end itself gives 2.
  const float d = float((P0.x - p.x) * (P1.x - p.x) + (P0.y - p.y) * (P1.y - p.y));
  if (d < -1e-8f) return 1;
  if (d >= 1e-8f) return 0;
  return 2;
}

// Codes: 1 crossing inside both, 2 at an end, 0 lines meeting outside the segments, 3 parallel, 4
// on one line but apart, 5 on one line and touching, 7 an edge without length. The point is
// written whenever the lines meet, even for 0, and an end of this edge gives 2 before e's extent
// is looked at.
int TArista::Interseccion(TArista& e, vector2D* punto) {
  if (!Calcula_Recta() || !e.Calcula_Recta()) return 7;
  vector2D x(0, 0);
  if (Resuelve_Sistema_2x2(a, b, c, e.a, e.b, e.c, x)) {
    if (punto) *punto = x;
    const int k = Posicion_Punto(x);
    if (k == 2) return 2;
    if (k == 0) return 0;
    const int j = Posicion_En_Segmento(e.P0.Plano(), x, e.P1.Plano(), -1.0);
    return j == 2 ? 2 : j == 1 ? 1 : 0;
  }
  // The lines are parallel here, so one point of this edge is enough to tell whether they
  // coincide.
  const double r = e.a * P0.x + e.b * P0.y - e.c;
  if (std::fabs(r) > 1e-9) return 3;
  if (Posicion_Punto(e.P0.Plano()) != 0 || Posicion_Punto(e.P1.Plano()) != 0 || e.Posicion_Punto(P0.Plano()) != 0 ||
      e.Posicion_Punto(P1.Plano()) != 0)
    return 5;
  return 4;
}

// ---------------------------------------------------------------------------
TTriangulo3D::TTriangulo3D() {
  for (vector3D& n : Normales) n = vector3D(0, 0, 1);
}

void TTriangulo3D::TTriangulo3D_Puntos(const vector3D& a, const vector3D& b, const vector3D& c) {
  p0.Asigna(a, -1);
  p1.Asigna(b, -1);
  p2.Asigna(c, -1);
}

// Each side is turned so that the opposite vertex is not on its right. The front searches to the
// right, so a queued side looks away from its own triangle.
void TTriangulo3D::Lados(TArista& l0, TArista& l1, TArista& l2, int t) const {
  l0.Asigna(p0, p1, t);
  l0.Orienta(p2, false);
  l1.Asigna(p2, p1, t);
  l1.Orienta(p0, false);
  l2.Asigna(p0, p2, t);
  l2.Orienta(p1, false);
}

// Matches e in either direction and returns the other two sides; if e is no side of the triangle
// it returns 3, and only then is s3 filled.
int TTriangulo3D::Lados_Sin(const TArista& e, TArista& s1, TArista& s2, TArista& s3, int t) const {
  TArista l[3];
  Lados(l[0], l[1], l[2], t);
  if (l[0].Compara(e) != 0) {
    s1 = l[2], s2 = l[1];
    return 2;
  }
  if (l[1].Compara(e) != 0) {
    s1 = l[0], s2 = l[2];
    return 2;
  }
  if (l[2].Compara(e) != 0) {
    s1 = l[0], s2 = l[1];
    return 2;
  }
  s1 = l[0], s2 = l[1], s3 = l[2];
  return 3;
}

void TTriangulo3D::Asigna_Arista_Punto(const TArista& e, const TPuntTr& q, TArista& e1, TArista& e2, int t) {
  p0 = e.P0;
  p1 = e.P1;
  p2 = q;
  e1.Asigna(p0, p2, t);
  e2.Asigna(p2, p1, t);
}

void TTriangulo3D::Rectas_Lados(TRecta2D& r0, TRecta2D& r1, TRecta2D& r2) const {
  Crea_Recta_Dos_Puntos(r0, p0.Plano(), p1.Plano());
  Crea_Recta_Dos_Puntos(r1, p1.Plano(), p2.Plano());
  Crea_Recta_Dos_Puntos(r2, p2.Plano(), p0.Plano());
}

bool TTriangulo3D::Se_Cruza_Con(const TTriangulo3D& t) const {
  TRecta2D a[3], b[3];
  Rectas_Lados(a[0], a[1], a[2]);
  t.Rectas_Lados(b[0], b[1], b[2]);
  for (const TRecta2D& ra : a)
    for (const TRecta2D& rb : b) {
      vector2D x(0, 0);
      if (Interseccion_Rectas(ra, rb, x, -1.0) == 1) return true;
    }
  return false;
}

double TTriangulo3D::Area() const {
  // Trapezoid sum, independent of winding: (0,0), (4,0), (0,3) give 0 + 12 + 0, halved to 6.
  return std::fabs(0.5 * ((p0.y + p1.y) * (p0.x - p1.x) + (p1.y + p2.y) * (p1.x - p2.x) + (p0.y + p2.y) * (p2.x - p0.x)));
}

double TTriangulo3D::Altura_Punto(const vector3D& p) const {
  const vector3D u = p1 - p0, v = p2 - p0;
  TMatriz3 m;
  m.m[0] = u.x, m.m[1] = v.x, m.m[2] = 0;
  m.m[3] = u.y, m.m[4] = v.y, m.m[5] = 0;
  m.m[6] = u.z, m.m[7] = v.z, m.m[8] = 1;
  TMatriz3 inversa;  // the identity unless m can be inverted
  m.Inversa(inversa);
  // Solves for the steps along u and v that reach p; the third row then yields minus the altitude.
  // With p0 = (0,0,100), p1 = (10,0,120), p2 = (0,10,100) and p = (5,0), half of u gives -110,
  // returned as 110. If the matrix has no inverse, the identity leaves p0.z as the answer.
  const vector3D r = inversa.Multiplica_Vector(vector3D(p.x - p0.x, p.y - p0.y, -p0.z));
  return -r.z;
}

bool TTriangulo3D::Normal(vector3D& n) const {
  const vector3D a = p0 - p1, b = p0 - p2;
  n = vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  const double m = n.Modulo();
  if (m < 0.0001) {
    n = vector3D(0, 0, 1);
    return false;
  }
  n = vector3D(n.x / m, n.y / m, n.z / m);
  // Turned upwards so that the winding of the vertices does not matter and normals summed at a
  // shared vertex do not cancel out.
  if (n.z < 0) n = vector3D(-n.x, -n.y, -n.z);
  return true;
}

void TTriangulo3D::Vertice(int k, vector3D& v) const {
  const TPuntTr& p = k == 0 ? p0 : k == 1 ? p1 : p2;
  v = vector3D(p.x, p.y, p.z);
}
