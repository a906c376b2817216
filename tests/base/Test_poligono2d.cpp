#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Poligono2d.h"

namespace {

using Puntos = std::vector<std::pair<double, double>>;

Puntos De(const TPoligono2D& p) {
  Puntos r;
  for (const vector2D* v : p.Puntos)
    if (v) r.emplace_back(v->x, v->y);
  return r;
}

TPoligono2D* Anillo(const Puntos& pts) {
  auto* p = new TPoligono2D();
  for (auto [x, y] : pts) p->Puntos.Inserta(vector2D(x, y));
  return p;
}

const Puntos kCuadrado = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(Poligono2D, Construction) {
  TPoligono2D q(vector2D(0, 0), vector2D(1, 0), vector2D(1, 1), vector2D(0, 1));
  EXPECT_EQ(De(q), (Puntos{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_EQ(q.Puntos.Capacidad(), 5);
  TPoligono2D vacio;
  EXPECT_EQ(vacio.Puntos.Num_Elems(), 0);
  EXPECT_EQ(vacio.Puntos.Capacidad(), 1000);

  // Copia replaces the points and skips the source's empty slots.
  Vector<vector2D> fuente;
  fuente.Inserta(vector2D(5, 6));
  fuente.Inserta(vector2D(7, 8), 3);  // slots 1 and 2 stay empty
  q.Copia(fuente);
  EXPECT_EQ(De(q), (Puntos{{5, 6}, {7, 8}}));
  TPoligono2D desde(fuente);
  EXPECT_EQ(De(desde), De(q));
}

TEST(Poligono2D, HalfPlaneSideAndAxisCut) {
  struct Caso {
    double x, y;
    int eje;
    double valor;
    int lado;
    bool dentro;
  };
  const Caso casos[] = {
      {3, 0, 0, 2, +1, true},  {2, 0, 0, 2, +1, false},  // on the line: outside for +1
      {2, 0, 0, 2, -1, true},  {3, 0, 0, 2, -1, false},  // on the line: inside for -1
      {0, 5, 1, 4, +1, true},  {0, 4, 1, 4, +1, false},
      {0, 4, 1, 4, -1, true},  {0, 4.5, 1, 4, -1, false},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Lado_Interior(vector2D(c.x, c.y), c.eje, c.valor, c.lado), c.dentro)
        << c.x << "," << c.y << " axis " << c.eje << " side " << c.lado;

  vector2D out(-1, -1);
  ASSERT_TRUE(Corte_Eje(vector2D(0, 0), vector2D(4, 2), 1, 1, out));
  EXPECT_DOUBLE_EQ(out.x, 2);
  EXPECT_DOUBLE_EQ(out.y, 1);
  ASSERT_TRUE(Corte_Eje(vector2D(0, 0), vector2D(4, 2), 0, 1, out));
  EXPECT_DOUBLE_EQ(out.x, 1);
  EXPECT_DOUBLE_EQ(out.y, 0.5);
  // Along the cutting line: no point, out untouched.
  out = vector2D(-1, -1);
  EXPECT_FALSE(Corte_Eje(vector2D(0, 3), vector2D(5, 3 + 1e-7), 1, 3, out));
  EXPECT_FALSE(Corte_Eje(vector2D(2, 0), vector2D(2, 9), 0, 2, out));
  EXPECT_EQ(out.x, -1);
}

TEST(Poligono2D, ClipToRectangle) {
  std::unique_ptr<TPoligono2D> sq(Anillo(kCuadrado));
  VectorP<TPoligono2D> lista(10, 10, true);
  lista.Inserta(Anillo({{1, 1}}));  // emptied first
  TRectangulo2D r{2, 5, 6, 3};
  ASSERT_TRUE(Recorta_Rectangulo(*sq, r, lista));
  ASSERT_EQ(lista.Num_Elems(), 1);
  EXPECT_EQ(De(lista.Elem(0)), (Puntos{{5, 6}, {2, 6}, {2, 3}, {5, 3}}));

  TRectangulo2D lejos{20, 30, 40, 35};
  EXPECT_FALSE(Recorta_Rectangulo(*sq, lejos, lista));
  EXPECT_EQ(lista.Num_Elems(), 0);
}

TEST(Poligono2D, ClipKeepsRightAndTopSidesDropsLeftAndBottom) {
  // Rings lying against one side of the rectangle 0..10 x 0..10 from outside.
  struct Caso {
    Puntos anillo;
    bool queda;
  };
  const Caso casos[] = {
      {{{-5, 2}, {0, 2}, {0, 8}, {-5, 8}}, false},    // on the left side
      {{{2, -5}, {8, -5}, {8, 0}, {2, 0}}, false},    // on the bottom side
      {{{10, 2}, {15, 2}, {15, 8}, {10, 8}}, true},   // on the right side
      {{{2, 10}, {8, 10}, {8, 15}, {2, 15}}, true},   // on the top side
  };
  for (const Caso& c : casos) {
    std::unique_ptr<TPoligono2D> t(Anillo(c.anillo));
    VectorP<TPoligono2D> lista(10, 10, true);
    EXPECT_EQ(Recorta_Rectangulo(*t, TRectangulo2D{0, 10, 10, 0}, lista), c.queda);
    EXPECT_EQ(lista.Num_Elems(), c.queda ? 1 : 0);
  }
}

TEST(Poligono2D, ClipSplitsConcaveRingAndWorksOnNonOwningLists) {
  // A U shape cut by y > 5 falls into its two arms.
  std::unique_ptr<TPoligono2D> u(Anillo({{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}}));
  VectorP<TPoligono2D> lista(10, 10, false);  // the clip's own rings are then owned by it
  ASSERT_TRUE(Recorta_Rectangulo(*u, TRectangulo2D{-1, 10, 10, 5}, lista));
  EXPECT_TRUE(lista.Propietario());
  ASSERT_EQ(lista.Num_Elems(), 1);  // both arms, joined by a zero-width bridge along y = 5
  EXPECT_EQ(De(lista.Elem(0)), (Puntos{{0, 5}, {9, 5}, {9, 9}, {6, 9}, {6, 5}, {3, 5}, {3, 9}, {0, 9}}));

  // Against a half-plane alone: the whole list is replaced.
  VectorP<TPoligono2D> varios(10, 10, true);
  varios.Inserta(Anillo(kCuadrado));
  varios.Inserta(Anillo({{20, 20}, {30, 20}, {30, 30}}));
  Recorta_Semiplano_Lista(0, 5, varios, -1);
  ASSERT_EQ(varios.Num_Elems(), 1);
  EXPECT_EQ(De(varios.Elem(0)), (Puntos{{0, 0}, {5, 0}, {5, 10}, {0, 10}}));

  // Rings of fewer than two points give nothing.
  VectorP<TPoligono2D> salida(10, 10, true);
  std::unique_ptr<TPoligono2D> uno(Anillo({{1, 1}}));
  Recorta_Semiplano(0, 0, *uno, +1, salida);
  EXPECT_EQ(salida.Num_Elems(), 0);
}

TEST(Poligono2D, PointInside) {
  std::unique_ptr<TPoligono2D> sq(Anillo(kCuadrado));
  EXPECT_TRUE(Punto_Interior(*sq, vector2D(5, 5)));  // its diagonal meets a corner
  EXPECT_TRUE(Punto_Interior(*sq, vector2D(2, 2)));
  EXPECT_TRUE(Punto_Interior(*sq, vector2D(5, 10 - 1e-9)));
  EXPECT_TRUE(Punto_Interior(*sq, vector2D(0.5, 9.5)));
  EXPECT_FALSE(Punto_Interior(*sq, vector2D(-1, 5)));
  EXPECT_FALSE(Punto_Interior(*sq, vector2D(15, 15)));
  std::unique_ptr<TPoligono2D> dos(Anillo({{0, 0}, {10, 10}}));
  EXPECT_FALSE(Punto_Interior(*dos, vector2D(5, 5)));
  // Concave: the notch of a U is outside.
  std::unique_ptr<TPoligono2D> u(Anillo({{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 3}, {3, 3}, {3, 9}, {0, 9}}));
  EXPECT_FALSE(Punto_Interior(*u, vector2D(4.5, 6)));
  EXPECT_TRUE(Punto_Interior(*u, vector2D(1.5, 6)));
}

TEST(Poligono2D, OutwardBisectors) {
  // Counter-clockwise and clockwise squares, and a vertex in the middle of a side.
  for (bool ccw : {true, false}) {
    Puntos pts = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    if (!ccw) std::reverse(pts.begin(), pts.end());
    std::unique_ptr<TPoligono2D> sq(Anillo(pts));
    for (int k = 0; k < 4; ++k) {
      vector2D d;
      Bisectriz_Exterior(*sq, k, d);
      EXPECT_NEAR(d.Modulo(), 1.0, 1e-12);
      const vector2D fuera = sq->Puntos.Elem(k).Suma(d.Multiplica(0.1));
      EXPECT_FALSE(Punto_Interior(*sq, fuera)) << ccw << " " << k;
    }
  }
  std::unique_ptr<TPoligono2D> lado(Anillo({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}));
  vector2D d;
  Bisectriz_Exterior(*lado, 1, d);
  EXPECT_NEAR(d.x, 0, 1e-12);
  EXPECT_NEAR(d.y, -1, 1e-12);
  // Clockwise corner: the true bisector.
  std::unique_ptr<TPoligono2D> cw(Anillo({{0, 0}, {0, 2}, {2, 2}, {2, 0}}));
  Bisectriz_Vertice(*cw, 0, d);
  EXPECT_NEAR(d.x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d.y, -std::sqrt(0.5), 1e-12);
  // Out of range and empty rings give no direction.
  Bisectriz_Vertice(*cw, 7, d);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
}

}  // namespace
