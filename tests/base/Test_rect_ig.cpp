/*
 * Pins down the integer arithmetic of TPointIG and TRectIG with hand-worked cases, mostly rounding
 * direction, int32 limits and shared edges. Each test builds its own small values and compares
 * them exactly, with rectangles going through Espera_Rect in left, top, right, bottom order.
 * Several tests keep changing one object, so a later expectation depends on the calls above it.
 * The last two tests cross to floating-point outlines and plane boxes, where y grows upward.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "Rect_ig.h"

namespace {

// The checks are non-fatal, so one call reports every wrong edge; a failure is located here, not
// at the calling line.
void Espera_Rect(const TRectIG& r, int l, int t, int rt, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

// The Windows records these pass to unchanged.
struct POINT_w {
  int32_t x, y;
};
struct RECT_w {
  int32_t left, top, right, bottom;
};

}  // namespace

TEST(PointIG, Operations) {
  static_assert(offsetof(TRectIG, bottom) == offsetof(RECT_w, bottom));
  static_assert(offsetof(TPointIG, y) == offsetof(POINT_w, y));
  TPointIG p;
  EXPECT_EQ(p, TPointIG(0, 0));
  TPointIG a(3, -4), b(1, 2);
  EXPECT_EQ(a + b, TPointIG(4, -2));
  EXPECT_EQ(a - b, TPointIG(2, -6));
  EXPECT_NE(a, b);
  a += b;
  EXPECT_EQ(a, TPointIG(4, -2));
  EXPECT_EQ(TPointIG(3, -3) * 1.5, TPointIG(4, -4));  // 4.5 and -4.5 toward zero
  TPointIG c(10, 7);
  c *= 0.5;
  EXPECT_EQ(c, TPointIG(5, 3));
  EXPECT_EQ(TPointIG(3, 4).Modulo(), 5);
  // 46341 is the smallest integer whose square (2147488281) exceeds INT32_MAX, so the squares have
  // to be formed in a wider type.
  EXPECT_EQ(TPointIG(46341, 46341).Modulo(), std::sqrt(2.0) * 46341);  // no int overflow
  TPointIG d;
  d.Asigna_vector2D({-2.7, 2.7});
  EXPECT_EQ(d, TPointIG(-2, 2));
  d.Asigna_vector2D({1e20, std::nan("")});  // out of range: saturated, not undefined
  EXPECT_EQ(d.x, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(d.y, 0);
  vector2D v = vector2D::Desde_Punto(TPointIG(-3, 8));
  EXPECT_EQ(v.x, -3);
  EXPECT_EQ(v.y, 8);
}

TEST(PointIG, SquaredDistances) {
  EXPECT_EQ(Distancia2_Puntos({0, 0}, {3, 4}), 25);
  // The x difference is 2^32 - 1, too wide for int32, and its square exceeds even int64, hence the
  // comparison in double.
  EXPECT_EQ(Distancia2_Puntos({INT32_MIN, 0}, {INT32_MAX, 0}), 4294967295.0 * 4294967295.0);
  EXPECT_EQ(Distancia2_Grados({1, 1}, {2, 3}), 5);
  float a[2] = {1.5f, 0}, b[2] = {0, 2};
  EXPECT_EQ(Distancia2_Float(a, b), 2.25 + 4);
}

TEST(RectIG, Construction) {
  // The corners come unordered in x: 10 and 2 are sorted into left 2 and right 10.
  Espera_Rect(TRectIG(TPointIG(10, 5), TPointIG(2, 8)), 2, 5, 10, 8);
  Espera_Rect(TRectIG::Origen_Tamanyo({10, 5}, {3, 4}), 10, 5, 13, 9);
  // Plane box: y up becomes y down, halves rounded up by +0.5 then truncated.
  Espera_Rect(TRectIG::Desde_Rectangulo2D({-2.7, 10.5, 20.4, 3.6}), -2, 4, 11, 20);
  TRectIG r(1, 2, 3, 4), s;
  s.Copia(r);
  Espera_Rect(s, 1, 2, 3, 4);
  RECT_w w{};
  r.Copia_A(w);
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.bottom, 4);
  EXPECT_EQ(r.Ancho(), 2);
  EXPECT_EQ(r.Alto(), 2);
}

TEST(RectIG, CornersCentreAndMoves) {
  TRectIG r(1, 2, 11, 22);
  EXPECT_EQ(r.Esquina_Sup_Izq(), TPointIG(1, 2));
  EXPECT_EQ(r.Esquina_Sup_Der(), TPointIG(11, 2));
  EXPECT_EQ(r.Esquina_Inf_Der(), TPointIG(11, 22));
  EXPECT_EQ(r.Esquina_Inf_Izq(), TPointIG(1, 22));
  EXPECT_EQ(r.Centro(), TPointIG(6, 12));
  EXPECT_EQ(TRectIG(-3, -3, 0, 0).Centro(), TPointIG(-1, -1));  // halves toward zero
  // Adding left and right in int32 would overflow here, although the centre itself fits.
  EXPECT_EQ(TRectIG(INT32_MAX - 2, 0, INT32_MAX, 0).Centro().x, INT32_MAX - 1);
  // Each amount applies to both opposite sides: x grows by 2 at each end, while -1 pulls top and
  // bottom in by 1.
  r.Agranda(2, -1);
  Espera_Rect(r, -1, 3, 13, 21);
  r.Desplaza(1, 1);
  Espera_Rect(r, 0, 4, 14, 22);
  r.Desplaza(TPointIG(-1, -2));
  Espera_Rect(r, -1, 2, 13, 20);
  TRectIG n(10, 10, 0, 5);
  n.Normaliza();
  Espera_Rect(n, 0, 5, 10, 10);
  n.Anyade_Punto({-5, 12});
  Espera_Rect(n, -5, 5, 10, 12);
  n.Une(TRectIG(20, 0, 30, 1));
  Espera_Rect(n, -5, 0, 30, 12);
}

TEST(RectIG, IntersectionAndContainment) {
  // The -7 values are markers: a failed intersection must leave them in place.
  TRectIG out(-7, -7, -7, -7);
  // Edges are inclusive, so sharing x = 10 counts and yields a rectangle of zero width.
  EXPECT_TRUE(TRectIG(0, 0, 10, 10).Interseccion(TRectIG(10, 0, 20, 10), out));
  Espera_Rect(out, 10, 0, 10, 10);
  out = TRectIG(-7, -7, -7, -7);
  EXPECT_FALSE(TRectIG(0, 0, 10, 10).Interseccion(TRectIG(11, 0, 20, 10), out));
  EXPECT_EQ(out.top, -7);
  EXPECT_EQ(out.bottom, -7);
  EXPECT_FALSE(TRectIG(0, 0, 10, 10).Interseccion(TRectIG(0, 11, 10, 20), out));

  TRectIG a(0, 0, 10, 10);
  EXPECT_TRUE(a.Interseca(TRectIG(10, 10, 20, 20)));  // touching
  EXPECT_TRUE(a.Interseca(TRectIG(20, 20, 5, 5)));    // unordered
  EXPECT_TRUE(a.Interseca(TRectIG(-5, -5, 20, 20)));  // around it
  EXPECT_FALSE(a.Interseca(TRectIG(-5, 0, -1, 10)));
  EXPECT_FALSE(a.Interseca(TRectIG(11, 0, 12, 10)));
  EXPECT_FALSE(a.Interseca(TRectIG(0, 11, 10, 12)));
  EXPECT_FALSE(a.Interseca(TRectIG(0, -3, 10, -1)));

  EXPECT_TRUE(TRectIG(10, 10, 0, 0).Contiene({5, 5}));
  EXPECT_TRUE(a.Contiene({10, 10}));
  EXPECT_FALSE(a.Contiene({11, 5}));
  EXPECT_TRUE(TRectIG(-2000000000, -2000000000, 2000000000, 2000000000).Contiene({0, 0}));  // no overflow
  EXPECT_TRUE(a.Contiene_Rect(TRectIG(0, 0, 10, 10)));
  EXPECT_FALSE(a.Contiene_Rect(TRectIG(0, 0, 10, 11)));
}

TEST(RectIG, Proportions) {
  // Height over width; zero width gives 10000 instead of a division by zero.
  EXPECT_EQ(TRectIG(5, 0, 5, 30).Proporcion(), 10000);
  EXPECT_EQ(TRectIG(0, 0, 20, 10).Proporcion(), 0.5);

  TRectIG r(0, 0, 100, 100);
  // The model's ratio is 0.5, so height 100 needs width 200; the extra 100 is split evenly, 50 on
  // each side.
  r.Ajusta_Proporcion(TRectIG(0, 0, 200, 100));  // too tall: widen
  Espera_Rect(r, -50, 0, 150, 100);
  TRectIG s(0, 0, 100, 100);
  s.Ajusta_Proporcion(TRectIG(0, 0, 100, 300));  // too wide: heighten
  Espera_Rect(s, 0, -100, 100, 200);
  TRectIG t(0, 0, 100, 50);
  t.Ajusta_Proporcion(TRectIG(7, 7, 9, 8));  // same ratio
  Espera_Rect(t, 0, 0, 100, 50);
  TRectIG u(0, 0, 100, 50);
  u.Ajusta_Proporcion(TRectIG(0, 0, 10, 0));  // a model without height: unreachable
  Espera_Rect(u, 0, 0, 100, 50);

  TRectIG izq, der;
  // 10 + 0.35 * 10 = 13.5 is cut to 13, and both halves share that edge, leaving no gap.
  TRectIG(10, 0, 20, 5).Divide_Horizontal(izq, der, 0.35);
  Espera_Rect(izq, 10, 0, 13, 5);
  Espera_Rect(der, 13, 0, 20, 5);

  // The side is the shorter dimension, 6; the spare 5 is halved to 2, giving 2 to 8.
  Espera_Rect(TRectIG(0, 0, 11, 6).Cuadrado_Centrado(), 2, 0, 8, 6);
  Espera_Rect(TRectIG(0, 0, 4, 9).Cuadrado_Centrado(), 0, 2, 4, 6);
}

TEST(RectIG, OutlineConversions) {
  vector2D e[4];
  Rect4_Desde_RectIG(e, TRectIG(1, 2, 3, 4));
  EXPECT_EQ(e[0].x, 1);
  EXPECT_EQ(e[0].y, 2);
  EXPECT_EQ(e[1].x, 3);
  EXPECT_EQ(e[2].y, 4);
  EXPECT_EQ(e[3].x, 1);
  EXPECT_EQ(e[3].y, 4);

  vector2D f[4] = {{0.4, 0.6}, {10.5, 0.6}, {10.5, 9.5}, {0.4, 9.5}};
  TRectIG r;
  RectIG_Desde_Rect4(f, r);
  Espera_Rect(r, 0, 1, 10, 9);  // halves go to the floor

  // A diamond has no corner at its box's corners, so the limits must come from all four points,
  // not from fixed indices.
  vector2D g[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  TRectangulo2D caja{};
  Limites_Rect4(g, caja);
  EXPECT_EQ(caja.xIzq, -1);
  EXPECT_EQ(caja.xDer, 1);
  EXPECT_EQ(caja.ySup, 1);
  EXPECT_EQ(caja.yInf, -1);
  // r still holds the previous result; it must be replaced, not extended.
  RectIG_Desde_Rect4(g, r);
  Espera_Rect(r, -1, -1, 1, 1);
}

TEST(RectIG, PlaneBoxOverlap) {
  // Fields run left, right, upper y, lower y, so the third value is normally the larger of the
  // last two.
  TRectangulo2D a{0, 10, 10, 0};
  struct Caso {
    TRectangulo2D b;
    bool esperado;
  } casos[] = {
      {{10, 20, 20, 10}, true},  // touching corner
      {{2, 3, 3, 2}, true},
      {{-5, 15, 15, -5}, true},
      {{-5, -1, 5, 4}, false},  // left
      {{11, 12, 5, 4}, false},  // right
      {{2, 3, -1, -2}, false},  // below
      {{2, 3, 12, 11}, false},  // above
  };
  for (const auto& c : casos) EXPECT_EQ(Interseca_Rectangulo2D(a, c.b), c.esperado) << c.b.xIzq << "," << c.b.yInf;
}
