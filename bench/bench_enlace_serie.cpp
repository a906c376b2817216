// A serial transfer at line rate: a simulated receiver on a pseudo-terminal,
// paced at 9600 baud, sends 1000 track-point frames of 27 bytes, each after
// the program acknowledged the previous one with 8 bytes; the program takes
// each frame with one read of 27 bytes. The transfer should stay within 10 %
// of the line time (27,000 bytes x 10 bits / 9600 baud = 28.1 s).
#include <benchmark/benchmark.h>

#include <string>

#include "Enum_serial.h"
#include "Kit_dispositivo.h"
#include "Rscombase.h"

namespace {

void BM_TramasA9600(benchmark::State& state) {
  const int tramas = int(state.range(0));
  const std::string trama = kit::Trama_Garmin(0x22, std::string(21, '\x55'));  // 27 bytes
  const std::string ack = kit::Trama_Garmin(0x06, std::string("\x22\0", 2));   // 8 bytes
  double segundos_linea = 0;
  for (auto _ : state) {
    kit::TPty pty;
    pty.Entra_Como_COM(0);
    TRscombase puerto;
    if (!puerto.Abre(0, 9600, false)) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    kit::TDispositivoSimulado d(pty);
    d.Baudios(9600);
    for (int i = 0; i < tramas; ++i) {
      if (i > 0) d.Espera_Bytes(ack.size());
      d.Envia(trama);
    }
    d.Arranca();
    DString r;
    int recibidas = 0;
    for (int i = 0; i < tramas; ++i) {
      if (puerto.Lee(1000, r, int(trama.size()), false) != int(trama.size())) break;
      ++recibidas;
      puerto.Escribe(ack.data(), int(ack.size()));
    }
    d.Termina();
    if (recibidas != tramas) state.SkipWithError("frames lost");
    segundos_linea = double(tramas) * double(trama.size()) * 10.0 / 9600.0;
  }
  state.counters["line_s"] = segundos_linea;
}
BENCHMARK(BM_TramasA9600)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
