// Loading track files of a million points (TRK, PLT, IGC), recalculation
// included, and an IGC file of 100,000 fixes. The files are written once by
// the benchmark itself, from a generated track. The million-fix IGC load is
// also measured in a child process for its peak memory, beside GPSBabel
// reading the same file (where installed); a flight's IGC and one of ten
// fixes are read by a whole process of their own (Bench_lectura.h), its start
// included, as GPSBabel's is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Bench_datums.h"
#include "Bench_lectura.h"
#include "Bench_proceso.h"
#include "Bench_track.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"

namespace {

struct Ficheros {
  std::string carpeta;
  std::string trk, plt, igc, igc_corto, igc_60k, igc_10;
  Ficheros() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-tracks-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    DString error;
    auto v = Crea_Track_Bench(1000000);
    trk = carpeta + "/grande.TRK";
    plt = carpeta + "/grande.PLT";
    igc = carpeta + "/grande.IGC";
    if (!v->Gravate_Como(trk.c_str(), error, nullptr) || !v->Gravate_Como(plt.c_str(), error, nullptr) ||
        !v->Gravate_Como(igc.c_str(), error, nullptr))
      std::abort();
    auto c = Crea_Track_Bench(100000);
    igc_corto = carpeta + "/corto.IGC";
    if (!c->Gravate_Como(igc_corto.c_str(), error, nullptr)) std::abort();
    // The size of a long flight: ten hours at a fix every 0.6 s.
    auto m = Crea_Track_Bench(60000);
    igc_60k = carpeta + "/vuelo.IGC";
    if (!m->Gravate_Como(igc_60k.c_str(), error, nullptr)) std::abort();
    // A few fixes: all that is left is the process's start.
    auto d = Crea_Track_Bench(10);
    igc_10 = carpeta + "/diez.IGC";
    if (!d->Gravate_Como(igc_10.c_str(), error, nullptr)) std::abort();
    // The program folder of the children that read in a process of their own.
    Escribe_WGS84(carpeta);
  }
  ~Ficheros() { std::filesystem::remove_all(carpeta); }
};

Ficheros& F() {
  static Ficheros f;
  return f;
}

void Carga(benchmark::State& state, const std::string& nombre) {
  for (auto _ : state) {
    TVolGPS v(nullptr);
    DString error;
    if (!v.Abre(nombre.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(v.Distancia_Total());
  }
}

void BM_Carga_TRK_1M(benchmark::State& state) { Carga(state, F().trk); }
void BM_Carga_PLT_1M(benchmark::State& state) { Carga(state, F().plt); }
void BM_Carga_IGC_1M(benchmark::State& state) { Carga(state, F().igc); }
void BM_Carga_IGC_100k(benchmark::State& state) { Carga(state, F().igc_corto); }

// GPSBabel with no output only reads the file: the anchor of a read. With
// 160-byte points, one core of a busy machine: 1.24 s against 10.4 s (ratio
// 0.12), peak 205 MiB against 394 MiB (0.52). With the recalculation on every
// core, eight cores of a virtual machine, pairs: 0.54-0.59 s against
// 1.94-3.06 s (0.19-0.30; GPSBabel is three to five times faster there than on
// the busy machine), peak 214 MiB against 394 MiB (0.54).
// Our read of an IGC file of n fixes beside GPSBabel's.
void Carga_IGC_Frente_GPSBabel(benchmark::State& state, const std::string& ruta, int32_t n) {
  Compara_Con_Programa(
      state, "gpsbabel",
      [&] {
        TVolGPS v(nullptr);
        DString error;
        if (!v.Abre(ruta.c_str(), error, nullptr) || v.Num_Puntos() != n) return false;
        benchmark::DoNotOptimize(v.Distancia_Total());
        return true;
      },
      {"gpsbabel", "-i", "igc", "-f", ruta});
}

void BM_Carga_IGC_1M_Frente_GPSBabel(benchmark::State& state) {
  Carga_IGC_Frente_GPSBabel(state, F().igc, 1000000);
}

// A flight's worth of fixes, where what a read costs beside its points (the
// buffer, the recalculation) weighs more.
void BM_Carga_IGC_60k_Frente_GPSBabel(benchmark::State& state) {
  Carga_IGC_Frente_GPSBabel(state, F().igc_60k, 60000);
}

std::string g_propio;

// The same flight read by a whole process of ours (start, libraries, datums,
// formats, the read with its recalculation) beside GPSBabel's process.
void BM_Proceso_IGC_60k_Frente_GPSBabel(benchmark::State& state) {
  Compara_Proceso_Con_Programa(state, "gpsbabel", Orden_Lee_Track(g_propio, F().carpeta, F().igc_60k, 60000),
                               {"gpsbabel", "-i", "igc", "-f", F().igc_60k});
}

// Ten fixes: what a process that reads a GPS file pays before it reads a
// byte (the shared libraries it loads and relocates, the pages they touch).
void BM_Arranque_IGC_10_Frente_GPSBabel(benchmark::State& state) {
  Compara_Proceso_Con_Programa(state, "gpsbabel", Orden_Lee_Track(g_propio, F().carpeta, F().igc_10, 10),
                               {"gpsbabel", "-i", "igc", "-f", F().igc_10});
}

BENCHMARK(BM_Carga_TRK_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Carga_PLT_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Carga_IGC_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Carga_IGC_100k)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Carga_IGC_1M_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Carga_IGC_60k_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Proceso_IGC_60k_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Arranque_IGC_10_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  g_propio = Ejecutable_Propio(argv[0]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
