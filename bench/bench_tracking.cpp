// Live tracking: queueing a 70-record batch on the caller's thread (the
// sender thread owns the network), reading 10,000 lines of a tracking
// server's reply into live records, and how long a stop takes while the
// receiver hangs on a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Parser_mlp2.h"
#include "Protocolo_vtr.h"
#include "Receptor_mlp.h"
#include "Thread_envio_puntos_mlp.h"

namespace {

using Reloj = std::chrono::steady_clock;

// The global config is a bare pointer into the TConfig owned here; Env() holds this object in a
// static, so the pointer outlasts the benchmarks. The process id in the name keeps simultaneous
// runs from sharing an ini file.
struct Entorno {
  Entorno() {
    const std::string ini = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                            "/bench_tracking_" + std::to_string(::getpid()) + ".ini";
    cfg = std::make_unique<TConfig>(ini.c_str());
    config = cfg.get();
    config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
    config->GPRS_User_Name.Set_Valor("4711");
  }
  std::unique_ptr<TConfig> cfg;
};
Entorno& Env() {
  static Entorno e;
  return e;
}

std::vector<TPuntoMLP> Lote(int n) {
  std::vector<TPuntoMLP> v(static_cast<size_t>(n));
  // The casts are needed, as braces refuse a narrowing int. No two records are alike: the last of
  // 70 is {800000069, 312414, 4012276, 69}.
  for (int i = 0; i < n; ++i) v[size_t(i)] = {uint32_t(800000000 + i), 312345 + i, 4012345 - i, int16_t(i)};
  return v;
}

// Target: under 1 ms a batch.
void Envia_Lote_70(benchmark::State& state) {
  Env();
  test::Receptor_MLP receptor;
  TThreadEnvioPuntosMLP hilo;
  hilo.Puerto = receptor.Puerto();
  const auto lote = Lote(70);
  for (auto _ : state) hilo.Envia(lote.data(), 70);
  hilo.Para(true);
}
BENCHMARK(Envia_Lote_70)->Unit(benchmark::kMicrosecond);

// Target: under 50 ms for 10,000 lines.
void Interpreta_10000_Lineas(benchmark::State& state) {
  Env();
  std::vector<std::string> lineas{"STATUS=OK"};
  DString trama, error;
  int n = 0;
  // Starting from one line, each pass adds three, so 3333 passes give exactly 10,000 (1 + 3 *
  // 3333) and the F line makes one more. The A numbers wrap at 40, so each comes back 83 or 84
  // times.
  for (int i = 0; lineas.size() < 10000; ++i) {
    TPuntoMLP p{uint32_t(834870000 + i), 4150000 + i, 200000 - i, int16_t(100 + i % 50)};
    Genera_Trama_MLP_Texto(&p, 1, 7, trama, n, Trama_MLP_Posiciones, error);
    lineas.push_back("A" + std::to_string(i % 40));
    // B replaces the frame's first four characters; substr would throw on a shorter text.
    lineas.push_back("B" + std::string(trama.Texto()).substr(4));
    lineas.push_back("CNick " + std::to_string(i));
  }
  lineas.push_back("F834870000");
  TProtocolo_VTR p;
  for (auto _ : state) {
    TVecDatosGPSActual lista;
    if (!p.Interpreta_Respuesta(lineas, lista, error, true)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(lista.Num_Elems());
  }
}
BENCHMARK(Interpreta_10000_Lineas)->Unit(benchmark::kMillisecond);

// Target: under 1 s, the receiver never answering.
void Para_Con_Receptor_Colgado(benchmark::State& state) {
  Env();
  test::Receptor_MLP receptor;
  receptor.Pon_Modo(test::Receptor_MLP::Modo::Cuelga);
  const auto lote = Lote(5);
  for (auto _ : state) {
    state.PauseTiming();
    auto hilo = std::make_unique<TThreadEnvioPuntosMLP>();
    hilo->Puerto = receptor.Puerto();
    // The receiver is shared by all passes, so the wait is relative to its count before this
    // batch. Without the wait, the stop could be timed before any frame had arrived.
    const int antes = receptor.Recibidas();
    hilo->Envia(lote.data(), 5);
    receptor.Espera_Recibidas(antes + 1);
    state.ResumeTiming();
    const auto t0 = Reloj::now();
    hilo->Para(true);
    if (!hilo->Finalizado()) state.SkipWithError("still running after the stop");
    // Under manual time only this span counts; freeing the thread object at the end of the pass
    // stays outside it.
    state.SetIterationTime(std::chrono::duration<double>(Reloj::now() - t0).count());
  }
}
BENCHMARK(Para_Con_Receptor_Colgado)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
