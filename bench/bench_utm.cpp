// UTM conversions: a million geographic points to UTM and back, in the zone of
// each point (the common case of tracks and map grids). Where PROJ is
// installed, its transverse Mercator (+proj=utm) converts the same points in
// the same run, zone by zone through proj_trans_generic, as the yardstick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifdef SENDERIX_CON_PROJ
#include <proj.h>
#endif

#include "Bench_datums.h"
#include "Datums.h"
#include "Elipsoide.h"
#include "Plat_folders.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

constexpr int Num_Puntos = 1000000;


const std::vector<TPuntoGrados>& Puntos() {
  static std::vector<TPuntoGrados> p = [] {
    std::mt19937_64 r(12345);
    std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 84);
    std::vector<TPuntoGrados> v;
    v.reserve(Num_Puntos);
    for (int i = 0; i < Num_Puntos; ++i) v.emplace_back(lon(r), lat(r));
    return v;
  }();
  return p;
}

void BM_Grados_a_UTM(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  TPuntoUTM u;
  DString e;
  for (auto _ : state) {
    for (const TPuntoGrados& g : p) {
      Grados_a_UTM(g, u, 0, 0, e);
      benchmark::DoNotOptimize(u);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Grados_a_UTM)->Unit(benchmark::kMillisecond);

void BM_TM_a_Grados(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  std::vector<TPuntoUTM> u(p.size());
  DString e;
  for (size_t i = 0; i < p.size(); ++i) Grados_a_UTM(p[i], u[i], 0, 0, e);
  TPuntoGrados g;
  for (auto _ : state) {
    for (const TPuntoUTM& v : u) {
      TM_a_Grados(v, g, 0, 0, e);
      benchmark::DoNotOptimize(g);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_TM_a_Grados)->Unit(benchmark::kMillisecond);

#ifdef SENDERIX_CON_PROJ

// The points of each zone and hemisphere, in radians as PROJ takes them.
struct Zona_PROJ {
  PJ* pj = nullptr;
  std::vector<double> x, y;
};

struct Zonas_PROJ {
  PJ_CONTEXT* ctx = proj_context_create();
  Zona_PROJ zonas[120];
  Zonas_PROJ() {
    for (const TPuntoGrados& g : Puntos()) {
      int z = Zona_Por_Longitud(g.x);
      bool sur = g.y < 0;
      Zona_PROJ& d = zonas[(z - 1) * 2 + (sur ? 1 : 0)];
      if (!d.pj) {
        std::string def = "+proj=utm +ellps=WGS84 +zone=" + std::to_string(z) + (sur ? " +south" : "");
        d.pj = proj_create(ctx, def.c_str());
        if (!d.pj) std::abort();
      }
      d.x.push_back(g.x * M_PI / 180);
      d.y.push_back(g.y * M_PI / 180);
    }
  }
  ~Zonas_PROJ() {
    for (Zona_PROJ& z : zonas)
      if (z.pj) proj_destroy(z.pj);
    proj_context_destroy(ctx);
  }
};

Zonas_PROJ& Zonas() {
  static Zonas_PROJ z;
  return z;
}

// PROJ converts in place: each round starts from a fresh copy, made outside
// the timing.
void Convierte_PROJ(benchmark::State& state, PJ_DIRECTION dir, std::vector<Zona_PROJ>& entrada) {
  std::vector<Zona_PROJ> trabajo(entrada.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < entrada.size(); ++i) {
      trabajo[i].x = entrada[i].x;
      trabajo[i].y = entrada[i].y;
    }
    state.ResumeTiming();
    for (size_t i = 0; i < entrada.size(); ++i) {
      size_t n = trabajo[i].x.size();
      proj_trans_generic(entrada[i].pj, dir, trabajo[i].x.data(), sizeof(double), n, trabajo[i].y.data(),
                         sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
    }
    benchmark::DoNotOptimize(trabajo.data());
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}

void BM_PROJ_utm_Directa(benchmark::State& state) {
  std::vector<Zona_PROJ> e;
  for (Zona_PROJ& z : Zonas().zonas)
    if (z.pj) e.push_back({z.pj, z.x, z.y});
  Convierte_PROJ(state, PJ_FWD, e);
}
BENCHMARK(BM_PROJ_utm_Directa)->Unit(benchmark::kMillisecond);

void BM_PROJ_utm_Inversa(benchmark::State& state) {
  std::vector<Zona_PROJ> e;
  for (Zona_PROJ& z : Zonas().zonas) {
    if (!z.pj) continue;
    Zona_PROJ u{z.pj, z.x, z.y};
    proj_trans_generic(z.pj, PJ_FWD, u.x.data(), sizeof(double), u.x.size(), u.y.data(), sizeof(double),
                       u.y.size(), nullptr, 0, 0, nullptr, 0, 0);
    e.push_back(std::move(u));
  }
  Convierte_PROJ(state, PJ_INV, e);
}
BENCHMARK(BM_PROJ_utm_Inversa)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
