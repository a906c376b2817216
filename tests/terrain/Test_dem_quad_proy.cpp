// Grid cells as projected quads: corner order and points, cells without data,
// face and corner normals, flat and smoothed, at the border of the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "Dem.h"
#include "Dem_util.h"
#include "Dem_quad_proy.h"

namespace {

class QuadProy : public ::testing::Test {
 protected:
  void SetUp() override { dem_test::Carga_Entorno(); }
};

void Cerca(const vector3D& a, const vector3D& b, double tolerancia) {
  EXPECT_NEAR(a.x, b.x, tolerancia);
  EXPECT_NEAR(a.y, b.y, tolerancia);
  EXPECT_NEAR(a.z, b.z, tolerancia);
}

TEST_F(QuadProy, FlatCellsAndCellsWithoutData) {
  auto d = dem_test::Rejilla(5, 5, 500000, 4600000, 30, 30, [](int c, int r) { return c == 4 && r == 4 ? -9999 : 100; });
  for (bool suave : {false, true}) {
    SCOPED_TRACE(suave);
    TQuadProy q;
    q.Dem = d.get();
    q.x0 = 1, q.x1 = 2, q.y0 = 1, q.y1 = 2;
    ASSERT_TRUE(q.Lee_Dem(d->Proyeccion, suave));
    Cerca(q.Normal, {0, 0, 1}, 1e-9);
    for (const TEsquinaQuad& e : q.Esquinas) Cerca(e.Normal, {0, 0, 1}, 1e-9);
    // Corner 0 at (x1, y1), 1 one cell west, 2 one cell north of it, 3 one cell east of 2.
    Cerca(q.Esquinas[0].Punto, {500060, 4599940, 100}, 1e-3);
    Cerca(q.Esquinas[1].Punto, {500030, 4599940, 100}, 1e-3);
    Cerca(q.Esquinas[2].Punto, {500030, 4599970, 100}, 1e-3);
    Cerca(q.Esquinas[3].Punto, {500060, 4599970, 100}, 1e-3);
    Cerca(q.Centro, {500045, 4599955, 100}, 1e-3);
    EXPECT_NEAR(q.Area, 900, 1e-3);
    // A corner without data lies at 0 and is still drawn.
    TQuadProy h;
    h.Dem = d.get();
    h.x0 = 3, h.x1 = 4, h.y0 = 3, h.y1 = 4;
    ASSERT_TRUE(h.Lee_Dem(d->Proyeccion, suave));
    EXPECT_EQ(h.Esquinas[0].Punto.z, 0);
    EXPECT_EQ(h.Esquinas[1].Punto.z, 100);
    EXPECT_GT(h.Normal.z, 0);
  }
  // A corner off the grid has no coordinate.
  TQuadProy fuera;
  fuera.Dem = d.get();
  fuera.x0 = -1, fuera.x1 = 0, fuera.y0 = 0, fuera.y1 = 1;
  EXPECT_FALSE(fuera.Lee_Dem(d->Proyeccion, false));
  fuera.Asigna_Bordes(true, false, true, false);
  EXPECT_EQ(fuera.Bordes, 5);
  fuera.Limpia_Bordes();
  EXPECT_EQ(fuera.Bordes, 0);
}

TEST_F(QuadProy, NormalsOfASlopeInsideAndAtTheBorderWhereNeighboursAreMissing) {
  // Rising 0.1 m per metre to the east and 0.2 to the north.
  auto d = dem_test::Rejilla(8, 8, 500000, 4600000, 30, 30, [](int c, int r) { return 500 + 3 * c + 6 * (7 - r); });
  vector3D plano(-0.1, -0.2, 1);
  plano.Normaliza();
  struct Caso {
    int x1, y1;
    bool suave;
  };
  // At (1, 1) the neighbours in column -1 and row -1 have no coordinate.
  const Caso casos[] = {{4, 4, false}, {4, 4, true}, {1, 1, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + (c.suave ? " smooth" : " flat"));
    TQuadProy q;
    q.Dem = d.get();
    q.x0 = c.x1 - 1, q.x1 = c.x1, q.y0 = c.y1 - 1, q.y1 = c.y1;
    ASSERT_TRUE(q.Lee_Dem(d->Proyeccion, c.suave));
    // Through degrees and back the projected cells keep their size to a few millimetres.
    Cerca(q.Normal, plano, 2e-4);
    for (const TEsquinaQuad& e : q.Esquinas) Cerca(e.Normal, plano, 2e-4);
  }
}

}  // namespace
