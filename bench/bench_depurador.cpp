// The script debugger in the editor window: a run with no breakpoint and no
// animation, every statement reported to the window and its 1 ms pause taken
// (aim: 500 statements a second or more), and Stop pressed during a run (aim:
// the run has ended within 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <thread>

#include "Bench_programa.h"
#include "Bench_widgets.h"
#include "Plat_messages.h"
#include "Unit_form_script.h"

namespace {

using Reloj = std::chrono::steady_clock;

template <class F>
bool Espera(F condicion, double segundos) {
  const auto fin = Reloj::now() + std::chrono::duration<double>(segundos);
  while (!condicion()) {
    if (Reloj::now() > fin) return false;
    QCoreApplication::processEvents();
    plat::Pump_Messages();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A loop of 200 passes of three statements.
constexpr const char* kScript = "s = 0;\ni = 0;\nwhile (i < 200) {\n  s = s + i;\n  i = i + 1;\n}\n";

void BM_Depurador_Pasos(benchmark::State& state) {
  TForm_Script f;
  f.Abre(nullptr, nullptr);
  f.RichEditCode->setPlainText(kScript);
  int64_t pasos = 0;
  for (auto _ : state) {
    const int64_t antes = f.Pasos.load();
    f.BotRunClick();
    if (!Espera([&] { return !f.En_Ejecucion(); }, 60)) return state.SkipWithError("the run did not end");
    pasos += f.Pasos.load() - antes;
  }
  state.counters["steps_per_s"] = benchmark::Counter(double(pasos), benchmark::Counter::kIsRate);
  f.Cierre_Forzado();
}
BENCHMARK(BM_Depurador_Pasos)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Depurador_Parada(benchmark::State& state) {
  TForm_Script f;
  f.Abre(nullptr, nullptr);
  f.RichEditCode->setPlainText("i = 0;\nwhile (i < 1000000) {\n  i = i + 1;\n}\n");
  for (auto _ : state) {
    state.PauseTiming();
    f.BotRunClick();
    if (!Espera([&] { return f.Pasos.load() > 50; }, 30)) return state.SkipWithError("the run did not start");
    state.ResumeTiming();
    f.BotStopClick();
    if (!Espera([&] { return !f.En_Ejecucion(); }, 10)) return state.SkipWithError("Stop did not end the run");
  }
  f.Cierre_Forzado();
}
BENCHMARK(BM_Depurador_Parada)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The run's closing notices take their captions from the language file.
  Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
  return Ejecuta_Bench_Widgets(argc, argv);
}
