// Coordinate records on the roads that files and views take by the hundred
// thousand: track lines written and read in both line modes, and a bounding
// box grown point by point with and without a margin.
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
#include "Plat_folders.h"
#include "Punt_coords.h"
#include "Rect_coord.h"

namespace {

constexpr int Num_Puntos = 100000;


// A wandering track around Barcelona.
const std::vector<TPuntoCoord>& Track() {
  static std::vector<TPuntoCoord> p = [] {
    std::mt19937_64 r(12345);
    std::normal_distribution<double> paso(0, 1e-4);
    std::vector<TPuntoCoord> v;
    v.reserve(Num_Puntos);
    TPuntoCoord c(2.17, 41.38, 10);
    for (int i = 0; i < Num_Puntos; ++i) {
      c.Longitud += paso(r);
      c.Latitud += paso(r);
      v.push_back(c);
    }
    return v;
  }();
  return p;
}

void BM_Lineas(benchmark::State& state) {
  Carga_WGS84();
  int modo = static_cast<int>(state.range(0));
  const auto& p = Track();
  std::vector<DString> lineas(p.size());
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); ++i) {
      lineas[i].Vacia();
      p[i].Escribe_Linea(lineas[i], " ", modo);
    }
    TPuntoCoord c;
    for (const DString& l : lineas) {
      c.Lee_Linea(l.Texto(), " ", modo);
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Lineas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Caja(benchmark::State& state) {
  Carga_WGS84();
  double margen = static_cast<double>(state.range(0));
  const auto& p = Track();
  for (auto _ : state) {
    TRectCoord r;
    for (const TPuntoCoord& c : p) r.Anyade_Punto(c, margen, true);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Caja)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
