// Digifly flight memory. Over a pseudo-terminal paced at 38400 baud, a memory
// of 32,000 bytes (about 8.3 s of line time) should download within 10 % of
// its line time plus up to 2 s at the end (a memory shorter than the
// instrument's waits out its last short chunk and the empty read after it).
// Timed from the "y" command; the identification is not part of it. Decoding
// a whole 132,000-byte memory of format-3 flights should take at most 20 ms
// on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Digifly_simulado.h"
#include "Kit_dispositivo.h"
#include "Plat_folders.h"
#include "Protocolo_graviter.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

constexpr int kInicio = 1700;

// Flights of 600 records back to back from the write pointer until the ring is full.
std::string Imagen_Llena(int escritura, int n, int& registros) {
  std::vector<std::string> vuelos;
  int usado = 3;
  registros = 0;
  for (int h = 0;; ++h) {
    std::string v = kit::Vuelo_Digifly(36000 + 1300 * h, 600);
    if (usado + 3 + int(v.size()) > n) break;
    usado += 3 + int(v.size());
    registros += 600;
    vuelos.push_back(std::move(v));
  }
  return kit::Imagen_Digifly(escritura, n, vuelos, '\xFF');
}

const std::string& Carpeta() {
  static std::string dir = [] {
    char plantilla[] = "/tmp/bench_graviter_XXXXXX";
    const char* d = mkdtemp(plantilla);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

void BM_MemoriaSerie38400(benchmark::State& state) {
  const int total = int(state.range(0));  // bytes the instrument sends after its echo
  const int n = total - 3 - 4;
  const int escritura = kInicio + n / 3;
  int registros = 0;
  const std::string memoria = kit::Memoria_Digifly(escritura, Imagen_Llena(escritura, n, registros));
  plat::Set_Program_Folder(Carpeta());
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, 38400, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kit::TDigiflySimulado sim;
    sim.Identificacion = kit::Identificacion_Digifly("DIGIFLY GRAVITER");
    sim.Memoria = memoria;
    kit::TDispositivoSimulado d(pty);
    d.Baudios(38400).Responde([&sim](const std::string& t) { return sim.Responde(t); }, 100, 5000);
    d.Arranca();
    TProtocoloGraviter g;
    DString v, a, b, c;
    TErrorPr e;
    if (!g.ConectaP(nullptr, &puerto, v, nullptr, nullptr, 2, a, b, c, true, e)) {
      state.SkipWithError(e.Mensaje.Texto());
      return;
    }
    VectorP<TVolGPS> tracks(5, 5, true);
    tracks.Inserta(new TVolGPS(nullptr));
    state.ResumeTiming();
    g.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, true, 0);
    state.PauseTiming();
    int puntos = 0;
    for (int i = 0; i < tracks.Num_Elems(); ++i) puntos += tracks.Elem(i).Num_Puntos();
    if (puntos != registros) state.SkipWithError("points lost");
    puerto.Cierra();
    pty.Cierra_Maestro();
    d.Termina();
    state.ResumeTiming();
  }
  state.counters["line_s"] = (1.0 + total) * 10.0 / 38400.0;
  state.counters["bytes"] = total;
}
BENCHMARK(BM_MemoriaSerie38400)->Arg(32000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DecodificaMemoria(benchmark::State& state) {
  const int n = TProtocoloGraviter::Memoria_Graviter - 4;
  const int escritura = kInicio + 40000;
  int registros = 0;
  std::string imagen = Imagen_Llena(escritura, n, registros);
  imagen.append(imagen, 0, size_t(escritura - kInicio));  // the ring unwrapped
  for (auto _ : state) {
    state.PauseTiming();
    TProtocoloGraviter g;
    VectorP<TVolGPS> tracks(50, 50, true);
    tracks.Inserta(new TVolGPS(nullptr));
    state.ResumeTiming();
    g.Decodifica_Memoria(nullptr, tracks, imagen, escritura, n, nullptr, true);
    state.PauseTiming();
    int puntos = 0;
    for (int i = 0; i < tracks.Num_Elems(); ++i) puntos += tracks.Elem(i).Num_Puntos();
    if (puntos != registros) state.SkipWithError("points lost");
    state.ResumeTiming();
  }
  state.counters["records"] = registros;
}
BENCHMARK(BM_DecodificaMemoria)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
