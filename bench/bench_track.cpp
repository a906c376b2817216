// A recorded track of a million points: built in contiguous storage as the
// readers do, then recalculated (statistics only, as after a load before the
// sections are rebuilt). The bytes per point are reported as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Bench_datums.h"
#include "Datums.h"
#include "Plat_folders.h"
#include "Vol_gps.h"

namespace {

constexpr int Num_Puntos = 1000000;


// One fix a second wandering around Barcelona, climbing and sinking.
std::unique_ptr<TVolGPS> Crea_Track() {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Puntos.Reserva(Num_Puntos, true);
  std::mt19937_64 r(12345);
  std::normal_distribution<double> paso(0, 5e-5);
  std::normal_distribution<float> sube(0, 1.f);
  TPuntoCoord c(2.17, 41.38, 500);
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 8, 0, 0);
  for (int i = 0; i < Num_Puntos; ++i) {
    c.Longitud += paso(r);
    c.Latitud += paso(r);
    c.Altitud += sube(r);
    TPuntVol& p = v->Puntos.Nuevo_Elem();
    p.Coord = c;
    p.Alt_GPS = c.Altitud;
    p.Hora = t;
    t.Suma(TDifTemps(1));
  }
  return v;
}

void BM_Recalcula_Track(benchmark::State& state) {
  Carga_WGS84();
  auto v = Crea_Track();
  for (auto _ : state) {
    v->Recalculo_Pendiente = true;
    v->Recalculate(false);
    benchmark::DoNotOptimize(v->Distancia_2D);
  }
  state.counters["bytes_por_punto"] = double(sizeof(TPuntVol));
  state.counters["puntos"] = v->Num_Puntos();
}
BENCHMARK(BM_Recalcula_Track)->Unit(benchmark::kMillisecond)->Iterations(5);

// Editing takes a track out of its block: every point gets an allocation of
// its own, then the track is freed.
void BM_Puntos_Sueltos_Track(benchmark::State& state) {
  Carga_WGS84();
  for (auto _ : state) {
    state.PauseTiming();
    auto v = Crea_Track();
    state.ResumeTiming();
    v->Puntos.Pasa_a_Punteros();
    benchmark::DoNotOptimize(v->Puntos.Elem(Num_Puntos / 2).Coord.Latitud);
    v.reset();
  }
}
BENCHMARK(BM_Puntos_Sueltos_Track)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
