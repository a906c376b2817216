// The wait frame taking progress notices: what one delivered step costs (the
// counter, the progress bar and the time left redrawn), a burst of steps
// posted without repeat while the interface thread delivers them, the same
// paced at 10,000 reports a second into the transfer dialog, and one tick of
// the slow-process wait window over a monitor that a worker advances.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "Bench_widgets.h"
#include "Evento_gps.h"
#include "Monitor_proc.h"
#include "Plat_messages.h"
#include "Unit_form_esperar_proceso.h"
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

// A worker reports 10,000 steps a second for one second to the dialog's
// frame, each only when none is waiting: how many the window takes a second,
// how many found one waiting, and whether the window kept up (its last count
// is the last step).
void BM_Dialogo_10000_Por_Segundo(benchmark::State& state) {
  plat::Set_Main_Thread();
  // The frame as the dialog holds it (no device: the notices come from the worker).
  auto marco = std::make_unique<TFrame_Esperar_GPS>(nullptr, true);
  TFrame_Esperar_GPS* f = marco.get();
  f->show();
  constexpr int kPasos = 10000;
  for (auto _ : state) {
    plat::Message total;
    total.number = MSG_TOTAL_ELEMENTOS;
    total.wparam = kPasos;
    f->Receive(total);
    TEventoGPSFrame evento(f->Handle());
    std::atomic<int> en_cola{0};
    std::atomic<bool> fin{false};
    std::thread productor([&] {
      const auto inicio = std::chrono::steady_clock::now();
      for (int i = 1; i <= kPasos; ++i) {
        std::this_thread::sleep_until(inicio + std::chrono::microseconds(100 * i));
        if (plat::Message_Pending(f->Handle(), MSG_ELEMENTO)) en_cola.fetch_add(1);
        evento.Notifica_Sin_Repetir(MSG_ELEMENTO, 2, i);
      }
      fin = true;
    });
    const auto inicio = std::chrono::steady_clock::now();
    int64_t entregas = 0;
    while (!fin || f->Posicion() < kPasos) {
      entregas += plat::Pump_Messages();
      QApplication::processEvents();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    productor.join();
    state.counters["entregas_por_s"] = double(entregas) / s;
    state.counters["con_uno_en_cola"] = double(en_cola.load());
    state.counters["ultimo"] = double(f->Posicion());
  }
}
BENCHMARK(BM_Dialogo_10000_Por_Segundo)->Unit(benchmark::kMillisecond)->Iterations(3);

// One 500 ms tick of the process window (text, bar, stall watch, time left)
// while a worker advances the monitor.
void BM_Tic_Ventana_Proceso(benchmark::State& state) {
  TMonitorProc monitor;
  monitor.Inicia(1000000);
  std::atomic<bool> fin{false};
  std::thread trabajador([&] {
    while (!fin) {
      monitor.Avanza();
      if (monitor.Posicion.load() >= 999999) monitor.Posicion = 0;
      std::this_thread::yield();
    }
  });
  TForm_Esperar_Proceso form;
  auto ahora = TForm_Esperar_Proceso::Reloj::now();
  form.Ahora = [&] { return ahora; };
  bool abandonado = false;
  form.Muestra(&monitor, "Reading", "Tracks", abandonado, false);
  form.TimerVentanaEsperar->stop();
  monitor.Pon_Texto("Second Step");
  for (auto _ : state) {
    ahora += std::chrono::milliseconds(500);
    form.TimerVentanaEsperarTimer();
  }
  fin = true;
  trabajador.join();
}
BENCHMARK(BM_Tic_Ventana_Proceso)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
