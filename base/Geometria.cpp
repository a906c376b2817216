/*
 * Finds crossings, feet of perpendiculars and common parts of lines, segments, polylines, planes
 * and rectangles. The plane routines that look for crossings go through Interseccion_Rectas and
 * accept only its code 1, so a touch at an end does not count for them. In space,
 * Interseccion_Plano_Recta writes the line as two planes and solves three plane equations as a
 * matrix, and Distancia_Punto_Recta3D builds on it. The polyline helpers store heap copies that
 * the vector then owns.
 */
#include "Geometria.h"
#include "Rectangulo2d.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "Errores_qor.h"

// Solves o1 + t*d1 = o2 + s*d2 by taking the cross product with d2, which removes s. For o1 =
// (0,0), d1 = (4,0), o2 = (1,-1), d2 = (0,2): det = -8, o12 = (-1,1), t = -2 / -8 = 0.25 and X =
// (1,0).
int Interseccion_Rectas(const TRecta2D& r1, const TRecta2D& r2, vector2D& X, double tol) {
  const vector2D &o1 = r1.origen, &d1 = r1.direccion, &o2 = r2.origen, &d2 = r2.direccion;
  vector2D u1 = d1, u2 = d2;
  if (!u1.Normaliza() || !u2.Normaliza()) return 0;

  double det = d1.y * d2.x - d1.x * d2.y;
  // Both tests must agree: two very short directions have a tiny det even at right angles, and the
  // unit vectors tell those from real parallels.
  if (std::fabs(det) < 1e-8 && std::fabs(u1.Producto_Vectorial(u2)) < 1e-9) {
    // Parallel: they only touch at a common end.
    vector2D e1 = o1.Suma(d1), e2 = o2.Suma(d2);
    if (o1.Distancia(o2) < tol || o1.Distancia(e2) < tol) {
      X = o1;
      return 3;
    }
    if (e1.Distancia(e2) < tol || e1.Distancia(o2) < tol) {
      X = e1;
      return 3;
    }
    return 0;
  }

  vector2D o12 = o1.Resta(o2);
  double t = (o12.x * d2.y - o12.y * d2.x) / det;
  X = o1.Suma(d1.Multiplica(t));

  int p1 = Punto_En_Recta(r1, X, tol), p2 = Punto_En_Recta(r2, X, tol);
  if (p1 == 0 || p2 == 0) return 2;
  if (p1 == 2 || p2 == 2) return 3;
  return 1;
}

// *pie is written only once the foot has been computed: the early returns leave it as it was,
// while a -1 from the last line comes with it set.
double Distancia_Punto_Segmento(const vector2D& P, const vector2D& A, const vector2D& B, vector2D* pie) {
  double lab = B.Distancia(A);
  if (lab < 1e-5) return B.Distancia(P);
  double lbp = B.Distancia(P);
  if (lbp < 1e-5) return 0.0;
  // A point at the start is on the segment just as one at the end is.
  if (A.Distancia(P) < 1e-5) return 0.0;

  vector2D u1 = B.Resta(P).Divide(lbp), u2 = B.Resta(A).Divide(lab);
  double s = std::fabs(u1.Producto_Vectorial(u2));
  if (s < 1e-6) return Posicion_En_Segmento(A, P, B, -1.0) == 1 ? 0.0 : -1.0;

  // s is the sine of the angle at B, so w is the distance from B to the foot, but not on which
  // side; both points are tried and the one nearer to P is kept. For A = (0,0), B = (10,0), P =
  // (7,4): lbp = 5, s = 0.8, h = 4, w = 3, the candidates are (13,0) and (7,0), and the result is
  // 4.
  double h = lbp * s;
  double w = std::sqrt(std::max(0.0, lbp * lbp - h * h));
  vector2D f1 = B.Suma(u2.Multiplica(w)), f2 = B.Resta(u2.Multiplica(w));
  vector2D f = f1.Distancia2(P) < f2.Distancia2(P) ? f1 : f2;
  if (pie) *pie = f;
  return Posicion_En_Segmento(A, f, B, -1.0) == 1 ? h : -1.0;
}

bool Proyecta_Punto_Recta(const TRecta2D& r, const vector2D& P, vector2D& pie) {
  TRecta2D perpendicular(P, r.direccion.Perpendicular());
  pie = vector2D(0, 0);
  return Interseccion_Rectas(r, perpendicular, pie, -1.0) == 1;
}

