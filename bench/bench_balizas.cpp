// Opening a waypoint list of 100,000 waypoints written in the own text format
// and in GPX (the files are written once by the list itself).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Balizas.h"
#include "Bench_datums.h"

namespace {

constexpr int Num_Balizas = 100000;

// mkdtemp replaces the X's in place and makes a new folder for each process, so Fichero finds only
// files written in this run.
const std::string& Carpeta() {
  static std::string c = [] {
    std::string s = (std::filesystem::temp_directory_path() / "senderix-bench-wpt-XXXXXX").string();
    if (!::mkdtemp(s.data())) std::abort();
    return s;
  }();
  return c;
}

// Writes the list once per format; returns the file name.
std::string Fichero(const char* ext) {
  const std::string nombre = Carpeta() + "/lista." + ext;
  if (std::filesystem::exists(nombre)) return nombre;
  Carga_WGS84();
  TBalizas l(nullptr);
  // The fixed seed, started anew at each call, gives both formats the same waypoints.
  std::mt19937_64 r(7);
  std::uniform_real_distribution<double> lon(-5, 5), lat(38, 44);
  for (int i = 0; i < Num_Balizas; ++i) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza.Formatea("WP%06d", i);
    b->Descripcion = "a waypoint of the benchmark";
    // The third value cycles through 0 to 2999: waypoint 3001 gets 1.
    b->Coord = TPuntoCoord(lon(r), lat(r), float(i % 3000));
    l.Inserta_Baliza(b, -1, false);
  }
  DString error;
  if (!l.Gravate_Como(nombre.c_str(), error, nullptr)) std::abort();
  return nombre;
}

// The file is made before the loop, so writing it is not timed. The list is destroyed inside each
// round, so that is. Comparing the count turns a partial read into an error instead of a good
// time.
void Abre(benchmark::State& state, const char* ext) {
  const std::string nombre = Fichero(ext);
  for (auto _ : state) {
    TBalizas l(nullptr);
    DString error;
    if (!l.Abre(nombre.c_str(), error, nullptr) || l.Num_Balizas() != Num_Balizas) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(l.Num_Balizas());
  }
  state.counters["balizas"] = Num_Balizas;
}

void BM_Abre_WPT(benchmark::State& state) { Abre(state, "wpt"); }
void BM_Abre_GPX(benchmark::State& state) { Abre(state, "gpx"); }
// Three fixed rounds, instead of letting the library choose how many to run.
BENCHMARK(BM_Abre_WPT)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Abre_GPX)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
