#include <gtest/gtest.h>

#include "Vol_gps.h"

namespace {

// A track longer than the pieces its recalculation works out its distances in
// (2^18 points): every step counts once, the steps at the pieces' edges too.
TEST(Recalculate, LongTrackCountsEveryStepAcrossPieces) {
  constexpr int n = 600000;
  TVolGPS v(nullptr);
  v.Puntos.Reserva(n, true);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  double lon = 2.0;
  for (int i = 0; i < n; ++i) {
    // Steps of 0.5 to 2.3 m east that change from point to point, so that a
    // step taken for another one shows.
    lon += (0.5 + 0.3 * (i % 7)) / 84000.0;
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Asigna_Padre(&v);
    p.Coord = TPuntoCoord(lon, 41.0, 100);
    p.Hora = t;
    t.Suma(TDifTemps(1.0));
  }
  v.Recalculate(true);
  double suma = 0;
  for (int i = 1; i < n; ++i) suma += v.Punto(i).Coord.Distancia(v.Punto(i - 1).Coord, 1);
  EXPECT_NEAR(v.Distancia_2D, suma, 1e-9 * suma);
  // The cumulative distances at the edges of the pieces, each against its own
  // step (floats of some 800 km, good to 0.06 m; neighbouring steps differ by
  // 0.3 m at least).
  for (int borde : {1 << 18, 2 << 18}) {
    for (int i = borde - 2; i <= borde + 2; ++i) {
      const double paso = v.Punto(i).Coord.Distancia(v.Punto(i - 1).Coord, 1);
      EXPECT_NEAR(double(v.Punto(i).Distancia) - v.Punto(i - 1).Distancia, paso, 0.15) << i;
    }
  }
}

}  // namespace
