// UTM conversions: a million geographic points to UTM and back, in the zone of
// each point (the common case of tracks and map grids).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
