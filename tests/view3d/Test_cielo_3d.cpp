// The sky's numbers: the band heights and the clear colour by camera
// altitude, the near and far planes at the borders of their steps, the
// horizon of steep views and the star field's spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Angulos.h"
#include "Cielo_3d.h"

namespace {

TEST(Cielo3D, TheSkyBandShrinksAndDarkensWithAltitude) {
  // Blue is odd, so the 15000 row shows the rounding: half of 201 is 100.5 and 100 is expected,
  // which means the channel is truncated.
  const TColorIG cielo = TColorIG::TColorIG_RGB(100, 150, 201);
  struct Caso {
    double A, altura, brillo;
    TColorIG borrado;
  };
  // The expected band heights follow 4 * 2^(-A / 5000): at 15000 the exponent is -3 and the band
  // is 0.5. The brightness height is -1 below 10000 and equals the band height from 10000 on, so
  // 9999 and 10000 test both sides of that switch.
  const Caso casos[] = {
      {0, 4.0, -1.0, cielo},
      {9999, 4.0 * std::pow(2.0, -1.9998), -1.0, cielo},
      {10000, 1.0, 1.0, cielo},
      {15000, 0.5, 0.5, TColorIG::TColorIG_RGB(50, 75, 100)},
      {20000, 0.25, 0.25, TColorIG::Negro()},
      {40000, 4.0 * std::pow(2.0, -8.0), 4.0 * std::pow(2.0, -8.0), TColorIG::Negro()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.A);
    const TCielo3D s = Calcula_Cielo_Espacio(c.A, cielo);
    EXPECT_DOUBLE_EQ(s.Altura_Cielo, c.altura);
    EXPECT_DOUBLE_EQ(s.Altura_Brillo, c.brillo);
    EXPECT_EQ(s.Color_Borrado, c.borrado);
  }
}

TEST(Cielo3D, NearAndFarPlanesStepWithHeightAndAltitude) {
  struct Caso {
    double h, cercano;
  };
  // A step's lower border belongs to that step: 999 still gives 0.01 and 1000 already gives 0.1. A
  // negative height takes the smallest plane.
  const Caso cercanos[] = {{-50, 0.01},      {999, 0.01},     {1000, 0.1},    {2999.9, 0.1},  {3000, 1},
                           {4000, 2},        {5000, 5},       {7000, 7},      {10000, 10},    {30000, 20},
                           {70000, 40},      {12000000, 80},  {50000000, 200}, {100000000, 400}, {1.5e8, 1000}};
  for (const Caso& c : cercanos) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(Plano_Cercano_3D(c.h), c.cercano);
  }
  // The same struct is reused, so here the field cercano holds the expected far plane. The values
  // do not rise steadily: 4000 gives 100000 while 10000 gives 20000.
  const Caso lejanos[] = {{9.9, 50},      {10, 100},     {99, 100},       {100, 200}, {200, 500},
                          {999, 500},     {1000, 1000},  {3999, 1000},    {4000, 100000}, {10000, 20000},
                          {250000, 500000}};
  for (const Caso& c : lejanos) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(Plano_Lejano_3D(c.h, 1, 77), c.cercano);
  }
  // With the background type 3 the far plane stays.
  EXPECT_EQ(Plano_Lejano_3D(50000, 3, 77), 77);
}

// In perspective a positive pitch looks down.
TEST(Cielo3D, SteepViewsUpDrawNoBackgroundAndDownPutTheHorizonAtTheTop) {
  // Starts at a value other than 1.0, so the check on q below shows that Horizonte_Vertical wrote
  // its output argument.
  double q = -5;
  EXPECT_FALSE(Horizonte_Vertical(-1.5, q));
  EXPECT_FALSE(Horizonte_Vertical(0, q));
  EXPECT_TRUE(Horizonte_Vertical(1.5, q));
  EXPECT_EQ(q, 1.0);
  EXPECT_NEAR(Pendiente_Maxima_Horizonte * 180 / 3.141592653589793, 81.0, 1e-9);
}

