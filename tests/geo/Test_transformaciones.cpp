/*
 * Checks how plane transformations are fitted to pairs of source and destination points: two
 * pairs, three pairs, or more by least squares. Most tests enter through Calcula_Transformacion,
 * whose count selects the method and whose flag selects separate axis scales or a similarity when
 * two pairs decide; a few call one solver directly. A fit that succeeds is compared row by row
 * with coefficients worked out by hand. A fit that is refused must leave its output matrix alone,
 * so those tests fill it with Centinela first and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Transformaciones.h"

namespace {

void Espera_Filas(const TMatriz3& m, const double f0[3], const double f1[3], const char* que) {
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(m(0, j), f0[j], 1e-7) << que << " row 0 col " << j;
    EXPECT_NEAR(m(1, j), f1[j], 1e-7) << que << " row 1 col " << j;
  }
  // The bottom row is compared exactly, since an affine map needs 0 0 1 there. Values left over
  // from Centinela, 13 14 15 in this row, would fail here.
  EXPECT_EQ(m(2, 0), 0.0) << que;
  EXPECT_EQ(m(2, 1), 0.0) << que;
  EXPECT_EQ(m(2, 2), 1.0) << que;
}

// A matrix that is not the identity, to see whether a failed fit touched it.
TMatriz3 Centinela() {
  TMatriz3 m;
  for (int k = 0; k < 9; ++k) m.m[k] = 7 + k;
  return m;
}

// Exact comparison, with no tolerance: it proves that a matrix was not written at all, or that two
// solvers gave identical results.
bool Igual(const TMatriz3& a, const TMatriz3& b) {
  for (int k = 0; k < 9; ++k)
    if (a.m[k] != b.m[k]) return false;
  return true;
}

TEST(Transformaciones, Dos_Pares_Segun_Modelo) {
  const vector2D s[2] = {{0, 0}, {100, 100}};
  const vector2D d[2] = {{1000, 2000}, {1200, 1800}};
  TMatriz3 m = Centinela();
  ASSERT_TRUE(Calcula_Transformacion(2, s, d, true, m));
  // With separate scales each axis is solved alone: x goes from 0..100 to 1000..1200, scale 2, and
  // y from 0..100 to 2000..1800, scale -2, so y is mirrored.
  const double e0[3] = {2, 0, 1000}, e1[3] = {0, -2, 2000};
  Espera_Filas(m, e0, e1, "separate scales");

  m = Centinela();
  ASSERT_TRUE(Calcula_Transformacion(2, s, d, false, m));
  // The similarity may not mirror, so it turns instead: direction (100,100) becomes (200,-200), a
  // quarter turn with scale 2. That gives X = 2y + 1000 and Y = -2x + 2000.
  const double s0[3] = {0, 2, 1000}, s1[3] = {-2, 0, 2000};
  Espera_Filas(m, s0, s1, "similarity");
  for (int i = 0; i < 2; ++i) {
    vector2D p = m.Transforma_Punto(s[i]);
    EXPECT_NEAR(p.x, d[i].x, 1e-7);
    EXPECT_NEAR(p.y, d[i].y, 1e-7);
  }
}

TEST(Transformaciones, Par_Sobre_Un_Eje_Da_Semejanza) {
  // Source pair on one row: no y scale can be fixed, so the similarity holds
  // even with separate scales asked for.
  const vector2D s[2] = {{10, 50}, {110, 50}};
  const vector2D d[2] = {{500, 500}, {500, 800}};  // rotated 90 degrees, scale 3
  TMatriz3 con, sin;
  ASSERT_TRUE(Transformacion_Escalas(s, d, con));
  ASSERT_TRUE(Transformacion_Semejanza(s, d, sin));
  // Exact equality shows that the separate-scales solver gives the very result of the similarity
  // here, not a near one.
  EXPECT_TRUE(Igual(con, sin));
  EXPECT_NEAR(con(0, 0), 0, 1e-9);
  EXPECT_NEAR(con(1, 0), 3, 1e-9);
  EXPECT_NEAR(con(0, 1), -3, 1e-9);
}

TEST(Transformaciones, Pares_Degenerados) {
  // The cases bracket the limit: over 100 units along one axis, an offset of 0.5 on the other is
  // degenerate and 2 is not. The last case has a negative difference, so sizes count and not
  // signs.
  struct {
    vector2D a, b;
    bool degenerado;
  } casos[] = {
      {{0, 0}, {0, 0}, true},    {{5, 5}, {5, 5 + 1e-10}, true}, {{0, 0}, {100, 0.5}, true},
      {{0, 0}, {0.5, 100}, true}, {{0, 0}, {100, 2}, false},     {{0, 0}, {-30, 40}, false},
  };
  for (const auto& c : casos) EXPECT_EQ(Par_Degenerado(c.a, c.b), c.degenerado) << c.b.x << "," << c.b.y;
}

TEST(Transformaciones, Triangulos) {
  EXPECT_TRUE(Triangulo_Valido({0, 0}, {100, 0}, {0, 100}));
  EXPECT_FALSE(Triangulo_Valido({0, 0}, {50, 50}, {100, 100}));     // collinear
  EXPECT_FALSE(Triangulo_Valido({0, 0}, {0, 0}, {100, 100}));       // repeated point
  EXPECT_FALSE(Triangulo_Valido({1, 1}, {1, 1}, {1, 1}));           // one point
  EXPECT_FALSE(Triangulo_Valido({0, 0}, {100, 0}, {100, 0.05}));    // tiny second side
  // The area is not zero here, but the second side rises only 0.5 in 1000, so nearness to parallel
  // is judged as well as exact collinearity.
  EXPECT_FALSE(Triangulo_Valido({0, 0}, {1000, 0}, {2000, 0.5}));   // nearly parallel sides
}

TEST(Transformaciones, Tres_Pares) {
  // Exact affine with shear: X = 2x + 0.5y + 10, Y = -x + 3y - 20.
  auto f = [](const vector2D& p) { return vector2D(2 * p.x + 0.5 * p.y + 10, -p.x + 3 * p.y - 20); };
  const vector2D s[3] = {{0, 0}, {100, 10}, {20, 80}};
  const vector2D d[3] = {f(s[0]), f(s[1]), f(s[2])};
  TMatriz3 m;
  ASSERT_TRUE(Calcula_Transformacion(3, s, d, true, m));
  const double e0[3] = {2, 0.5, 10}, e1[3] = {-1, 3, -20};
  Espera_Filas(m, e0, e1, "affine");

  // Collinear sources: the first two pairs decide.
  const vector2D sc[3] = {{0, 0}, {100, 100}, {200, 200}};
  // The third destination fits no map of the first two pairs, so any use of it would spoil the
  // expected scales 2 and -2.
  const vector2D dc[3] = {{1000, 2000}, {1200, 1800}, {9999, -5}};
  m = Centinela();
  ASSERT_TRUE(Calcula_Transformacion(3, sc, dc, true, m));
  const double c0[3] = {2, 0, 1000}, c1[3] = {0, -2, 2000};
  Espera_Filas(m, c0, c1, "collinear falls back");
  TMatriz3 intacta = Centinela();
  // The fallback belongs to Calcula_Transformacion: the affine solver itself refuses the same
  // points and writes nothing.
  EXPECT_FALSE(Transformacion_Afin(sc, dc, intacta));
  EXPECT_TRUE(Igual(intacta, Centinela()));

  // Degenerate destination triangle also falls back.
  const vector2D dd[3] = {{0, 0}, {10, 10}, {20, 20}};
  m = Centinela();
  ASSERT_TRUE(Calcula_Transformacion(3, s, dd, false, m));
  vector2D p = m.Transforma_Punto(s[1]);
  EXPECT_NEAR(p.x, 10, 1e-7);
  EXPECT_NEAR(p.y, 10, 1e-7);
}

TEST(Transformaciones, Minimos_Cuadrados) {
  auto f = [](const vector2D& p) { return vector2D(0.8 * p.x - 0.3 * p.y + 400000, 0.2 * p.x + 1.1 * p.y + 4e6); };
  std::vector<vector2D> s = {{0, 0}, {1000, 0}, {0, 800}, {1000, 800}, {500, 300}};
  std::vector<vector2D> d;
  for (auto& p : s) d.push_back(f(p));
  TMatriz3 m;
  ASSERT_TRUE(Calcula_Transformacion(4, s.data(), d.data(), true, m));
  const double e0[3] = {0.8, -0.3, 400000}, e1[3] = {0.2, 1.1, 4e6};
  Espera_Filas(m, e0, e1, "four exact pairs");
  ASSERT_TRUE(Calcula_Transformacion(5, s.data(), d.data(), true, m));
  Espera_Filas(m, e0, e1, "five exact pairs");

  // Symmetric noise on a square cancels: the fit is the centre line.
  const vector2D sq[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  // The x errors are +1, -1, -1, +1. Their sum is zero, and so are their products with x and with
  // y, so the best fit is exactly the identity.
  const vector2D dq[4] = {{1, 0}, {9, 0}, {-1, 10}, {11, 10}};
  ASSERT_TRUE(Transformacion_Minimos_Cuadrados(sq, dq, m, 4));
  const double q0[3] = {1, 0, 0}, q1[3] = {0, 1, 0};
  Espera_Filas(m, q0, q1, "least squares of noisy square");

  // Four points on one line cannot fix an affine map.
  const vector2D sl[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  TMatriz3 intacta = Centinela();
  // Unlike three collinear pairs, four have no fallback to the first two: the call fails.
  EXPECT_FALSE(Calcula_Transformacion(4, sl, dq, true, intacta));
  EXPECT_TRUE(Igual(intacta, Centinela()));
}

TEST(Transformaciones, Sin_Pares_Suficientes) {
  const vector2D s[2] = {{0, 0}, {0, 0}};
  // The destinations differ, so the refusal of the two-pair calls comes from the coincident
  // sources alone, in both modes.
  const vector2D d[2] = {{5, 5}, {6, 6}};
  TMatriz3 m = Centinela();
  EXPECT_FALSE(Calcula_Transformacion(1, s, d, true, m));
  EXPECT_FALSE(Calcula_Transformacion(0, s, d, true, m));
  EXPECT_FALSE(Calcula_Transformacion(-3, s, d, true, m));
  EXPECT_FALSE(Calcula_Transformacion(2, s, d, false, m));  // coincident sources
  EXPECT_FALSE(Calcula_Transformacion(2, s, d, true, m));
  EXPECT_TRUE(Igual(m, Centinela()));
}

}  // namespace
