/*
 * Checks the Swiss grid, whose forward and inverse conversions are separate polynomials: forward
 * against table values, and the inverse by projecting its result again and comparing metres. The
 * projection carries its own datum, CH-1903, and leaves altitudes alone in both directions.
 */
#include <gtest/gtest.h>

#include "Proy_nacionales.h"
#include "Proy_util.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {
class ProySuiza : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
};
}  // namespace

TEST_F(ProySuiza, PolynomialBothWays) {
  TProyeccionSuiza s;
  EXPECT_EQ(s.Numero, 14);
  EXPECT_EQ(s.Datum, Indice("CH-1903"));
  EXPECT_GE(s.Datum, 0);
  // The polynomial itself (tools/projections/proj_reference.py).
  struct Caso {
    double lon, lat, x, y, vuelta;
  } casos[] = {{8.5, 47.3, 680187.8055, 239181.4198, 0.01},
               {7.439583333, 46.952405556, 600000.0000, 200000.0000, 0.01},
               {6.1432, 46.2044, 499956.5364, 117683.8607, 0.01},
               {9.8, 46.5, 781147.7938, 152440.1592, 0.01},
               {10.49, 46.55, 833861.1574, 159820.4071, 0.01}};
  for (const Caso& c : casos) {
    vector3D xyz = Proyecta(s, c.lon, c.lat, s.Datum, 500);
    EXPECT_NEAR(xyz.x, c.x, 1e-4);
    EXPECT_NEAR(xyz.y, c.y, 1e-4);
    // The 500 m passed in do not arrive: z still holds what it had before the conversion.
    EXPECT_EQ(xyz.z, -12345);  // untouched
    // The inverse polynomial lands within a centimetre of where it started,
    // out to the eastern end of the country.
    TPuntoGrados g = Inversa(s, xyz.x, xyz.y, s.Datum);
    vector3D otra = Proyecta(s, g.x, g.y, s.Datum);
    EXPECT_NEAR(otra.x, xyz.x, c.vuelta);
    EXPECT_NEAR(otra.y, xyz.y, c.vuelta);
  }
  TPuntoGrados g;
  g.Altitud = 33;
  ASSERT_TRUE(s.Proyeccion_a_Grados(vector3D(600000, 200000, 0), g, s.Datum));
  // At the origin just the constant terms remain, in units of 10000 arc-seconds; 100/36 turns them
  // into degrees: 2.67825 * 100 / 36 = 7.43958.
  EXPECT_NEAR(g.x, 2.67825 * 100 / 36, 1e-12);
  EXPECT_NEAR(g.y, 16.902866 * 100 / 36, 1e-12);
  EXPECT_EQ(g.Altitud, 33);

  TRectCoord r(TPuntoCoord(-50, 20), TPuntoCoord(60, 80));
  s.Dentro_de_Rango(r);
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  // Longitudes are cut to 45.5 degrees each side of 7.5, and latitudes below 35 are raised to 35.
  EXPECT_NEAR(a.Longitud, -38, 1e-9);
  EXPECT_NEAR(b.Longitud, 53, 1e-9);
  EXPECT_NEAR(a.Latitud, 35, 1e-9);
  EXPECT_NEAR(b.Latitud, 80, 1e-9);

  auto c = Clon(s);
  EXPECT_EQ(c->Numero, 14);
  EXPECT_EQ(c->Datum, s.Datum);
  EXPECT_STREQ(c->Nombre(), "Swiss Grid");
  EXPECT_TRUE(s.Es_Predefinida());
  EXPECT_FALSE(s.Tiene_Zona());
}
