#pragma once
// The main of a benchmark that builds widgets: an offscreen application
// around Google Benchmark's run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

inline int Ejecuta_Bench_Widgets(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
