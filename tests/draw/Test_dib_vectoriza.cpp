// The raster line tracer over small pictures: refused inputs leave the list
// as it was, a straight line is followed three pixels a step up to the end
// point, the first step takes a direction whose samples all match the line's
// colour, and a line that ends goes on forward to the step limit.
#include <gtest/gtest.h>

#include <cmath>

#include "Dib_ig.h"
#include "Dib_vectoriza.h"
#include "Polilinea3d.h"

namespace {

// A white picture (top-down rows) with a black line from a to b, 1 pixel wide.
void Dibuja_Linea(TDibIG& d, int ancho, int alto, vector2D a, vector2D b) {
  ASSERT_TRUE(d.Crea(ancho, -alto, 24));
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) d.Pon_Pixel(x, y, TColorIG::Blanco());
  const int n = int(std::hypot(b.x - a.x, b.y - a.y) * 4) + 1;
  for (int i = 0; i <= n; ++i)
    d.Pon_Pixel(int(a.x + (b.x - a.x) * i / n), int(a.y + (b.y - a.y) * i / n), TColorIG::Negro());
}

void Pon_Puntos(TPolilinea3D& l, std::initializer_list<vector2D> puntos) {
  l.Vacia();
  for (const vector2D& p : puntos) l.Anyade_Punto(vector3D(p.x, p.y, 0));
}

TEST(Vectoriza, RefusedInputsLeaveTheListUnchanged) {
  TDibIG d;
  Dibuja_Linea(d, 60, 40, {5, 20}, {55, 20});
  struct Caso {
    const char* que;
    std::initializer_list<vector2D> puntos;
  };
  for (const Caso& k : {Caso{"9 pixels apart", {{10, 20}, {19, 20}}}, Caso{"three points", {{10, 20}, {30, 20}, {50, 20}}},
                        Caso{"one point", {{10, 20}}}}) {
    SCOPED_TRACE(k.que);
    TPolilinea3D l;
    Pon_Puntos(l, k.puntos);
    const int n = l.Num_Puntos();
    EXPECT_FALSE(Vectoriza(d, l));
    ASSERT_EQ(l.Num_Puntos(), n);
    EXPECT_EQ(l.Punto(0).x, k.puntos.begin()->x);
  }
  EXPECT_EQ(Distancia_Color(TColorIG::TColorIG_RGB(10, 200, 30), TColorIG::TColorIG_RGB(20, 190, 35)), 25);
}

TEST(Vectoriza, AStraightLineIsFollowedThreePixelsAStepUpToTheEnd) {
  TDibIG d;
  Dibuja_Linea(d, 120, 60, {5, 30}, {115, 30});
  TPolilinea3D l;
  Pon_Puntos(l, {{10, 30}, {91, 30}});
  ASSERT_TRUE(Vectoriza(d, l));
  const int n = l.Num_Puntos();
  ASSERT_GT(n, 20);
  EXPECT_EQ(l.Punto(n - 1).x, 91);  // the end stays last
  for (int i = 1; i < n - 1; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(l.Punto(i).x, 10 + 3.0 * i);
    EXPECT_NEAR(l.Punto(i).y, 30, 1e-9);
    EXPECT_EQ(l.Punto(i).z, 0);
  }
  const vector3D& ultimo = l.Punto(n - 2);
  EXPECT_LT(std::abs(ultimo.x - 91), 3);
  EXPECT_GE(std::abs(l.Punto(n - 3).x - 91), 3);
}

TEST(Vectoriza, TheFirstStepTakesTheDirectionOnTheLine) {
  // The line runs down (direction 4 of 16) while the end point lies to the right.
  TDibIG d;
  Dibuja_Linea(d, 80, 80, {20, 10}, {20, 75});
  TPolilinea3D l;
  Pon_Puntos(l, {{20, 10}, {60, 10}});
  ASSERT_TRUE(Vectoriza(d, l));
  ASSERT_GE(l.Num_Puntos(), 3);
  EXPECT_NEAR(l.Punto(1).x, 20, 1e-9);
  EXPECT_NEAR(l.Punto(1).y, 13, 1e-9);
  // It goes down the line and on past its end, forward, to the step limit.
  EXPECT_EQ(l.Num_Puntos(), 10001 + 2);
  EXPECT_NEAR(l.Punto(30).x, 20, 1e-9);
  EXPECT_NEAR(l.Punto(30).y, 10 + 90, 1e-9);
}

}  // namespace
