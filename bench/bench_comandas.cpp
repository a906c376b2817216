// The state refresh after a command: every button of the shipped command
// bars and every entry of the main menu asks its command's state again.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Unit_form_principal.h"

namespace {

void BM_Actu_Checks_Global(benchmark::State& state) {
  TAForm_DorodEDE w;
  w.resize(1024, 700);
  w.show();
  w.Activa_Menus();
  QApplication::processEvents();
  for (auto _ : state) w.Actu_Checks_Global();
  state.counters["refrescos"] = double(w.Refrescos_Estado());
}
BENCHMARK(BM_Actu_Checks_Global)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // A program folder of its own holding the shipped data.
  const std::string carpeta = std::filesystem::temp_directory_path() / "senderix_bench_comandas";
  std::filesystem::remove_all(carpeta);
  std::filesystem::create_directories(carpeta);
  std::filesystem::copy(SENDERIX_DATOS, carpeta, std::filesystem::copy_options::recursive);
  plat::Set_Program_Folder(carpeta);
  if (!config) TConfig::Crea();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(carpeta);
  return 0;
}
