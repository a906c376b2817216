// Reducing a recorded track of a million points to ten thousand, as the
// viewer's command does on a long recording. The track is rebuilt outside the
// timed part of every iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "Bench_datums.h"
#include "Reductor_puntos_tracks.h"
#include "Vol_gps.h"

namespace {

constexpr int Num_Puntos = 1000000;

std::unique_ptr<TVolGPS> Crea_Track(int n) {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(n, true);
  std::mt19937_64 r(12345);
  std::normal_distribution<double> paso(0, 5e-5);
  TPuntoCoord c(2.17, 41.38, 500);
  for (int i = 0; i < n; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    v->Puntos.Nuevo_Elem().Coord = c;
  }
  return v;
}

void BM_Reduce_Track(benchmark::State& state) {
  Carga_WGS84();
  const int objetivo = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto v = Crea_Track(Num_Puntos);
    TOrigenPuntos origen(v.get());
    state.ResumeTiming();
    TReductorPuntosTrack reductor(&origen);
    benchmark::DoNotOptimize(reductor.Reduce(objetivo));
    state.PauseTiming();
    if (v->Num_Puntos() != objetivo) state.SkipWithError("wrong point count");
    v.reset();
    state.ResumeTiming();
  }
  state.counters["puntos"] = Num_Puntos;
}
BENCHMARK(BM_Reduce_Track)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