TEST(Cielo3D, TheHorizonLiesAtTheDistanceOverA6400KmSphereAndBelowTheCentreIsNegative) {
  EXPECT_NEAR(Distancia_Horizonte(500), std::sqrt(6400500.0 * 6400500.0 - 6400000.0 * 6400000.0), 1e-6);
  // With a radius of 6,400,000 m and a height of 10,000 m the square root is taken of 2 *
  // 6,400,000 * 10,000 + 10,000^2 = 1.281e11, which gives about 357,910.6 m.
  EXPECT_NEAR(Distancia_Horizonte(10000), 357910.6, 0.1);
  // The result is the length of the first two arguments times the third, with the sign of the
  // second: sqrt(0.09 + 0.16) * 1 = 0.5. A second argument of zero counts as positive.
  EXPECT_DOUBLE_EQ(Altura_Horizonte(0.3, 0.4, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(Altura_Horizonte(0.3, -0.4, 1.0), -0.5);
  EXPECT_DOUBLE_EQ(Altura_Horizonte(0.2, 0.0, 2.0), 0.4);
}

TEST(Cielo3D, StarsSpreadOverTheWholeSkyWithinTheirLatitudes) {
  EXPECT_EQ(Latitud_Estrella(0), 0);
  EXPECT_NEAR(Latitud_Estrella(22.5), 23.90625, 1e-9);
  EXPECT_NEAR(Latitud_Estrella(-22.5), -23.90625, 1e-9);
  // The latitude that 44.7 maps to bounds both ends of the field, because the mapping is symmetric
  // about zero.
  const double limite = Latitud_Estrella(44.7);
  EXPECT_NEAR(limite, 88.2, 0.05);
  Inicia_Aleatorio(12345);
  std::vector<TEstrella3D> e;
  Crea_Estrellas(e);
  ASSERT_EQ(e.size(), 3000u);
  double lat_min = 90, lat_max = -90, lon_max = 0;
  int grises_malos = 0;
  for (const TEstrella3D& s : e) {
    const double lat = s.Latitud * 180 / 3.141592653589793, lon = s.Longitud * 180 / 3.141592653589793;
    lat_min = std::min(lat_min, lat);
    lat_max = std::max(lat_max, lat);
    lon_max = std::max(lon_max, lon);
    EXPECT_GE(lon, 0);
    EXPECT_LT(lon, 360);
    // Adds one for each star that is not a grey of level 128 or more, so a bad palette is reported
    // as one count instead of thousands of failures.
    grises_malos += !(s.Color.GetR() >= 128 && s.Color.GetR() == s.Color.GetG() && s.Color.GetG() == s.Color.GetB());
  }
  EXPECT_EQ(grises_malos, 0);
  // The small slack absorbs the rounding of the conversion from radians to degrees.
  EXPECT_GE(lat_min, -limite - 1e-9);
  EXPECT_LE(lat_max, limite + 1e-9);
  // Both hemispheres and the whole circle of longitudes are reached.
  EXPECT_LT(lat_min, -60);
  EXPECT_GT(lat_max, 60);
  EXPECT_GT(lon_max, 340);
  // On a sphere of 2 A + 9,600 km.
  const vector3D p = Posicion_Estrella(e[0], 1000);
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 9602000, 1e-3);
}

TEST(Cielo3D, TheCompassShrinksOnTallWindowsAndTheCockpitTextNeedsTheCameraAtTheObject) {
  // The three sizes fit 10 / height with a ceiling of 0.02: a height of 400 would give 0.025 and
  // is held at 0.02.
  EXPECT_DOUBLE_EQ(Tamanyo_Brujula_3D(1000), 0.01);
  EXPECT_DOUBLE_EQ(Tamanyo_Brujula_3D(500), 0.02);
  EXPECT_DOUBLE_EQ(Tamanyo_Brujula_3D(400), 0.02);
  // The distance limit of 0.1 is inclusive, and a true second argument rules the cockpit out even
  // at distance 0.
  EXPECT_TRUE(Vista_Cabina_3D(0.1, false));
  EXPECT_FALSE(Vista_Cabina_3D(0.1000001, false));
  EXPECT_FALSE(Vista_Cabina_3D(0, true));
}

}  // namespace
