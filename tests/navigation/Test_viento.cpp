#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Viento.h"
#include "Vol_gps.h"

namespace {

constexpr double pi = std::numbers::pi;

// Ground velocity of an aircraft at airspeed va and heading h (radians from
// north) in a wind of speed vw blowing towards course dw.
void Suelo(double va, double h, double vw, double dw, double& vel, double& rumbo) {
  const double x = va * std::cos(h) + vw * std::cos(dw);
  const double y = va * std::sin(h) + vw * std::sin(dw);
  vel = std::hypot(x, y);
  rumbo = std::atan2(y, x);
}

TTempsUTC En(double segundos) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2026, 12, 10, 12, 0, 0);
  t.Suma(TDifTemps(segundos));
  return t;
}

TEST(Viento, CircleInSteadyWindGivesItsSpeedAndWhereItBlowsFrom) {
  TCalcVientoDir calc;
  double vel = -1, dir = -1;
  int primera = 0;
  for (int i = 0; i < 20 && !primera; ++i) {
    double v, r;
    Suelo(10, 11.25 * pi / 180 + i * 22.5 * pi / 180, 3, 0, v, r);
    calc.Calcula_Viento(v, r, vel, dir, En(i));
    if (vel != -1) primera = i + 1;
  }
  // The first call primes; ground courses fall in sectors already held until
  // a thirteenth sector is covered.
  EXPECT_EQ(primera, 16);
  EXPECT_NEAR(vel, 3.0, 1e-9);
  EXPECT_NEAR(dir, pi, 1e-9);
}

TEST(Viento, NoEstimateWithoutEnoughFreshSectors) {
  struct Caso {
    const char* nombre;
    double segundos_ultimo;  // time of the 13th sector's sample
    bool estima;
  } casos[] = {
      {"13th sector at once", 13, true},
      {"oldest exactly 18000 s before", 18000, true},
      {"oldest just over 18000 s before", 18000.5, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCalcVientoDir calc;
    double vel = -1, dir = -1, v, r;
    // Air headings centred in sectors 0..12 (no wind): twelve samples after priming.
    for (int i = 0; i <= 12; ++i) {
      Suelo(10, (11.25 + i * 22.5) * pi / 180, 0, 0, v, r);
      calc.Calcula_Viento(v, r, vel, dir, En(0));
    }
    EXPECT_EQ(calc.Num_Muestras(), 12);
    EXPECT_EQ(vel, -1);
    Suelo(10, (11.25 + 13 * 22.5) * pi / 180, 0, 0, v, r);
    calc.Calcula_Viento(v, r, vel, dir, En(c.segundos_ultimo));
    EXPECT_EQ(vel != -1, c.estima);
    if (c.estima) EXPECT_NEAR(vel, 0, 1e-9);
  }
}

TEST(Viento, StraightFlightNeverEstimates) {
  TCalcVientoDir calc;
  double vel = -1, dir = -1;
  for (int i = 0; i < 100; ++i) calc.Calcula_Viento(12 + (i % 3), 1.0 + 0.001 * (i % 5), vel, dir, En(i));
  EXPECT_EQ(vel, -1);
  EXPECT_EQ(calc.Num_Muestras(), 1);
}

TEST(Viento, TrackHookGivesEveryPointTheWindAndTheAirspeedFollows) {
  vol_gps::Pon_Calculador_Viento(&navegacion::Calcula_Viento_Track);
  TVolGPS track(nullptr);
  // 10 m/s circles in a wind of 4 m/s from the west (blowing towards 90 degrees).
  for (int i = 0; i < 64; ++i) {
    double v, r;
    Suelo(10, i * 22.5 * pi / 180, 4, pi / 2, v, r);
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(2.0 + i * 1e-4, 41.0, 1000);
    p->Hora = En(i);
    p->Velocidad = float(v);
    p->Rumbo = float(std::fmod(r * 180 / pi + 360, 360));
    track.Inserta_Punto(p, -1, false);
  }
  ASSERT_TRUE(track.Calcula_Viento());
  const TPuntVol& p = track.Punto(60);
  EXPECT_NEAR(p.Vel_Viento, 4.0, 0.3);
  EXPECT_NEAR(p.Dir_Viento, 270, 3);
  EXPECT_NEAR(p.Vel_Aire, 10.0, 0.5);
  vol_gps::Pon_Calculador_Viento(nullptr);
}

}  // namespace
