// Filling large containers: appends must cost amortised constant time each.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Vectorq.h"

namespace {

constexpr int32_t kElems = 10000000;

// A record the size of a position (float, float, double, double).
struct Punto24 {
  float alt = 0, valor = 0;
  double lon = 200.0, lat = 0;
};
static_assert(sizeof(Punto24) == 24);

// 10 million pointers into a non-owning VectorP with a small grow step.
void BM_VectorP_Append(benchmark::State& state) {
  static int objeto;
  for (auto _ : state) {
    VectorP<int> v(10, 10, false);
    for (int32_t i = 0; i < kElems; ++i) v.Inserta(&objeto);
    benchmark::DoNotOptimize(v.Num_Elems());
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_VectorP_Append)->Unit(benchmark::kMillisecond);

// 10 million records filled in place in one reserved block (240,000,000 bytes).
void BM_VectorQ_Contiguous_Append(benchmark::State& state) {
  for (auto _ : state) {
    VectorQ<Punto24> q(0, 0, true);
    q.Reserva(kElems, true);
    if (!q.Es_Contiguo()) state.SkipWithError("block refused");
    for (int32_t i = 0; i < kElems; ++i) {
      Punto24& p = q.Nuevo_Elem();
      p.lon = i * 1e-6;
      p.lat = 40.0;
    }
    benchmark::DoNotOptimize(q.Elem(kElems - 1).lon);
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_VectorQ_Contiguous_Append)->Unit(benchmark::kMillisecond);

// The same records one allocation each, without a reservation (pointer-array growth).
void BM_VectorQ_Pointer_Append(benchmark::State& state) {
  for (auto _ : state) {
    VectorQ<Punto24> q;
    for (int32_t i = 0; i < kElems; ++i) q.Nuevo_Elem().lon = i * 1e-6;
    benchmark::DoNotOptimize(q.Elem(kElems - 1).lon);
  }
  state.SetItemsProcessed(state.iterations() * kElems);
}
BENCHMARK(BM_VectorQ_Pointer_Append)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
