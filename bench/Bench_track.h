#pragma once
// The synthetic track of the benchmarks: one fix a second wandering around
// Barcelona, climbing and sinking, the same every run.
#include <memory>
#include <random>

#include "Vol_gps.h"

inline std::unique_ptr<TVolGPS> Crea_Track_Bench(int n) {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(n, true);
  std::mt19937_64 r(12345);
  std::normal_distribution<double> paso(0, 5e-5);
  std::normal_distribution<float> sube(0, 1.f);
  TPuntoCoord c(2.17, 41.38, 500);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 8, 0, 0);
  for (int i = 0; i < n; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    c.Altitud += sube(r);
    TPuntVol& p = v->Puntos.Nuevo_Elem();
    p.Asigna_Padre(v.get());
    p.Coord = c;
    p.Alt_GPS = c.Altitud;
    p.Alt_Baro = c.Altitud - 12;
    p.Hora = t;
    p.Pon_Validez('A');
    t.Suma(TDifTemps(1.0));
  }
  return v;
}
