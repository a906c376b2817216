/*
 * Checks angle normalising, rounding, the random generator and the growing of a rectangle. Many
 * angle results are compared exactly, because the order of the floating-point steps is part of
 * what is being kept. The random tests seed the generator first wherever a sequence has to repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "Angulos.h"
#include "Rectangulo2d.h"

namespace {
const double kPi = 3.141592653589793;
const double k2Pi = 6.283185307179586;
}  // namespace

TEST(Angulos, Complementario) {
  EXPECT_EQ(Complementario(0), kPi / 2);
  EXPECT_DOUBLE_EQ(Complementario(Complementario(0.7)), 0.7);
  EXPECT_EQ(Complementario_Rumbo(kPi / 2), 0);
}

// Both pi and -pi are valid results, so neither end is folded onto the other. The first case is
// -6.1 plus one turn, about 0.183.
TEST(Angulos, DiferenciaKeepsBothEnds) {
  EXPECT_DOUBLE_EQ(Diferencia_Angulos(0.1, 6.2), 0.1 - 6.2 + k2Pi);
  EXPECT_EQ(Diferencia_Angulos(kPi, 0), kPi);
  EXPECT_EQ(Diferencia_Angulos(-kPi, 0), -kPi);
  EXPECT_DOUBLE_EQ(Diferencia_Angulos(0, 7 * kPi / 2), kPi / 2);
  double x = 3 * kPi;
  Normaliza_Angulo_Pi(x);
  EXPECT_DOUBLE_EQ(x, kPi);
}

TEST(Angulos, Angulo0a2PiKeepsBothEnds) {
  EXPECT_EQ(Angulo_0_2Pi(-0.5), k2Pi - 0.5);
  EXPECT_EQ(Angulo_0_2Pi(k2Pi), k2Pi);
  EXPECT_EQ(Angulo_0_2Pi(0), 0);
  // Two turns off 13 leave about 0.434; subtracting 2 * k2Pi in one step could round differently.
  EXPECT_EQ(Angulo_0_2Pi(13), 13 - k2Pi - k2Pi);  // one turn at a time, as before
  double x = -13;
  Normaliza_Angulo_2Pi(x);
  EXPECT_EQ(x, -13 + k2Pi + k2Pi + k2Pi);
}

TEST(Angulos, FarAndNonFiniteValuesEnd) {
  // These used to loop for ever (or for billions of turns).
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Angulo_0_2Pi(inf), inf);
  EXPECT_EQ(Angulo_0_2Pi(-inf), -inf);
  EXPECT_TRUE(std::isnan(Angulo_0_2Pi(std::nan(""))));
  EXPECT_TRUE(std::isnan(Diferencia_Angulos(inf, inf)));
  EXPECT_EQ(Diferencia_Angulos(inf, 0), inf);
  double y = -inf;
  Normaliza_Angulo_Pi(y);
  EXPECT_EQ(y, -inf);

  for (double v : {1e300, -1e300, 1e15 + 0.5, -123456.789, 1025.0, -1025.0, 50.5, -60.0}) {
    double r = Angulo_0_2Pi(v);
    EXPECT_GE(r, 0) << v;
    EXPECT_LE(r, k2Pi) << v;
    // For far values the exact bits are not fixed, so the angle is compared through its cosine,
    // and below through its sine.
    EXPECT_NEAR(std::cos(r), std::cos(std::fmod(v, k2Pi)), 1e-9) << v;
    double d = Diferencia_Angulos(v, 0);
    EXPECT_GE(d, -kPi) << v;
    EXPECT_LE(d, kPi) << v;
    EXPECT_NEAR(std::sin(d), std::sin(std::fmod(v, k2Pi)), 1e-9) << v;
  }
  // Within a few turns the turn-by-turn result is kept.
  double cerca = 49.0, esperado = 49.0;
  while (esperado > k2Pi) esperado -= k2Pi;
  // 49 holds seven whole turns, leaving about 5.018, with the rounding of seven separate
  // subtractions.
  EXPECT_EQ(Angulo_0_2Pi(cerca), esperado);
}

// Ties go towards minus infinity, so -2.5 gives -3. The last value is 2^52 + 1, where doubles have
// no fraction left and adding a half first could move the result.
TEST(Angulos, RedondeaTiesGoDown) {
  struct Caso {
    double x, r;
  } casos[] = {{0.5, 0}, {1.5, 1}, {2.5, 2}, {-0.5, -1}, {-2.5, -3}, {1.4999, 1},
               {1.5001, 2}, {-1.2, -1}, {-1.7, -2}, {7, 7}, {-0.0, 0}, {4503599627370497.0, 4503599627370497.0}};
  for (const auto& c : casos) EXPECT_EQ(Redondea(c.x), c.r) << c.x;
  EXPECT_TRUE(Es_Entero(2.0000001, 1e-6));
  EXPECT_FALSE(Es_Entero(2.1, 0.05));
  EXPECT_TRUE(Es_Entero(-3.0, 1e-12));
}

TEST(Aleatorio, RangeAndSeed) {
  EXPECT_EQ(Aleatorio(0), 0);
  Inicia_Aleatorio(12345u);
  std::vector<int> a;
  std::set<int> vistos;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(Aleatorio(1), 0);
    int r = Aleatorio(10);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    vistos.insert(r);
    a.push_back(Aleatorio(256));
  }
  EXPECT_EQ(vistos.size(), 10u);
  // The same seed repeats the sequence; results never exceed 32767.
  Inicia_Aleatorio(12345u);
  // Repeats the same three calls in the same order, so the sequences stay in step however much of
  // the generator a call uses.
  for (int i = 0; i < 2000; ++i) {
    Aleatorio(1);
    Aleatorio(10);
    EXPECT_EQ(Aleatorio(256), a[i]);
  }
  int mayor = 0;
  // The limit asked for lies far above 32767, so the generator's own ceiling shows.
  for (int i = 0; i < 100000; ++i) mayor = std::max(mayor, Aleatorio(1 << 30));
  EXPECT_LE(mayor, 32767);
  EXPECT_GT(mayor, 32000);
  EXPECT_GE(Aleatorio(-7), 0);
  EXPECT_LT(Aleatorio(-7), 7);
}

TEST(Aleatorio, ThreadsHaveTheirOwnGenerator) {
  Inicia_Aleatorio(1u);
  int primero = Aleatorio(32768);
  // Seeding again rewinds to before primero was drawn; the draw after the join must give it again.
  Inicia_Aleatorio(1u);
  int otro = -1;
  std::thread t([&] {
    Inicia_Aleatorio(99u);
    for (int i = 0; i < 10; ++i) Aleatorio(5);
    otro = Aleatorio(32768);
  });
  t.join();
  EXPECT_GE(otro, 0);
  EXPECT_EQ(Aleatorio(32768), primero);  // untouched by the other thread
}

// The first point moves the left side, the second the top, and the third both the right side and
// the bottom.
TEST(Rectangulo2D, IncluyePuntoWidensEachSide) {
  TRectangulo2D r{0, 10, 5, 1};
  r.Incluye_Punto(-2, 3);
  r.Incluye_Punto(4, 8);
  r.Incluye_Punto(12, -1);
  EXPECT_EQ(r.xIzq, -2);
  EXPECT_EQ(r.xDer, 12);
  EXPECT_EQ(r.ySup, 8);
  EXPECT_EQ(r.yInf, -1);
  r.Incluye_Punto(5, 4);  // inside: nothing changes
  EXPECT_EQ(r.xIzq, -2);
  EXPECT_EQ(r.ySup, 8);
}
