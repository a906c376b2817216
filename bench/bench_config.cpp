// The cost of the configuration at start-up: a first run writes every default,
// a later run only reads; and of one change written through.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Plat_ini.h"

namespace {

std::string Fresh_Folder() {
  std::string t = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(t.data())) std::abort();
  return t;
}

// The configuration holds its own writes back while it is built: a first run
// writes gps.ini once.
void BM_FirstRun(benchmark::State& state) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    plat::Ini_Forget(file);
    state.ResumeTiming();
    TConfig c(file.c_str());
    benchmark::DoNotOptimize(c.Datum.Valor());
  }
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMillisecond);

// Start-up's own call, over an empty program folder and over a complete file
// read from disk.
void BM_Crea(benchmark::State& state, bool completo) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  const std::string antes = plat::Program_Folder();
  plat::Set_Program_Folder(dir);
  for (auto _ : state) {
    state.PauseTiming();
    if (!completo) std::filesystem::remove(file);
    plat::Ini_Forget(file);
    state.ResumeTiming();
    TConfig* c = TConfig::Crea();
    benchmark::DoNotOptimize(c->Datum.Valor());
    state.PauseTiming();
    config = nullptr;
    delete c;
    state.ResumeTiming();
  }
  plat::Set_Program_Folder(antes);
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_Crea, empty_folder, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Crea, complete_file, true)->Unit(benchmark::kMillisecond);

void BM_LaterRun(benchmark::State& state) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  { TConfig c(file.c_str()); }
  for (auto _ : state) {
    TConfig c(file.c_str());
    benchmark::DoNotOptimize(c.Datum.Valor());
  }
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LaterRun)->Unit(benchmark::kMicrosecond);

void BM_OneChange(benchmark::State& state) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  TConfig* c;
  c = new TConfig(file.c_str());
  int v = 0;
  for (auto _ : state) c->num_temp.Set_Valor(++v);
  delete c;
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OneChange)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
