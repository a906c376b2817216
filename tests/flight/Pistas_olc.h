#pragma once
// Synthetic flights for the contest tests: straight legs between corners,
// one fix a second, with an optional deterministic wobble off the legs.
#include <cmath>
#include <memory>
#include <vector>

#include "Datums_util.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vol_gps.h"

namespace pistas {

struct Esquina {
  double lon, lat;
};

// A repeatable wobble in -1..1 (no global random state).
inline double Ruido(int i) {
  const double x = std::sin(i * 12.9898 + 78.233) * 43758.5453;
  return 2 * (x - std::floor(x)) - 1;
}

// Legs between the corners with `por_tramo` fixes each; the wobble moves
// each fix up to `ruido` degrees, never the corners themselves.
inline std::unique_ptr<TVolGPS> Track(const std::vector<Esquina>& esquinas, int por_tramo, double ruido = 0) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 10, 0, 0);
  int k = 0;
  auto pon = [&](double lon, double lat) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(lon, lat, 1000);
    p->Pon_Altitudes(1000);
    p->Hora = hora;
    hora.Suma(TDifTemps(1));
    t->Inserta_Punto(p, -1, false);
    ++k;
  };
  for (size_t e = 0; e + 1 < esquinas.size(); ++e) {
    const Esquina a = esquinas[e], b = esquinas[e + 1];
    for (int i = 0; i < por_tramo; ++i) {
      const double f = double(i) / por_tramo;
      const double dx = i == 0 ? 0 : ruido * Ruido(k), dy = i == 0 ? 0 : ruido * Ruido(k + 7919);
      pon(a.lon + (b.lon - a.lon) * f + dx, a.lat + (b.lat - a.lat) * f + dy);
    }
  }
  pon(esquinas.back().lon, esquinas.back().lat);
  // Recalculating measures the track's box in UTM, which needs the datums.
  test::Carga_Datums();
  t->Recalculate(true);
  return t;
}

inline double Distancia(const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 1); }

}  // namespace pistas