TIntervalo::TIntervalo(double a, double b) : bajo(Minimo_Real(a, b)), alto(Maximo_Real(a, b)) {}

bool Interseca_Intervalos(const TIntervalo& I, const TIntervalo& J, TIntervalo& out) {
  const TIntervalo& F = I.bajo < J.alto ? I : J;
  const TIntervalo& S = I.bajo < J.alto ? J : I;
  if (F.alto < S.bajo) return false;
  out = TIntervalo(std::max(F.bajo, S.bajo), std::min(F.alto, S.alto));
  return true;
}

bool Solape_Rectas(const TRecta2D& r1, const TRecta2D& r2, TRecta2D& out) {
  const vector2D &o1 = r1.origen, &d1 = r1.direccion;
  // Line 2's ends measured along line 1 (signed by the side of o1 they lie on).
  vector2D va = r2.origen.Resta(o1), vb = r2.Fin().Resta(o1);
  double sa = va.Modulo(), sb = vb.Modulo();
  if (va.Producto_Escalar(d1) < 0) sa = -sa;
  if (vb.Producto_Escalar(d1) < 0) sb = -sb;
  TIntervalo comun;
  if (!Interseca_Intervalos(TIntervalo(0.0, d1.Modulo()), TIntervalo(sa, sb), comun)) return false;
  vector2D u = d1;
  if (!u.Normaliza()) return false;
  Crea_Recta_Dos_Puntos(out, o1.Suma(u.Multiplica(comun.bajo)), o1.Suma(u.Multiplica(comun.alto)));
  return true;
}

void Anyade_Punto(VectorI<vector2D>& v, const vector2D& p) {
  assert(v.Propietario());  // the copy would never be freed
  std::unique_ptr<vector2D> copia(new vector2D(p));
  // The unique_ptr frees the copy if Inserta throws and lets go only once the vector holds it. The
  // qualified name bypasses an override in a derived class.
  v.VectorI<vector2D>::Inserta(copia.get());
  copia.release();
}

void Anyade_Puntos(VectorI<vector2D>& v, const VectorI<vector2D>& otro) {
  if (&v == &otro) {  // appending a vector to itself: copy the points first
    std::vector<vector2D> puntos;
    for (const vector2D* p : otro)
      if (p) puntos.push_back(*p);
    for (const vector2D& p : puntos) Anyade_Punto(v, p);
    return;
  }
  for (const vector2D* p : otro)
    if (p) Anyade_Punto(v, *p);
}

int Invierte_Puntos(VectorI<vector2D>& v) {
  int n = v.Num_Elems(), mitad = n / 2;
  for (int i = 0; i < mitad; ++i) v.Intercambia_Elems(i, n - 1 - i);
  return mitad;
}

void Cierra_Puntos(VectorI<vector2D>& v) {
  if (v.Num_Elems() == 0) return;
  const vector2D* primero = *v.begin();
  if (primero) Anyade_Punto(v, vector2D(*primero));
}

namespace {

// Calls f(crossing) for each polyline segment crossed by r inside both
// segments, in order, until f returns false. Segments next to an empty slot
// are skipped.
template <class F>
void Recorre_Cortes(const VectorI<vector2D>& puntos, const TRecta2D& r, vector2D& out, F f) {
  vector2D* const* s = puntos.begin();
  int n = puntos.Num_Elems();
  for (int i = 1; i < n; ++i) {
    if (!s[i - 1] || !s[i]) continue;
    TRecta2D tramo;
    Crea_Recta_Dos_Puntos(tramo, *s[i - 1], *s[i]);
    // A line through a shared vertex gives code 3 for both neighbouring segments, so that crossing
    // is not reported at all.
    if (Interseccion_Rectas(tramo, r, out, -1.0) == 1 && !f(out)) return;
  }
}

}  // namespace

int Corte_Con_Recta(const VectorI<vector2D>& puntos, const TRecta2D& r, vector2D& out) {
  int n = 0;
  Recorre_Cortes(puntos, r, out, [&](const vector2D&) {
    n = 1;
    return false;
  });
  return n;
}

int Cortes_Con_Recta(const VectorI<vector2D>& puntos, const TRecta2D& r, vector2D& primero, vector2D& segundo) {
  int n = 0;
  vector2D x;
  Recorre_Cortes(puntos, r, x, [&](const vector2D& c) {
    (n == 0 ? primero : segundo) = c;
    return ++n < 2;
  });
  return n;
}

