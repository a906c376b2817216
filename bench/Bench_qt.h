#pragma once
// The main of a benchmark that needs a Qt application on the offscreen
// platform (unless QT_QPA_PLATFORM names another) around Google Benchmark's
// run: `Aplicacion` is QGuiApplication for drawing and fonts alone,
// QApplication for widgets (see Bench_widgets.h).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <functional>

// `prepara` (if given) runs once the application exists, before the
// benchmarks.
template <class Aplicacion = QGuiApplication>
int Ejecuta_Bench_Qt(int argc, char** argv, const std::function<void()>& prepara = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Aplicacion app(argc, argv);
  if (prepara) prepara();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
