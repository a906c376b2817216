// Garmin track downloads against the simulated receiver. Over a
// pseudo-terminal paced at 9600 baud, a D301 track log of 200 points in
// normal mode (27-byte frames, each answered by an 8-byte ACK) should finish
// within 10 % of its line time, about 7.3 s; fast mode adds its 5 ms pause a
// point. Over the fake USB device 10,000 points should take at most 0.2 s on
// one core (one recalculation per track, none per point). Timed from command
// 6 on; the identification is not part of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Enum_serial.h"
#include "Garmin_enlace.h"
#include "Kit_dispositivo.h"
#include "Puerto_com.h"
#include "Receptor_garmin.h"
#include "Vol_gps.h"

namespace {

void Pon_Log(kit::TReceptorGarmin& rx, int puntos) {
  rx.Tracks = {{99, kit::Registro_D310("Bench", 1)}};
  for (int i = 0; i < puntos; ++i)
    rx.Tracks.push_back({34, kit::Registro_D301(41.5 + i * 1e-4, 2.25 + i * 1e-4, 568036786u + uint32_t(i), 100.f,
                                                i == 0)});
}

void Caps_D301(TProtocoloGarmin& g) {
  g.Caps.D30X = 301;
  g.Caps.D31X = 310;
}

TConfig& Config_Bench(bool rapido) {
  static std::string dir = [] {
    char plantilla[] = "/tmp/bench_garmin_XXXXXX";
    const char* d = mkdtemp(plantilla);
    return std::string(d ? d : "/tmp");
  }();
  static TConfig cfg((dir + "/gps.ini").c_str());
  cfg.Comm_Fast_Garmin.Set_Valor(rapido);
  config = &cfg;
  return cfg;
}

void BM_TrackSerie9600(benchmark::State& state) {
  const int puntos = int(state.range(0));
  const bool rapido = state.range(1) != 0;
  Config_Bench(rapido);
  double linea = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, 9600, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kit::TReceptorGarmin rx;
    Pon_Log(rx, puntos);
    kit::TDispositivoSimulado d(pty);
    d.Baudios(9600);
    d.Responde([&rx](const std::string& t) { return rx.Recibe_Serie(t); }, 1000000, 5000);
    d.Arranca();
    TProtocoloGarmin g;
    Caps_D301(g);
    VectorP<TVolGPS> tracks(5, 5, true);
    state.ResumeTiming();
    g.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, true, -1);
    state.PauseTiming();
    if (tracks.Num_Elems() < 1 || tracks.Elem(tracks.Num_Elems() - 1).Num_Puntos() != puntos)
      state.SkipWithError("points lost");
    // Command, header, points, records count and end, each with its ACK.
    linea = (double(puntos) * (27 + 8) + 8 + 8 + 8 + 8 + 14 + 8) * 10.0 / 9600.0;
    state.ResumeTiming();
  }
  state.counters["line_s"] = linea;
  state.counters["points/s"] = benchmark::Counter(double(puntos) * double(state.iterations()), benchmark::Counter::kIsRate);
  config = nullptr;
}
BENCHMARK(BM_TrackSerie9600)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_TrackUSB(benchmark::State& state) {
  const int puntos = int(state.range(0));
  kit::TReceptorGarmin rx;
  Pon_Log(rx, puntos);
  for (auto _ : state) {
    state.PauseTiming();
    TPuertoCom puerto;
    puerto.Garmin_USB = std::make_unique<kit::TUSBGarminSimulado>(rx);
    TProtocoloGarmin g;
    Caps_D301(g);
    VectorP<TVolGPS> tracks(5, 5, true);
    state.ResumeTiming();
    g.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, true, -1);
    state.PauseTiming();
    if (tracks.Num_Elems() < 1 || tracks.Elem(tracks.Num_Elems() - 1).Num_Puntos() != puntos)
      state.SkipWithError("points lost");
    state.ResumeTiming();
  }
  state.counters["points/s"] = benchmark::Counter(double(puntos) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackUSB)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
