// The cost of the configuration at start-up: a first run writes every default,
// a later run only reads; and of one change written through.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Plat_ini.h"

namespace {

std::string Fresh_Folder() {
  std::string t = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(t.data())) std::abort();
  return t;
}

void BM_FirstRun(benchmark::State& state, bool batched) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    plat::Ini_Forget(file);
    state.ResumeTiming();
    if (batched) {
      plat::Ini_Batch lote(file);
      TConfig c(file.c_str());
      benchmark::DoNotOptimize(c.Datum.Valor());
    } else {
      TConfig c(file.c_str());
      benchmark::DoNotOptimize(c.Datum.Valor());
    }
  }
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_FirstRun, one_write_per_key, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstRun, batched, true)->Unit(benchmark::kMillisecond);

void BM_LaterRun(benchmark::State& state) {
  std::string dir = Fresh_Folder();
  std::string file = dir + "/gps.ini";
  { plat::Ini_Batch lote(file); TConfig c(file.c_str()); }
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
  { plat::Ini_Batch lote(file); c = new TConfig(file.c_str()); }
  int v = 0;
  for (auto _ : state) c->num_temp.Set_Valor(++v);
  delete c;
  plat::Ini_Forget(file);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OneChange)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
