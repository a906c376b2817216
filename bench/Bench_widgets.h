#pragma once
// The main of a benchmark that builds widgets: an offscreen application
// around Google Benchmark's run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Plat_folders.h"

inline int Ejecuta_Bench_Widgets(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The same for a benchmark that builds the main window: a program folder of
// its own in the temporary folder (`nombre`), holding the shipped data
// (`datos`), removed at the end. `carpeta` (if given) is told its path.
inline int Ejecuta_Bench_Programa(int argc, char** argv, const char* datos, const char* nombre,
                                  std::string* carpeta = nullptr) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string programa = std::filesystem::temp_directory_path() / nombre;
  std::filesystem::remove_all(programa);
  std::filesystem::create_directories(programa);
  std::filesystem::copy(datos, programa, std::filesystem::copy_options::recursive);
  plat::Set_Program_Folder(programa);
  if (carpeta) *carpeta = programa;
  if (!config) TConfig::Crea();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(programa);
  return 0;
}
