/*
 * Checks the fixed-size vectors and matrices, their run-time-sized counterparts and the checked
 * maths functions. Small inputs with results worked out by hand are compared exactly where the
 * arithmetic allows it, and with a tolerance where sines, cosines or divisions round. Failure
 * comes in two forms: inverses, normalisation and some copies return false and leave their output
 * alone, while bad sizes, indices and maths arguments throw a C string. Texto_Lanzado turns that
 * string into a value the tests can compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "Vectores.h"

namespace {

const double kPi = 3.141592653589793;

// Runs f and returns the C text it throws ("" when it throws nothing).
template <class F>
std::string Texto_Lanzado(F f) {
  // Only a thrown const char* is caught; another exception type passes through and fails the
  // calling test. The text is copied into a std::string on return.
  try {
    f();
  } catch (const char* t) {
    return t;
  }
  return "";
}

// With tol 0 the components must be equal, though 0.0 and -0.0 still match, which matters for
// results such as a negated zero.
void Espera_Cerca(const vector3D& a, const vector3D& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Vectores, PlainValueTypes) {
  // Point types built on these must keep x, y (z) first and stay copyable as bytes.
  static_assert(std::is_trivially_copyable_v<vector2D> && sizeof(vector2D) == 2 * sizeof(double));
  static_assert(std::is_trivially_copyable_v<vector3D> && sizeof(vector3D) == 3 * sizeof(double));
  // Sixteen doubles exactly: a virtual method or an extra field would change the size and break
  // code that reads the matrix as a plain array.
  static_assert(std::is_standard_layout_v<TMatriz4> && sizeof(TMatriz4) == 16 * sizeof(double));
  static_assert(offsetof(vector3D, z) == 2 * sizeof(double));
  vector2D v{};
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, 0.0);
}

TEST(Vectores, Vector2DArithmetic) {
  vector2D a(3, 4), b(1, -2);
  EXPECT_EQ(a.Suma(b).x, 4);
  EXPECT_EQ(a.Suma(b).y, 2);
  EXPECT_EQ(a.Resta(b).y, 6);
  EXPECT_EQ(a.Opuesto().x, -3);
  EXPECT_EQ(a.Multiplica(2).y, 8);
  EXPECT_EQ(a.Divide(2).x, 1.5);
  EXPECT_EQ(a.Producto_Escalar(b), 3 - 8);
  // In 2D the cross product is a single number, the z component: -6 - 4 = -10.
  EXPECT_EQ(a.Producto_Vectorial(b), 3 * -2 - 4 * 1);
  EXPECT_EQ(a.Modulo(), 5);
  EXPECT_EQ(a.Modulo2(), 25);
  EXPECT_EQ(a.Distancia2(b), 4 + 36);
  EXPECT_DOUBLE_EQ(a.Distancia(b), std::sqrt(40.0));
  // (x, y) becomes (y, -x), a quarter turn clockwise: (3, 4) gives (4, -3).
  EXPECT_EQ(a.Perpendicular().x, 4);
  EXPECT_EQ(a.Perpendicular().y, -3);
  EXPECT_EQ(a.x, 3);  // operands unchanged
  vector2D c;
  c.Asigna_Float(1.5f, -0.25f);
  EXPECT_EQ(c.x, 1.5);
  EXPECT_EQ(c.y, -0.25);
  vector3D p(7, 8, 9);
  c.vector2D_Copia(p);
  EXPECT_EQ(c.x, 7);
  EXPECT_EQ(c.y, 8);
  // The z of p plays no part: the differences are 7 - 3 and 8 - 4.
  EXPECT_DOUBLE_EQ(Distancia_2D(p, a), std::sqrt(16.0 + 16.0));
}

TEST(Vectores, NormalizaRefusesShortVectors) {
  // A vector too short to have a reliable direction is refused and keeps its value, so callers
  // must look at the result before using it as a unit vector. Lengths 1e-10 in 2D and 5e-10 in 3D
  // are both under the limit.
  vector2D a(1e-10, 0);
  EXPECT_FALSE(a.Normaliza());
  EXPECT_EQ(a.x, 1e-10);
  vector2D b(3, 4);
  EXPECT_TRUE(b.Normaliza());
  EXPECT_DOUBLE_EQ(b.x, 0.6);
  EXPECT_DOUBLE_EQ(b.y, 0.8);
  vector3D c(0, 5e-10, 0);
  EXPECT_FALSE(c.Normaliza());
  EXPECT_EQ(c.y, 5e-10);
  vector3D d(0, 0, -2);
  EXPECT_TRUE(d.Normaliza());
  EXPECT_EQ(d.z, -1);
}

TEST(Vectores, Vector3DOperations) {
  vector3D a(1, 2, 3), b(4, 5, 6);
  // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  Espera_Cerca(a.Producto_Vectorial(b), {-3, 6, -3}, 0);
  EXPECT_EQ(a.Producto_Escalar(b), 32);
  EXPECT_DOUBLE_EQ(a.Distancia(b), std::sqrt(27.0));
  Espera_Cerca(a.Opuesto(), {-1, -2, -3}, 0);
  vector3D s = a;
  // Adds in place and returns the same object, so calls can be chained; Suma leaves its operand
  // alone.
  EXPECT_EQ(&s.Suma_En(b), &s);
  Espera_Cerca(s, {5, 7, 9}, 0);
  Espera_Cerca(a, {1, 2, 3}, 0);
  Espera_Cerca(vector3D::Desde_Esfericas(2, kPi / 2, 0), {0, 2, 0});
  // The last angle is measured up from the xy plane, so at a quarter turn the point lies on the z
  // axis and the first angle, 0.3, no longer matters.
  Espera_Cerca(vector3D::Desde_Esfericas(2, 0.3, kPi / 2), {0, 0, 2});
}

TEST(Vectores, Perpendicular3DThresholds) {
  // Normally (x, y, z) gives (y, -x, 0). When x and y are both tiny the result is (z, 0, 0)
  // instead, as for {0, 0, 5}. The switch lies between 5e-7 and 2e-6: {5e-7, 0, 0} counts as tiny
  // and, having z = 0, yields the zero vector, whereas {2e-6, 0, 0} still follows the normal rule.
  struct Caso {
    vector3D v, esperado;
  } casos[] = {
      {{0, 0, 5}, {5, 0, 0}},
      {{5e-7, 0, 0}, {0, 0, 0}},
      {{0, 2e-5, 0}, {2e-5, 0, 0}},
      {{2e-6, 0, 0}, {0, -2e-6, 0}},
      {{1, 2, 3}, {2, -1, 0}},
  };
  for (const auto& c : casos) {
    Espera_Cerca(c.v.Perpendicular(), c.esperado, 0);
    // Exact zero is expected: for {1, 2, 3} the sum is 2*1 - 1*2 + 0.
    EXPECT_EQ(c.v.Perpendicular().Producto_Escalar(c.v), 0.0);
  }
}

TEST(Vectores, PolarForms) {
  // Starting at -1 shows that both outputs are written even for a vector too short to have an
  // angle.
  double r = -1, a = -1;
  vector2D(0, 9e-6).A_Polar(r, a);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(a, 0);
  vector2D(0, 1).A_Polar(r, a);
  EXPECT_EQ(r, 1);
  EXPECT_DOUBLE_EQ(a, kPi / 2);
  vector2D p = vector2D::Desde_Polar(2, kPi);
  EXPECT_NEAR(p.x, -2, 1e-15);
  EXPECT_NEAR(p.y, 0, 1e-15);
  // The angle keeps its quadrant: both signs negative give -3/4 pi, where a plain arctangent of
  // y/x would give pi/4.
  vector2D(-3, -3).A_Polar(r, a);
  EXPECT_DOUBLE_EQ(r, std::sqrt(18.0));
  EXPECT_DOUBLE_EQ(a, -3 * kPi / 4);
}

TEST(Matrices, ConstructedAsIdentity) {
  TMatriz2 m2;
  TMatriz3 m3;
  TMatriz4 m4;
  // One pass over the 4x4 indices serves the three sizes; the conditions keep the smaller matrices
  // within their own range.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i < 2 && j < 2) {
        EXPECT_EQ(m2(i, j), i == j ? 1.0 : 0.0);
      }
      if (i < 3 && j < 3) {
        EXPECT_EQ(m3(i, j), i == j ? 1.0 : 0.0);
      }
      EXPECT_EQ(m4(i, j), i == j ? 1.0 : 0.0);
    }
}

TEST(Matrices, RowMajorLayoutAndAffineUse) {
  // A 3x3 matrix moves 2D points by treating them as (x, y, 1). Element (i, j) is m[3 * i + j], so
  // the last column of the first two rows is m[2] and m[5].
  TMatriz3 t = TMatriz3::Traslacion({10, 20});
  EXPECT_EQ(t.m[2], 10);  // translation in the last column
  EXPECT_EQ(t.m[5], 20);
  vector2D p = t.Transforma_Punto({1, 2});
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);

  // Column vectors: rotate first, then translate, is T * R; Multiplica appends
  // on the right, so the last appended acts first.
  TMatriz3 m = TMatriz3::Traslacion({10, 0});
  m.Multiplica(TMatriz3::Rotacion(kPi / 2));
  // Rotation takes (1, 0) to (0, 1), then the translation gives (10, 1). With the factors swapped
  // below, (1, 0) moves to (11, 0) first and ends at (0, 11).
  vector2D q = m.Transforma_Punto({1, 0});
  EXPECT_NEAR(q.x, 10, 1e-15);
  EXPECT_NEAR(q.y, 1, 1e-15);
  TMatriz3 r = TMatriz3::Producto(TMatriz3::Rotacion(kPi / 2), TMatriz3::Traslacion({10, 0}));
  q = r.Transforma_Punto({1, 0});
  EXPECT_NEAR(q.x, 0, 1e-14);
  EXPECT_NEAR(q.y, 11, 1e-14);

  // Escala leaves the corner at 1, while Multiplica_Escalar multiplies that corner too: 3 * 2 = 6
  // and 1 * 2 = 2.
  TMatriz3 e = TMatriz3::Escala(3).Multiplica_Escalar(2);
  EXPECT_EQ(e(0, 0), 6);
  EXPECT_EQ(e(2, 2), 2);
  e.Asigna_Fila_2D(2, {4, 5}, 7);
  // Written after row 2, so it replaces that row's first value: 4 becomes 3 and the row reads (3,
  // 5, 7).
  e.Asigna_Columna(0, {1, 2, 3});
  EXPECT_EQ(e.Fila(2).x, 3);
  EXPECT_EQ(e.Fila(2).y, 5);
  EXPECT_EQ(e.Fila(2).z, 7);
  EXPECT_EQ(e.Columna(0).y, 2);
  vector3D v = e.Multiplica_Vector({1, 1, 1});
  EXPECT_EQ(v.x, 1 + 0 + 0);
  EXPECT_EQ(v.z, 3 + 5 + 7);

  TMatriz2 m2;
  m2.Asigna_Fila(0, {1, 2});
  m2.Asigna_Fila(1, {3, 4});
  EXPECT_EQ(m2.Multiplica_Vector({1, 1}).y, 7);
  EXPECT_EQ(m2.Determinante(), -2);
  EXPECT_EQ(m2.Multiplica_Escalar(0.5)(1, 1), 2);
}

TEST(Matrices, Inverses) {
  TMatriz2 a;
  a.Asigna_Fila(0, {4, 7});
  a.Asigna_Fila(1, {2, 6});
  TMatriz2 ai;
  ASSERT_TRUE(a.Inversa(ai));
  // The determinant is 4*6 - 7*2 = 10, so the inverse is (6, -7; -2, 4) divided by 10.
  EXPECT_DOUBLE_EQ(ai(0, 0), 0.6);
  EXPECT_DOUBLE_EQ(ai(0, 1), -0.7);
  EXPECT_DOUBLE_EQ(ai(1, 0), -0.2);
  EXPECT_DOUBLE_EQ(ai(1, 1), 0.4);

  TMatriz3 b;
  b.Asigna_Fila(0, {2, -1, 0});
  b.Asigna_Fila(1, {1, 3, 2});
  b.Asigna_Fila(2, {0, 1, 4});
  // Expanded along the first row: 2 * (3*4 - 2*1) + 1 * (1*4 - 2*0) = 24.
  EXPECT_DOUBLE_EQ(b.Determinante(), 2 * 10 + 1 * 4);
  TMatriz3 bi;
  ASSERT_TRUE(b.Inversa(bi));
  TMatriz3 id = TMatriz3::Producto(b, bi);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(id(i, j), i == j ? 1 : 0, 1e-15);

  TMatriz4 c = TMatriz4::Traslacion({1, 2, 3});
  c.Multiplica(TMatriz4::Rotacion_Eje(1, 0.7));
  c.Multiplica(TMatriz4::Escala(2.5));
  c(3, 0) = 0.25;  // not affine: exercise every cofactor
  TMatriz4 ci;
  ASSERT_TRUE(c.Inversa(ci));
  // The inverse stands on the left here and on the right in the 3x3 case, so both orders of the
  // product are covered.
  TMatriz4 id4 = TMatriz4::Producto(ci, c);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(id4(i, j), i == j ? 1 : 0, 1e-14) << i << "," << j;
}

TEST(Matrices, SingularThresholdsDiffer) {
  TMatriz2 s2;
  s2.Asigna_Fila(0, {1, 2});
  s2.Asigna_Fila(1, {2, 4});
  TMatriz2 o2;
  // A marker value: a refused inversion must leave the output matrix as it was. The same device is
  // used for the 3x3 and 4x4 cases.
  o2(0, 0) = 99;
  EXPECT_FALSE(s2.Inversa(o2));
  EXPECT_EQ(o2(0, 0), 99);  // untouched

  TMatriz3 t = TMatriz3::Escala(1e-6);
  t(2, 2) = 0.1;  // det 1e-13
  TMatriz3 o3;
  o3(0, 1) = 5;
  EXPECT_FALSE(t.Inversa(o3));
  EXPECT_EQ(o3(0, 1), 5);
  // 1e-13 is refused and 2e-12 accepted, so the 3x3 limit lies between them.
  t(2, 2) = 2.0;  // det 2e-12
  EXPECT_TRUE(t.Inversa(o3));
  EXPECT_NEAR(o3(0, 0), 1e6, 1e-6);

  // det 5e-8: the 3x3 threshold would accept it, the 4x4 one does not.
  TMatriz4 f = TMatriz4::Escala(1);
  f(0, 0) = 5e-8;
  TMatriz4 o4;
  o4(1, 2) = 3;
  EXPECT_FALSE(f.Inversa(o4));
  EXPECT_EQ(o4(1, 2), 3);
  // 2e-7 passes where 5e-8 did not; the inverse then holds 1 / 2e-7 = 5e6.
  f(0, 0) = 2e-7;
  EXPECT_TRUE(f.Inversa(o4));
  EXPECT_NEAR(o4(0, 0), 5e6, 1e-6);

  // Comparisons with NaN are false, so a check written as "refuse if below the limit" would let
  // this determinant through. The inverse has to refuse it all the same.
  TMatriz4 nan;
  nan(2, 1) = std::numeric_limits<double>::quiet_NaN();
  nan(1, 2) = 1;
  EXPECT_FALSE(nan.Inversa(o4));
}

TEST(Matrices, Rotations4) {
  // About axis 1 a positive angle turns x towards z, the opposite of the right-hand rule, whereas
  // axis 0 turns y towards z and axis 2 turns x towards y. Reversing the sign for axis 1 would
  // break this expectation.
  Espera_Cerca(TMatriz4::Rotacion_Eje(1, kPi / 2).Transforma_Punto({1, 0, 0}), {0, 0, 1}, 1e-15);
  Espera_Cerca(TMatriz4::Rotacion_Eje(2, kPi / 2).Transforma_Punto({1, 0, 0}), {0, 1, 0}, 1e-15);
  // An axis number outside 0 to 2 acts as axis 2.
  Espera_Cerca(TMatriz4::Rotacion_Eje(7, kPi / 2).Transforma_Punto({1, 0, 0}), {0, 1, 0}, 1e-15);
  Espera_Cerca(TMatriz4::Rotacion_Eje(0, kPi / 2).Transforma_Punto({0, 1, 0}), {0, 0, 1}, 1e-15);

  // Axis rotation agrees with the coordinate-axis rotation.
  TMatriz4 a = TMatriz4::Rotacion_Vector({0, 0, 1}, 0.4), b = TMatriz4::Rotacion_Eje(2, 0.4);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], 1e-15);

  vector3D p(1, 2, 3), q(4, -1, 5);
  TMatriz4 r = TMatriz4::Rotacion_Recta(p, q, 1.1);
  // Points on the line are fixed by the rotation, whatever the angle.
  Espera_Cerca(r.Transforma_Punto(p), p, 1e-14);
  Espera_Cerca(r.Transforma_Punto(q), q, 1e-14);
  // A point off the axis keeps its distance to both points.
  vector3D x(0, 0, 0), rx = r.Transforma_Punto(x);
  EXPECT_NEAR(rx.Distancia(p), x.Distancia(p), 1e-13);
  EXPECT_NEAR(rx.Distancia(q), x.Distancia(q), 1e-13);
  // The distance checks alone would also pass for an identity matrix; this one proves that the
  // point really moved.
  EXPECT_GT(rx.Distancia(x), 0.1);

  // No axis between two equal points: nothing moves.
  TMatriz4 n = TMatriz4::Rotacion_Recta(p, p, 1.1);
  Espera_Cerca(n.Transforma_Punto(x), x, 0);

  // The fourth component, 1, is what lets the translation act, giving (2, 3, 4, 1).
  vector4D w = TMatriz4::Traslacion({1, 2, 3}).Multiplica_Vector({1, 1, 1, 1});
  EXPECT_EQ(w.x, 2);
  EXPECT_EQ(w.z, 4);
  EXPECT_EQ(w.w, 1);
  EXPECT_EQ(TMatriz4::Traslacion({1, 2, 3}).Columna(3).y, 2);
}

TEST(Matrices, OpenGLOrderIsTheTranspose) {
  TMatriz4 t = TMatriz4::Traslacion({7, 8, 9});
  double gl[16];
  // Element (i, j) goes to gl[4 * j + i], so the 7 at row 0, column 3 lands in gl[12], and gl[3]
  // receives the 0 at row 3, column 0.
  t.A_OpenGL(gl);
  EXPECT_EQ(gl[12], 7);  // OpenGL keeps the translation in elements 12-14
  EXPECT_EQ(gl[13], 8);
  EXPECT_EQ(gl[14], 9);
  EXPECT_EQ(gl[3], 0);
}

TEST(VectorN, ProductsAndErrors) {
  vectorN a(3), b(3), c(2);
  for (int i = 0; i < 3; ++i) {
    *a.Elem(i) = i + 1;
    *b.Elem(i) = 2;
  }
  EXPECT_EQ(a.Producto_Escalar(b), 12);
  // Sizes 3 and 2 do not match, and the product throws instead of using the shorter length.
  EXPECT_EQ(Texto_Lanzado([&] { a.Producto_Escalar(c); }), "Error en prod. escalar");
  vector3D v(0, 0, 0);
  a.Asigna_A(v);
  Espera_Cerca(v, {1, 2, 3}, 0);
  EXPECT_EQ(Texto_Lanzado([&] { c.Asigna_A(v); }), "Error en vectorN::Asigna_A (vector3D)");
  // The copy has its own storage, so the 50 written into a afterwards does not reach d.
  vectorN d(a);
  *a.Elem(0) = 50;
  EXPECT_EQ(*d.Elem(0), 1);
  // Assignment takes over the size as well: c grows from 2 elements to 3.
  c.Asigna(a);
  EXPECT_EQ(c.Num_Elems(), 3);
  EXPECT_EQ(*c.Elem(0), 50);
  // A new vectorN starts filled with zeros.
  EXPECT_EQ(*vectorN(4).Elem(3), 0.0);
  EXPECT_EQ(Texto_Lanzado([] { vectorN bad(-1); }), "Error en vectorN::vectorN");
}

TEST(MatrizNM, ElementChecks) {
  TMatrizNM m(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) *m.Elem(i, j) = 10 * i + j;
  // With one index, Elem returns a pointer to the start of the row, which is then indexed by
  // column.
  EXPECT_EQ(m.Elem(1)[2], 12);
  const TMatrizNM& cm = m;
  // On a const matrix Elem(i, j) gives the value, on a non-const one a pointer to it. That is why
  // reads in these tests go through std::as_const and writes through a dereference.
  EXPECT_EQ(std::as_const(cm).Elem(1, 1), 11);
  const std::string kElem = "Error en TMatrizNM::Elem";
  EXPECT_EQ(Texto_Lanzado([&] { m.Elem(2, 0); }), kElem);
  EXPECT_EQ(Texto_Lanzado([&] { m.Elem(0, 3); }), kElem);
  EXPECT_EQ(Texto_Lanzado([&] { cm.Elem(-1, 0); }), kElem);
  EXPECT_EQ(Texto_Lanzado([&] { m.Elem(0, -1); }), kElem);
  EXPECT_EQ(Texto_Lanzado([&] { m.Elem(2); }), kElem);

  // A row needs as many places as there are columns (3) and a column as many as there are rows
  // (2); size 5 fits neither. A row index out of range throws the same text as a wrong size.
  vectorN fila(3), col(2), mal(5);
  m.GetFila(1, fila);
  EXPECT_EQ(*fila.Elem(0), 10);
  m.GetColm(2, col);
  EXPECT_EQ(*col.Elem(1), 12);
  EXPECT_EQ(Texto_Lanzado([&] { m.GetFila(0, mal); }), "Error en TMatrizNM::GetFila");
  EXPECT_EQ(Texto_Lanzado([&] { m.GetColm(0, mal); }), "Error en TMatrizNM::GetColm");
  EXPECT_EQ(Texto_Lanzado([&] { m.GetFila(5, fila); }), "Error en TMatrizNM::GetFila");
}

TEST(MatrizNM, Products) {
  TMatrizNM a(2, 3), b(3, 2);
  double va[] = {1, 2, 3, 4, 5, 6}, vb[] = {7, 8, 9, 10, 11, 12};
  for (int k = 0; k < 6; ++k) {
    *a.Elem(k / 3, k % 3) = va[k];
    *b.Elem(k / 2, k % 2) = vb[k];
  }
  TMatrizNM c = a * b;
  ASSERT_EQ(c.Filas(), 2);
  ASSERT_EQ(c.Columnas(), 2);
  // Row 0 by column 0: 1*7 + 2*9 + 3*11 = 58.
  EXPECT_EQ(std::as_const(c).Elem(0, 0), 58);
  EXPECT_EQ(std::as_const(c).Elem(0, 1), 64);
  EXPECT_EQ(std::as_const(c).Elem(1, 0), 139);
  EXPECT_EQ(std::as_const(c).Elem(1, 1), 154);
  // A 2x3 matrix cannot multiply another 2x3: 3 columns meet 2 rows.
  EXPECT_EQ(Texto_Lanzado([&] { a* a; }), "Error en TMatrizNM::operator * (const TMatrizNM &");

  vectorN v(3);
  *v.Elem(0) = 1;
  *v.Elem(1) = 0;
  *v.Elem(2) = -1;
  vectorN r = a * v;
  ASSERT_EQ(r.Num_Elems(), 2);
  // 1*1 + 2*0 + 3*(-1) = -2, and the second row gives 4 - 6 = -2.
  EXPECT_EQ(*r.Elem(0), -2);
  EXPECT_EQ(*r.Elem(1), -2);
  EXPECT_EQ(Texto_Lanzado([&] { b* v; }), "Error en TMatrizNM::operator * (const vectorN&");
}

TEST(MatrizNM, RowsTransposeAndSmallInverse) {
  // The fitted transforms fill rows (x, y, 1) and solve the normal equations.
  TMatrizNM a(3, 3);
  a.Asigna_Fila_2D(0, {2, 3}, 1.0);
  a.Asigna_Fila_2D(1, {4, 5}, 1.0);
  a.Asigna_Fila_2D(2, {6, 8}, 1.0);
  a.Asigna_Fila_2D(3, {9, 9}, 9.0);   // outside: nothing
  a.Asigna_Fila_2D(-1, {9, 9}, 9.0);  // outside: nothing
  EXPECT_EQ(std::as_const(a).Elem(1, 0), 4);
  EXPECT_EQ(std::as_const(a).Elem(1, 2), 1);
  TMatriz3 m3;
  ASSERT_TRUE(a.Copia_A_Matriz3(m3));
  EXPECT_EQ(m3(2, 1), 8);
  // With one column there is no room for x, y and the third value, so the row fill changes
  // nothing, and the copy to a 3x3 matrix is refused.
  TMatrizNM n(4, 1);
  n.Asigna_Fila_2D(0, {5, 5}, 5);
  EXPECT_EQ(std::as_const(n).Elem(0, 0), 0);
  EXPECT_FALSE(n.Copia_A_Matriz3(m3));

  // The destination must already have the swapped size, 3x2 for a 2x3 source; the refused one
  // keeps its 42.
  TMatrizNM t(3, 2), mal(3, 3);
  TMatrizNM r(2, 3);
  *r.Elem(0, 2) = 7;
  *mal.Elem(0, 0) = 42;
  ASSERT_TRUE(r.Traspuesta(t));
  EXPECT_EQ(std::as_const(t).Elem(2, 0), 7);
  EXPECT_FALSE(r.Traspuesta(mal));
  EXPECT_EQ(std::as_const(mal).Elem(0, 0), 42);
  // Source and destination are the same object here, so plain element-by-element writes would
  // overwrite values still to be read.
  ASSERT_TRUE(a.Traspuesta(a));  // square, onto itself
  EXPECT_EQ(std::as_const(a).Elem(0, 1), 4);
  EXPECT_EQ(std::as_const(a).Elem(2, 0), 1);

  TMatrizNM s(2, 2), si(2, 2);
  *s.Elem(0, 0) = 4;
  *s.Elem(0, 1) = 7;
  *s.Elem(1, 0) = 2;
  *s.Elem(1, 1) = 6;
  EXPECT_EQ(s.Determinante_2x2(), 10);
  ASSERT_TRUE(s.Inversa_2x2(si));
  EXPECT_DOUBLE_EQ(std::as_const(si).Elem(0, 1), -0.7);
  EXPECT_DOUBLE_EQ(std::as_const(si).Elem(1, 1), 0.4);
  *s.Elem(1, 1) = 3.5;  // det 0
  EXPECT_FALSE(s.Inversa_2x2(si));
  // A 3x3 matrix is refused by return value, not by an exception.
  EXPECT_FALSE(a.Inversa_2x2(si));

  TMatrizNM copia(a);
  *a.Elem(0, 0) = -1;
  EXPECT_EQ(std::as_const(copia).Elem(0, 0), 2);
  // Assignment replaces the shape too, from 3x3 to 2x2.
  copia = s;
  EXPECT_EQ(copia.Filas(), 2);
  EXPECT_EQ(std::as_const(copia).Elem(1, 1), 3.5);
}

TEST(MathsErrors, CheckedCallsThrowTheText) {
  // The same text is expected for arguments outside the domain, such as the root of -1, for poles,
  // such as the logarithm of 0, and for overflow, such as 10 to the 400th.
  const std::string k = "An error occurred in maths function: ";
  EXPECT_EQ(Texto_Lanzado([] { Mat_Sqrt(-1); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Log(0); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Log(-2); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Log10(0); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Asin(1.0000001); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Acos(-1.5); }), k);
  // A negative base with a fractional exponent has no real result here, even for a cube root; an
  // integer exponent, as in (-2)^3 below, is accepted.
  EXPECT_EQ(Texto_Lanzado([] { Mat_Pow(-8, 1.0 / 3); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Pow(0, -1); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Pow(10, 400); }), k);
  EXPECT_EQ(Texto_Lanzado([] { Mat_Exp(1000); }), k);

  // Valid arguments, ends of the domains and underflow do not throw.
  EXPECT_EQ(Mat_Sqrt(0), 0);
  EXPECT_EQ(Mat_Sqrt(9), 3);
  EXPECT_EQ(Mat_Asin(1), kPi / 2);
  EXPECT_EQ(Mat_Acos(-1), kPi);
  EXPECT_EQ(Mat_Pow(-2, 3), -8);
  EXPECT_EQ(Mat_Pow(0, 0), 1);
  EXPECT_EQ(Mat_Log(1), 0);
  EXPECT_EQ(Mat_Exp(-1000), 0);
  EXPECT_EQ(Mat_Pow(10, -400), 0);
  // A NaN that comes in goes out as NaN; it is not reported as a new error.
  EXPECT_TRUE(std::isnan(Mat_Sqrt(std::nan(""))));
  EXPECT_EQ(Mat_Exp(-INFINITY), 0);
}

TEST(Vectores, Intercambia) {
  double a = 1, b = 2;
  Intercambia(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}
