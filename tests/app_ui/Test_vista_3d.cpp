// The main window's side of the 3D view that needs no OpenGL: the initial
// camera distance from the 2D view's scale, and where the 3D frame floats
// when gps.ini has no place for it.
#include <gtest/gtest.h>

#include "Unit_form_principal.h"

TEST(Vista3D, InitialDistanceFromTheViewScale) {
  struct Caso {
    double escala;
    bool espacio;
    double distancia;
  };
  const Caso casos[] = {{0.1, true, 10000.0}, {1.0, true, 3000.0},     {0.1, false, 3000.0},
                        {0.00001, true, 3000.0}, {0.000011, true, 1000.0 / 0.000011}, {0.5, true, 3000.0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.escala << " " << c.espacio);
    EXPECT_DOUBLE_EQ(Distancia_Vista_3D(c.escala, c.espacio), c.distancia);
  }
}
