/*
 * Checks how the British and Irish grids turn a full easting and northing into square letters plus
 * an offset inside a 100 km square, and back again. Tables of positions go through Letras and,
 * where letters came out, return through Convierte_XYZ to the exact starting values. Positions
 * outside the lettered area must give dashes and keep their coordinates. The last test starts from
 * a longitude and latitude instead, so it joins the projection, the letters and both inverses in
 * one round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Proy_britanica.h"
#include "Proy_util.h"

using namespace geo_test;

namespace {

class ProyRejilla : public ::testing::Test {
 protected:
  // Runs before each test body, so the projections built there find the datums already loaded.
  void SetUp() override { Carga_Datums_Idioma(); }
};

// Norte starts at 0 so that the later check for 1 proves the conversion wrote it. The conversion
// must report success even for a position that only gets dashes.
TPuntoProyZona Letras(const TProyeccionVirtual& p, double x, double y) {
  TPuntoProyZona z;
  z.Norte = 0;
  EXPECT_TRUE(p.Convierte_XY(vector3D(x, y, 0), z));
  return z;
}

}  // namespace

TEST_F(ProyRejilla, BritishLetters) {
  TProyeccion_TM_BNG bng;
  struct Caso {
    double x, y;
    const char* letras;
    double dx, dy;
  } casos[] = {
      {651409, 313177, "TG", 51409, 13177},
      {1000000, 0, "UV", 0, 0},
      {0, 0, "SV", 0, 0},
      {499999.5, 499999.5, "SE", 99999.5, 99999.5},
      {500000, 500000, "OV", 0, 0},
      {412345.5, 1234567.25, "HP", 12345.5, 34567.25},
      {1499999, 1999999, "EE", 499999 - 400000, 499999 - 400000},
      {1500000, 10, "--", 1500000, 10},
      {10, 2000000, "--", 10, 2000000},
      {-1, 10, "--", -1, 10},
      {10, -0.5, "--", 10, -0.5},
  };
  // Worked case: 651409, 313177 lies in the 500 km square T, which starts at 500000, 0. The
  // remaining 151409, 313177 falls in column 1, row 3 of its 100 km squares, which is G, and
  // leaves 51409, 13177.
  for (const Caso& c : casos) {
    TPuntoProyZona z = Letras(bng, c.x, c.y);
    EXPECT_STREQ(z.Zona.Texto(), c.letras) << c.x << " " << c.y;
    EXPECT_EQ(z.x, c.dx);
    EXPECT_EQ(z.y, c.dy);
    EXPECT_EQ(z.Norte, 1);
    if (c.letras[0] != '-') {
      vector3D xyz(0, 0, 99);
      ASSERT_TRUE(bng.Convierte_XYZ(z, xyz));
      EXPECT_EQ(xyz.x, c.x);
      EXPECT_EQ(xyz.y, c.y);
      EXPECT_EQ(xyz.z, 99);  // not touched
    }
  }
  // Undefined or absurd positions give no letters and no trouble.
  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails every ordered comparison and 1e300 fits no integer type, so neither may reach a cast
  // to a letter index.
  EXPECT_STREQ(Letras(bng, nan, 10).Zona.Texto(), "--");
  EXPECT_STREQ(Letras(bng, 1e300, 1e300).Zona.Texto(), "--");

  // Reading letters: unknown and lower-case letters add nothing.
  TPuntoProyZona z;
  z.x = 51409;
  z.y = 13177;
  vector3D xyz;
  // Each letter adds its own part: T adds 500000 to x, G adds 100000 to x and 300000 to y. So "T"
  // alone gives 551409, 13177 and "-G" gives 151409, 313177.
  for (auto [letras, x, y] : {std::tuple{"TG", 651409.0, 313177.0}, std::tuple{"tg", 51409.0, 13177.0},
                              std::tuple{"T", 551409.0, 13177.0}, std::tuple{"--", 51409.0, 13177.0},
                              std::tuple{"", 51409.0, 13177.0}, std::tuple{"-G", 151409.0, 313177.0}}) {
    z.Zona = letras;
    ASSERT_TRUE(bng.Convierte_XYZ(z, xyz));
    EXPECT_EQ(xyz.x, x) << letras;
    EXPECT_EQ(xyz.y, y) << letras;
  }
}

TEST_F(ProyRejilla, IrishLetters) {
  TProyeccion_TM_Irish irish;
  struct Caso {
    double x, y;
    const char* letras;
    double dx, dy;
  } casos[] = {
      {331000, 362000, "J", 31000, 62000}, {0, 0, "V", 0, 0},        {399999, 499999, "D", 99999, 99999},
      {400000, 10, "--", 400000, 10},      {10, 500000, "--", 10, 500000}, {-5, 10, "--", -5, 10},
  };
  // One letter covers 100 km, over four columns and five rows: 331000, 362000 is column 3, row 3,
  // letter J, with 31000, 62000 left.
  for (const Caso& c : casos) {
    TPuntoProyZona z = Letras(irish, c.x, c.y);
    EXPECT_STREQ(z.Zona.Texto(), c.letras) << c.x << " " << c.y;
    EXPECT_EQ(z.x, c.dx);
    EXPECT_EQ(z.y, c.dy);
    EXPECT_EQ(z.Norte, 1);
    if (c.letras[0] != '-') {
      vector3D xyz;
      ASSERT_TRUE(irish.Convierte_XYZ(z, xyz));
      EXPECT_EQ(xyz.x, c.x);
      EXPECT_EQ(xyz.y, c.y);
    }
  }
  // Column 4 (E) is never produced and reads back as nothing added.
  TPuntoProyZona z;
  z.x = 1000;
  z.y = 2000;
  vector3D xyz;
  for (const char* l : {"E", "j", "--"}) {
    z.Zona = l;
    ASSERT_TRUE(irish.Convierte_XYZ(z, xyz));
    EXPECT_EQ(xyz.x, 1000) << l;
    EXPECT_EQ(xyz.y, 2000) << l;
  }
}

TEST_F(ProyRejilla, LettersOfAProjectedPlace) {
  // Norwich, through the grid's own datum: TG 2xxxx 0xxxx.
  TProyeccion_TM_BNG bng;
  vector3D xyz = Proyecta(bng, 1.2974, 52.6309, bng.Datum);
  TPuntoProyZona z = Letras(bng, xyz.x, xyz.y);
  EXPECT_STREQ(z.Zona.Texto(), "TG");
  vector3D vuelta;
  ASSERT_TRUE(bng.Convierte_XYZ(z, vuelta));
  // A tolerance here, not equality: taking the square's corner off an arbitrary position and
  // adding it again may round.
  EXPECT_NEAR(vuelta.x, xyz.x, 1e-6);
  EXPECT_NEAR(vuelta.y, xyz.y, 1e-6);
  TPuntoCoord c;
  ASSERT_TRUE(bng.Proyeccion_a_Coord(vuelta, c, bng.Datum));
  EXPECT_NEAR(c.Longitud, 1.2974, 5e-8);
  EXPECT_NEAR(c.Latitud, 52.6309, 5e-8);
}
