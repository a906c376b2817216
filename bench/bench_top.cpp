// Aircotec TOP Navigator flight download and the automatic detection. Over a
// pseudo-terminal paced at 57600 baud, a flight of 1,800 position lines with
// a time-and-wind line every 10 (about 10.5 s of line time) should download
// within 10 % of its line time plus up to 1.2 s at the end (the last, short
// line read waits out its 600 ms reply time-out, and once more when it
// brought fewer than 100 bytes). Timed from the header line, after the
// connection's wait for the first bytes. One detection cycle on a silent
// port is the sum of the candidates' time-outs; its length is reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Garmin_enlace.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Protocolo_global.h"
#include "Protocolo_graviter.h"
#include "Protocolo_top.h"
#include "Puerto_com.h"
#include "Top_simulado.h"
#include "Vol_gps.h"

namespace {

std::string Vuelo(int posiciones) {
  std::string v = kit::Cabecera_TOP(Lista_Datums.Datum(0).Codigo, "BENCH", 79);
  for (int i = 0; i < posiciones; ++i) {
    v += kit::Posicion_TOP(46.0 + i * 1e-4, 7.5 + i * 1e-4, 1500 + i % 100, 12, i % 2 == 0, 80, 60, 45);
    if (i % 10 == 9) {
      const int s = 36000 + i + 1;
      v += kit::Hora_Viento_TOP(s / 3600, s % 3600 / 60, s % 60, 30, 90);
    }
  }
  return v + kit::Fin_TOP();
}

void BM_VueloTOP57600(benchmark::State& state) {
  Carga_WGS84();
  const int posiciones = int(state.range(0));
  const std::string vuelo = Vuelo(posiciones);
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, 57600, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kit::TDispositivoSimulado d(pty);
    d.Baudios(57600).Silencio(50).Envia(vuelo);
    d.Arranca();
    TProtocoloTOP top;
    DString v, a, b, c;
    TErrorPr e;
    if (!top.ConectaP(nullptr, &puerto, v, nullptr, nullptr, 2, a, b, c, true, e)) {
      state.SkipWithError(e.Mensaje.Texto());
      return;
    }
    VectorP<TVolGPS> tracks(1, 1, true);
    state.ResumeTiming();
    top.Recibe_Tracks(nullptr, tracks, &puerto, nullptr, true, -1);
    state.PauseTiming();
    if (tracks.Elem(0).Num_Puntos() != posiciones) state.SkipWithError("points lost");
    d.Termina();
    state.ResumeTiming();
  }
  state.counters["line_s"] = double(vuelo.size()) * 10.0 / 57600.0;
  state.counters["bytes"] = double(vuelo.size());
}
BENCHMARK(BM_VueloTOP57600)->Arg(1800)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CicloDeteccionSilencio(benchmark::State& state) {
  static std::string dir = [] {
    char plantilla[] = "/tmp/bench_top_XXXXXX";
    const char* d = mkdtemp(plantilla);
    return std::string(d ? d : "/tmp");
  }();
  TConfig cfg((dir + "/gps.ini").c_str());
  config = &cfg;
  Registra_Protocolo_Garmin();
  Registra_Protocolo_Graviter();
  for (auto _ : state) {
    state.PauseTiming();
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TPuertoCom puerto;
    if (!puerto.Abre(0, 9600, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    TProtocoloGlobal global;
    DString v, a, b, c;
    TErrorPr e;
    state.ResumeTiming();
    global.ConectaP(nullptr, &puerto, v, nullptr, nullptr, 2, a, b, c, false, e);
    state.PauseTiming();
    if (!v.Es_Vacia()) state.SkipWithError("a silent port answered");
    state.ResumeTiming();
  }
  config = nullptr;
}
BENCHMARK(BM_CicloDeteccionSilencio)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
