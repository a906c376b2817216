#pragma once
// The main of a benchmark that builds widgets: an offscreen application
// around Google Benchmark's run.
#include <QApplication>

#include <filesystem>
#include <functional>
#include <string>

#include "Bench_qt.h"
#include "Config_gps.h"
#include "Plat_folders.h"

inline int Ejecuta_Bench_Widgets(int argc, char** argv) { return Ejecuta_Bench_Qt<QApplication>(argc, argv); }

// The same for a benchmark that builds the main window: a program folder of
// its own in the temporary folder (`nombre`), holding the shipped data
// (`datos`), removed at the end. `carpeta` (if given) is told its path;
// `preparado` (if given) runs once the configuration exists.
inline int Ejecuta_Bench_Programa(int argc, char** argv, const char* datos, const char* nombre,
                                  std::string* carpeta = nullptr, const std::function<void()>& preparado = {}) {
  const std::string programa = std::filesystem::temp_directory_path() / nombre;
  const int r = Ejecuta_Bench_Qt<QApplication>(argc, argv, [&] {
    std::filesystem::remove_all(programa);
    std::filesystem::create_directories(programa);
    std::filesystem::copy(datos, programa, std::filesystem::copy_options::recursive);
    plat::Set_Program_Folder(programa);
    if (carpeta) *carpeta = programa;
    if (!config) TConfig::Crea();
    if (preparado) preparado();
  });
  std::filesystem::remove_all(programa);
  return r;
}
