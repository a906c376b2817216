// The wait frame taking progress notices: what one delivered step costs (the
// counter, the progress bar and the time left redrawn), and a burst of
// steps posted without repeat while the interface thread delivers them.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <thread>

#include "Evento_gps.h"
#include "Plat_messages.h"
#include "Unit_frame_esperar_gps.h"

namespace {

void BM_Paso_Frame(benchmark::State& state) {
  TFrame_Esperar_GPS f;
  f.show();
  int64_t ahora = 0;
  f.Reloj = [&] { return ahora; };
  plat::Message total;
  total.number = MSG_TOTAL_ELEMENTOS;
  total.wparam = 1000000;
  f.Receive(total);
  plat::Message paso;
  paso.number = MSG_ELEMENTO;
  paso.wparam = 2;
  int i = 0;
  for (auto _ : state) {
    ahora += 10;
    paso.lparam = ++i % 1000000;
    f.Receive(paso);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_Paso_Frame)->Unit(benchmark::kMicrosecond);

void BM_Rafaga_Sin_Repetir(benchmark::State& state) {
  plat::Set_Main_Thread();
  TFrame_Esperar_GPS f;
  f.show();
  for (auto _ : state) {
    plat::Message total;
    total.number = MSG_TOTAL_ELEMENTOS;
    total.wparam = 100000;
    f.Receive(total);
    TEventoGPSFrame evento(f.Handle());
    std::thread productor([&] {
      for (int i = 1; i <= 100000; ++i) evento.Notifica_Sin_Repetir(MSG_ELEMENTO, 2, i);
    });
    int64_t entregas = 0;
    while (f.Posicion() < 100000) {
      entregas += plat::Pump_Messages();
      QApplication::processEvents();
    }
    productor.join();
    state.counters["entregas"] = double(entregas);
  }
}
BENCHMARK(BM_Rafaga_Sin_Repetir)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
