/*
 * Exercises the polygon wrapper used for clipping: filling it, reading it back, its bounding
 * rectangle, offsetting, the boolean operations and the exchange of contents. One helper loads
 * plain lists of rings into a wrapper and another turns a wrapper back into such lists, so results
 * can be compared as values. Several tests refill or alias a wrapper that already holds contours,
 * because it owns its storage and must release the old one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Gpc_util.h"
#include "Poligonos_clip.h"

namespace {

// Reserva needs the vertex count of every contour up front, so the counts are gathered in a first
// pass and the vertices set in a second.
void Pon(Tgpc_polygon& p, const std::vector<gpct::Anillo>& anillos) {
  std::vector<int> cuentas;
  for (auto& a : anillos) cuentas.push_back(static_cast<int>(a.size()));
  p.Reserva(static_cast<int>(anillos.size()), cuentas.data());
  for (size_t i = 0; i < anillos.size(); ++i)
    for (size_t j = 0; j < anillos[i].size(); ++j)
      p.Pon_Vertice(int(i), int(j), vector2D(anillos[i][j].first, anillos[i][j].second));
}

std::vector<gpct::Anillo> Lee(const Tgpc_polygon& p) {
  std::vector<gpct::Anillo> r;
  for (int i = 0; i < p.Num_Contornos(); ++i) {
    gpct::Anillo a;
    for (int j = 0; j < p.Num_Vertices(i); ++j) {
      vector2D v;
      p.Vertice(i, j, v);
      a.emplace_back(v.x, v.y);
    }
    r.push_back(a);
  }
  return r;
}

TEST(Tgpc_polygon, NewWrapperIsEmptyAndLeavesRectangleAlone) {
  Tgpc_polygon p;
  EXPECT_EQ(p.Num_Contornos(), 0);
  // The fields come in the order left, right, top, bottom.
  TRectangulo2D r{1, 2, 3, 4};
  p.Rectangulo(r);
  EXPECT_EQ(r.xIzq, 1);
  EXPECT_EQ(r.xDer, 2);
  EXPECT_EQ(r.ySup, 3);
  EXPECT_EQ(r.yInf, 4);
}

TEST(Tgpc_polygon, RectangleRoundTrip) {
  Tgpc_polygon p;
  p.Desde_Rectangulo(TRectangulo2D{0, 2, 1, 0});
  EXPECT_EQ(Lee(p), (std::vector<gpct::Anillo>{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}}));
  EXPECT_FALSE(p.Es_Agujero(0));
  // Starts from values that match none of the expected ones, so each field must really be written.
  TRectangulo2D r{9, 9, 9, 9};
  p.Rectangulo(r);
  EXPECT_EQ(r.xIzq, 0);
  EXPECT_EQ(r.xDer, 2);
  EXPECT_EQ(r.ySup, 1);
  EXPECT_EQ(r.yInf, 0);
  // Replacing the contents frees the old ones (checked by the leak sanitizer).
  p.Desde_Rectangulo(TRectangulo2D{5, 6, 7, 8});
  EXPECT_EQ(p.Num_Contornos(), 1);
}

TEST(Tgpc_polygon, OffsetMovesCornersOutwardOrInward) {
  Tgpc_polygon p;
  Pon(p, {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}});
  p.Desplaza(1.0);
  EXPECT_EQ(p.Num_Vertices(0), 4);
  const auto r = Lee(p);
  // This ring is counter-clockwise, and each corner moves by 1 along the outward normal of the
  // edge that arrives at it. The edge from (0,2) down to (0,0) faces left, so (0,0) goes to
  // (-1,0).
  const gpct::Anillo esperado = {{-1, 0}, {2, -1}, {3, 2}, {0, 3}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r[0][k].first, esperado[k].first, 1e-12) << k;
    EXPECT_NEAR(r[0][k].second, esperado[k].second, 1e-12) << k;
  }
  // Inwards: a clockwise outer contour moves along its corner bisectors, a
  // counter-clockwise inner one along the normals of its incoming edges.
  Tgpc_polygon q;
  Pon(q, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}});
  q.Desplaza(-0.25);
  const auto s = Lee(q);
  // A bisector of length 0.25 has equal parts along x and y, each 0.25 * sqrt(0.5), about 0.177.
  const double m = 0.25 * std::sqrt(0.5);
  const gpct::Anillo fuera = {{m, m}, {m, 4 - m}, {4 - m, 4 - m}, {4 - m, m}};
  const gpct::Anillo dentro = {{1.25, 1}, {2, 1.25}, {1.75, 2}, {1, 1.75}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(s[0][k].first, fuera[k].first, 1e-12) << k;
    EXPECT_NEAR(s[0][k].second, fuera[k].second, 1e-12) << k;
    EXPECT_NEAR(s[1][k].first, dentro[k].first, 1e-12) << k;
    EXPECT_NEAR(s[1][k].second, dentro[k].second, 1e-12) << k;
  }
}

TEST(Tgpc_polygon, OperationsAndAliasing) {
  Tgpc_polygon a, b, r;
  Pon(a, {gpct::Rect(0, 0, 2, 2)});
  Pon(b, {gpct::Rect(1, 1, 3, 3)});
  EXPECT_TRUE(Tgpc_polygon::Opera(CLIP_INTERSECTION, a, b, r));
  // The comparison is exact, so it also fixes the starting vertex and the direction of the
  // resulting ring.
  EXPECT_EQ(Lee(r), (std::vector<gpct::Anillo>{{{2, 1}, {1, 1}, {1, 2}, {2, 2}}}));
  // Reusing a result frees what it held.
  EXPECT_TRUE(Tgpc_polygon::Opera(CLIP_UNION, a, b, r));
  // Two squares of area 4 that share a unit square: 4 + 4 - 1 = 7.
  EXPECT_DOUBLE_EQ(gpct::Area(*r.Registro()), 7.0);
  EXPECT_TRUE(Tgpc_polygon::Opera(CLIP_UNION, a, a, r));
  EXPECT_DOUBLE_EQ(gpct::Area(*r.Registro()), 4.0);
  // The result may be an input.
  EXPECT_TRUE(Tgpc_polygon::Opera(CLIP_DIFFERENCE, a, b, a));
  // Taking away the shared unit square leaves 4 - 1 = 3, although the result overwrites the first
  // operand. The second must stay as it was.
  EXPECT_DOUBLE_EQ(gpct::Area(*a.Registro()), 3.0);
  EXPECT_EQ(b.Num_Vertices(0), 4);

  // A square minus an inner square: the hole flag is read back.
  Tgpc_polygon s, c, d;
  Pon(s, {gpct::Rect(0, 0, 4, 4)});
  Pon(c, {gpct::Rect(1, 1, 2, 2)});
  Tgpc_polygon::Opera(CLIP_DIFFERENCE, s, c, d);
  // The hole comes first in the result and the outer ring second, so callers cannot take contour 0
  // for the outer one.
  ASSERT_EQ(d.Num_Contornos(), 2);
  EXPECT_TRUE(d.Es_Agujero(0));
  EXPECT_FALSE(d.Es_Agujero(1));
  EXPECT_FALSE(s.Es_Agujero(0));  // built contour by contour: no hole flags
}

TEST(Tgpc_polygon, SwapExchangesOwnership) {
  Tgpc_polygon a;
  Pon(a, {gpct::Rect(0, 0, 1, 1)});
  {
    Tgpc_polygon b;
    Pon(b, {gpct::Rect(0, 0, 5, 5), gpct::Rect(7, 7, 8, 8)});
    a.Intercambia(b);
    EXPECT_EQ(b.Num_Contornos(), 1);
  }  // b frees a's former polygon
  EXPECT_EQ(a.Num_Contornos(), 2);
  TRectangulo2D r{};
  a.Rectangulo(r);
  // The right edge of the second rectangle is read after b is gone, which shows that its contours
  // now belong to a.
  EXPECT_EQ(r.xDer, 8);
}

TEST(Tgpc_polygon, ReserveZerosTheSlots) {
  Tgpc_polygon p;
  // A contour without vertices is allowed between others and keeps its place in the numbering.
  int cuentas[] = {3, 0, 2};
  p.Reserva(3, cuentas);
  ASSERT_EQ(p.Num_Contornos(), 3);
  EXPECT_EQ(p.Num_Vertices(1), 0);
  // Begins at (9,9), so the zeros found below come from the polygon.
  vector2D v(9, 9);
  p.Vertice(2, 1, v);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
}

}  // namespace
