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

// A track through the given fixes, one a second.
inline std::unique_ptr<TVolGPS> Track_De(const std::vector<Esquina>& fijos) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 14, 10, 0, 0);
  for (const Esquina& e : fijos) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(e.lon, e.lat, 1000);
    p->Pon_Altitudes(1000);
    p->Hora = hora;
    hora.Suma(TDifTemps(1));
    t->Inserta_Punto(p, -1, false);
  }
  test::Carga_Datums();
  t->Recalculate(true);
  return t;
}

// Fixes of a flight as pilots fly it: glides between the corners, broken by
// `termicas` thermals a leg (a dozen fixes circling about 150 m across,
// drifting east), with GPS jitter of up to `ruido` degrees off every fix but
// the corners.
inline std::vector<Esquina> Vuelo(const std::vector<Esquina>& esquinas, int por_tramo, int termicas, double ruido) {
  std::vector<Esquina> v;
  int k = 0;
  auto pon = [&](double lon, double lat, bool exacto) {
    const double dx = exacto ? 0 : ruido * Ruido(k), dy = exacto ? 0 : ruido * Ruido(k + 7919);
    v.push_back({lon + dx, lat + dy});
    ++k;
  };
  for (size_t e = 0; e + 1 < esquinas.size(); ++e) {
    const Esquina a = esquinas[e], b = esquinas[e + 1];
    for (int i = 0; i < por_tramo; ++i) {
      const double f = double(i) / por_tramo;
      const double lon = a.lon + (b.lon - a.lon) * f, lat = a.lat + (b.lat - a.lat) * f;
      pon(lon, lat, i == 0);
      if (termicas > 0 && i > 0 && i % (por_tramo / (termicas + 1)) == 0 && i / (por_tramo / (termicas + 1)) <= termicas)
        for (int c = 1; c <= 12; ++c) {
          const double ang = c * 3.141592653589793 / 6;
          pon(lon + 0.001 * (1 - std::cos(ang)) + 0.00005 * c, lat + 0.0007 * std::sin(ang), false);
        }
    }
  }
  pon(esquinas.back().lon, esquinas.back().lat, true);
  return v;
}

inline double Distancia(const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 1); }

}  // namespace pistas