void Recta_Por_Puntos(TTranformacionIntervals& out, double x1, double x2, double y1, double y2) {
  if (std::fabs((x1 - x2) * (y1 - y2)) < 0.00001) {
    out.pendiente = 0.0;
    out.desplazamiento = 0.0;
    return;
  }
  out.pendiente = (y1 - y2) / (x1 - x2);
  out.desplazamiento = y1 - out.pendiente * x1;
}

void Planos_De_Recta3D(const TRecta3D& r, vector3D& na, double& da, vector3D& nb, double& db) {
  na = r.direccion.Perpendicular();
  nb = na.Producto_Vectorial(r.direccion);
  na.Normaliza();
  nb.Normaliza();
  vector3D menos_o = r.origen.Opuesto();
  da = menos_o.Producto_Escalar(na);
  db = menos_o.Producto_Escalar(nb);
}

bool Interseccion_Plano_Recta(const TPlano3D& plano, const vector3D& a, const vector3D& b, vector3D& out) {
  vector3D n, na, nb;
  double d, da, db;
  Plano_Normalizado(plano, n, d);
  TRecta3D r;
  Crea_Recta3D_Dos_Puntos(r, a, b);
  Planos_De_Recta3D(r, na, da, nb, db);
  TMatriz3 m, inv;
  // Each row states normal . X = -d for one plane. The line's two normals are unit vectors at
  // right angles, so the determinant is, up to sign, the cosine between the plane's normal and the
  // line: it vanishes when they are parallel to each other's surface, and for a line without
  // direction.
  m.Asigna_Fila(0, n);
  m.Asigna_Fila(1, na);
  m.Asigna_Fila(2, nb);
  if (!m.Inversa(inv)) return false;
  out = inv.Multiplica_Vector({-d, -da, -db});
  return true;
}

bool Perpendicular_Comun(TRecta3D& out, const TRecta3D& r1, const TRecta3D& r2) {
  const vector3D &o1 = r1.origen, &d1 = r1.direccion, &o2 = r2.origen, &d2 = r2.direccion;
  double d12 = d1.Producto_Escalar(d2);
  TMatriz2 m, inv;
  m.Asigna_Fila(0, {d12, -d1.Producto_Escalar(d1)});
  m.Asigna_Fila(1, {d2.Producto_Escalar(d2), -d12});
  if (!m.Inversa(inv)) return false;
  vector3D o12 = o1.Resta(o2);
  vector2D ts = inv.Multiplica_Vector({d1.Producto_Escalar(o12), d2.Producto_Escalar(o12)});
  Crea_Recta3D_Dos_Puntos(out, o1.Suma(d1.Multiplica(ts.y)), o2.Suma(d2.Multiplica(ts.x)));
  return true;
}

double Distancia_Punto_Recta3D(const vector3D& P, const TRecta3D& r) {
  vector3D pie;
  if (!Interseccion_Plano_Recta(TPlano3D(P, r.direccion), r.origen, r.origen.Suma(r.direccion), pie)) return -1.0;
  return P.Distancia(pie);
}

// out1 and out2 follow the order of the sides (top, bottom, left, right), not the distance from a.
// Outputs beyond the returned count are not written. A crossing exactly at a corner, or a segment
// running along a side, is not counted for that side.
int TRectangulo2D::Interseccion_Segmento(const vector2D& a, const vector2D& b, vector2D& out1,
                                         vector2D& out2) const {
  const vector2D lados[4][2] = {{{xIzq, ySup}, {xDer, ySup}},
                                {{xIzq, yInf}, {xDer, yInf}},
                                {{xIzq, ySup}, {xIzq, yInf}},
                                {{xDer, ySup}, {xDer, yInf}}};
  TRecta2D s;
  Crea_Recta_Dos_Puntos(s, a, b);
  int n = 0;
  for (const auto& l : lados) {
    TRecta2D lado;
    Crea_Recta_Dos_Puntos(lado, l[0], l[1]);
    vector2D x;
    if (Interseccion_Rectas(s, lado, x, -1.0) != 1) continue;
    if (n == 0)
      out1 = x;
    else
      out2 = x;
    ++n;
  }
  return n;
}
