// Opening small track files one after another through the open by extension
// (TVolGPS::Abre), the way a batch conversion or a fuzzing harness does, in a
// program folder with its settings (gps.ini) as the program runs: files per
// second, and the system time each open costs. Whatever an open writes or
// syncs (a setting, a counter) shows here as system time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Bench_track.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"

namespace {

constexpr int kFicheros = 1000;

std::string Lee(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Carpeta {
  std::string dir;
  std::vector<std::string> ficheros;
  std::unique_ptr<TConfig> cfg;
  Carpeta() {
    dir = (std::filesystem::temp_directory_path() / "senderix-bench-abrir-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    for (const char* f : {"datumsb.dat", "idioma.def"}) {
      std::ofstream out(dir + "/" + f, std::ios::binary);
      out << Lee(std::string(SENDERIX_SOURCE_DIR) + "/data/" + f);
    }
    plat::Set_Program_Folder(dir);
    cfg = std::make_unique<TConfig>((dir + "/gps.ini").c_str());
    config = cfg.get();
    cfg->Temporal.Set_Valor(dir.c_str());
    DString error;
    Lista_Datums.Lee_Ficheros(error);
    Idioma_Def_GPS.Pon_Idioma(0, error);
    Registra_Formatos_GPS();
    // Small files of the usual formats: a few dozen fixes each.
    auto v = Crea_Track_Bench(40);
    const char* const ext[] = {"gpx", "igc", "trk", "plt", "kml", "log"};
    for (int i = 0; i < kFicheros; ++i) {
      const std::string f = dir + "/t" + std::to_string(i) + "." + ext[i % 6];
      if (i < 6) {
        if (!v->Gravate_Como(f.c_str(), error, nullptr)) {
          std::fprintf(stderr, "%s: %s\n", f.c_str(), error.Texto());
          std::abort();
        }
      } else {
        std::filesystem::copy_file(ficheros[size_t(i % 6)], f);
      }
      ficheros.push_back(f);
    }
  }
  ~Carpeta() {
    config = nullptr;
    std::error_code e;
    std::filesystem::remove_all(dir, e);
  }
};

Carpeta& C() {
  static Carpeta c;
  return c;
}

double Sistema_s() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6;
}

void BM_Abre_1000_Pequenos(benchmark::State& state) {
  Carpeta& c = C();
  double sistema = 0;
  for (auto _ : state) {
    const double s0 = Sistema_s();
    for (const std::string& f : c.ficheros) {
      TVolGPS v(nullptr);
      DString error;
      if (!v.Abre(f.c_str(), error, nullptr) || v.Num_Puntos() == 0) {
        state.SkipWithError((f + ": " + error.Texto()).c_str());
        return;
      }
      benchmark::DoNotOptimize(v.Num_Puntos());
    }
    sistema += Sistema_s() - s0;
  }
  const double n = double(state.iterations()) * kFicheros;
  state.counters["files_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["sys_ms_per_file"] = sistema * 1000 / n;
}
BENCHMARK(BM_Abre_1000_Pequenos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
