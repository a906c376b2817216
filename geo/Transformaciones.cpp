/*
 * Fits plane transformations by writing the unknown coefficients as a linear system, one equation
 * per known coordinate, and solving it with a matrix inverse. Calcula_Transformacion dispatches on
 * the number of pairs, and the two-pair models also serve as fallback for harder cases. Each fit
 * writes its result through Pon_Filas as its last step, after the inversion has succeeded, so a
 * failed attempt can be followed by another on the same output.
 */
#include "Transformaciones.h"

#include <algorithm>
#include <cmath>

namespace {

// Solves m u = b and writes the two result rows; false when m is singular.
bool Resuelve_4x4(const TMatriz4& m, const vector4D& b, vector4D& u) {
  TMatriz4 inv;
  if (!m.Inversa(inv)) return false;
  u = inv.Multiplica_Vector(b);
  return true;
}

// The third row is whatever a default TMatriz3 holds, so the (0, 0, 1) promised to callers depends
// on that default being the identity.
void Pon_Filas(TMatriz3& out, const vector3D& f0, const vector3D& f1) {
  out = TMatriz3();
  out.Asigna_Fila(0, f0);
  out.Asigna_Fila(1, f1);
}

}  // namespace

bool Par_Degenerado(const vector2D& p0, const vector2D& p1) {
  vector2D u = p0.Resta(p1);
  if (!u.Normaliza()) return true;
  // For a unit vector the product is half the sine of twice its angle: 0 on either axis, 0.5 at 45
  // degrees.
  return std::fabs(u.x * u.y) < 0.01;
}

bool Triangulo_Valido(const vector2D& p0, const vector2D& p1, const vector2D& p2) {
  vector2D e1 = p0.Resta(p1), e2 = p1.Resta(p2), e3 = p0.Resta(p2);
  double l1 = e1.Modulo(), l2 = e2.Modulo(), l3 = e3.Modulo();
  double l = std::max({l1, l2, l3});
  // The third side needs no ratio test: when it is very short the other two are nearly parallel,
  // and the cross product below rejects them.
  if (l < 1e-9 || l1 / l < 0.001 || l2 / l < 0.001) return false;
  vector2D u1 = e1.Divide(l1), u2 = e2.Divide(l2);
  return std::fabs(u1.x * u2.y - u1.y * u2.x) >= 0.001;
}

bool Transformacion_Semejanza(const vector2D* s, const vector2D* d, TMatriz3& out) {
  TMatriz4 m;
  // The two X equations come first and the two Y equations after, so the right-hand side must list
  // both x values before the y values. With (0,0) to (5,5) and (1,0) to (5,7) the solution is a =
  // 0, b = 2, c = 5, d = 5: a quarter turn at double size.
  m.Asigna_Fila(0, {s[0].x, -s[0].y, 1, 0});
  m.Asigna_Fila(1, {s[1].x, -s[1].y, 1, 0});
  m.Asigna_Fila(2, {s[0].y, s[0].x, 0, 1});
  m.Asigna_Fila(3, {s[1].y, s[1].x, 0, 1});
  vector4D u;
  if (!Resuelve_4x4(m, {d[0].x, d[1].x, d[0].y, d[1].y}, u)) return false;
  double a = u.x, b = u.y, c = u.z, dd = u.w;
  Pon_Filas(out, {a, -b, c}, {b, a, dd});
  return true;
}

bool Transformacion_Escalas(const vector2D* s, const vector2D* d, TMatriz3& out) {
  // Two points sharing an x or a y leave one axis scale undetermined, and nearly sharing it would
  // blow up small errors in that scale.
  if (Par_Degenerado(s[0], s[1]) || Par_Degenerado(d[0], d[1])) return Transformacion_Semejanza(s, d, out);
  TMatriz4 m;
  m.Asigna_Fila(0, {s[0].x, 0, 1, 0});
  m.Asigna_Fila(1, {s[1].x, 0, 1, 0});
  m.Asigna_Fila(2, {0, s[0].y, 0, 1});
  m.Asigna_Fila(3, {0, s[1].y, 0, 1});
  vector4D u;
  if (!Resuelve_4x4(m, {d[0].x, d[1].x, d[0].y, d[1].y}, u)) return false;
  Pon_Filas(out, {u.x, 0, u.z}, {0, u.y, u.w});
  return true;
}

bool Transformacion_Dos_Puntos(bool escalas, const vector2D* s, const vector2D* d, TMatriz3& out) {
  return escalas ? Transformacion_Escalas(s, d, out) : Transformacion_Semejanza(s, d, out);
}

bool Transformacion_Afin(const vector2D* s, const vector2D* d, TMatriz3& out) {
  if (!Triangulo_Valido(s[0], s[1], s[2]) || !Triangulo_Valido(d[0], d[1], d[2])) return false;
  TMatriz3 m, inv;
  for (int i = 0; i < 3; ++i) m.Asigna_Fila_2D(i, s[i], 1.0);
  if (!m.Inversa(inv)) return false;
  // X and Y are independent systems over the same source matrix, so one inverse serves both rows.
  vector3D fx = inv.Multiplica_Vector({d[0].x, d[1].x, d[2].x});
  vector3D fy = inv.Multiplica_Vector({d[0].y, d[1].y, d[2].y});
  Pon_Filas(out, fx, fy);
  return true;
}

bool Transformacion_Minimos_Cuadrados(const vector2D* s, const vector2D* d, TMatriz3& out, int n) {
  if (n < 3) return false;  // the normal matrix is singular anyway
  TMatrizNM a(n, 3), at(3, n);
  vectorN vx(n), vy(n);
  for (int i = 0; i < n; ++i) {
    a.Asigna_Fila_2D(i, s[i], 1.0);
    *vx.Elem(i) = d[i].x;
    *vy.Elem(i) = d[i].y;
  }
  a.Traspuesta(at);
  // Normal equations: (At A) f = At b, a 3x3 system whatever n is, solved once for X and once for
  // Y.
  TMatriz3 normal, inv;
  (at * a).Copia_A_Matriz3(normal);
  if (!normal.Inversa(inv)) return false;
  vector3D bx, by;
  (at * vx).Asigna_A(bx);
  (at * vy).Asigna_A(by);
  Pon_Filas(out, inv.Multiplica_Vector(bx), inv.Multiplica_Vector(by));
  return true;
}

bool Calcula_Transformacion(int n, const vector2D* origen, const vector2D* destino, bool escalas,
                            TMatriz3& out) {
  if (n <= 0 || origen == nullptr || destino == nullptr) return false;
  if (n == 2) return Transformacion_Dos_Puntos(escalas, origen, destino, out);
  if (n == 3) {
    if (Transformacion_Afin(origen, destino, out)) return true;
    return Transformacion_Dos_Puntos(escalas, origen, destino, out);
  }
  // A single pair also arrives here and is refused by the n < 3 test.
  return Transformacion_Minimos_Cuadrados(origen, destino, out, n);
}
