// Loading a GPX track of a million points (parse, build, recalculation), as a
// track of its own and as an element of a multi-element file. The file is
// written once by the benchmark, in the style of a device's track log. The
// load is also measured in a child process for its peak memory, beside
// GPSBabel converting the same file gpx -> gpx (where installed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "Bench_datums.h"
#include "Bench_lectura.h"
#include "Bench_proceso.h"
#include "Kml.h"
#include "Registro_formatos.h"
#include "Vol_gps.h"
#include "Xml_qor.h"

namespace {

struct Fichero {
  std::string carpeta, gpx;
  Fichero() {
    Carga_WGS84();
    Registra_Formatos_GPS();
    carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-gpx-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    gpx = carpeta + "/grande.gpx";
    FILE* f = std::fopen(gpx.c_str(), "wb");
    if (!f) std::abort();
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"logger\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\n <trk>\n  <name>Long day</name>\n  <trkseg>\n",
               f);
    std::mt19937_64 r(12345);
    std::normal_distribution<double> paso(0, 5e-5);
    std::normal_distribution<double> sube(0, 1.0);
    double lon = 2.17, lat = 41.38, alt = 500;
    long t = 0;
    for (int i = 0; i < 1000000; ++i, ++t) {
      lon += paso(r);
      lat += paso(r);
      alt += sube(r);
      std::fprintf(f,
                   "   <trkpt lat=\"%.7f\" lon=\"%.7f\">\n    <ele>%.1f</ele>\n"
                   "    <time>2021-06-%02ldT%02ld:%02ld:%02ldZ</time>\n   </trkpt>\n",
                   lat, lon, alt, 1 + t / 86400, t / 3600 % 24, t / 60 % 60, t % 60);
    }
    std::fputs("  </trkseg>\n </trk>\n</gpx>\n", f);
    std::fclose(f);
    // The program folder of the child that reads in a process of its own.
    Escribe_WGS84(carpeta);
  }
  ~Fichero() { std::filesystem::remove_all(carpeta); }
};

Fichero& F() {
  static Fichero f;
  return f;
}

void BM_Carga_GPX_1M(benchmark::State& state) {
  for (auto _ : state) {
    TVolGPS v(nullptr);
    DString error;
    if (!v.Abre(F().gpx.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
    if (v.Num_Puntos() != 1000000) state.SkipWithError("points missing");
    benchmark::DoNotOptimize(v.Distancia_Total());
  }
}

void BM_Elementos_GPX_1M(benchmark::State& state) {
  for (auto _ : state) {
    VectorP<TElementoGPS> l(4, 4, true);
    TEstadoXML e;
    DString error;
    if (!Lee_Fichero_GPX_KML(e, F().gpx.c_str(), l, error, nullptr)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(l.Num_Elems());
  }
}

// For comparison: only making the block of a million default points, which
// every track reader of that size pays (fresh memory is slow to touch).
void BM_Bloque_Puntos_1M(benchmark::State& state) {
  for (auto _ : state) {
    TVolGPS v(nullptr);
    v.Puntos.Reserva(1000000, true);
    benchmark::DoNotOptimize(v.Puntos.Capacidad());
  }
  state.counters["point_bytes"] = double(sizeof(TPuntVol));
}

// What keeping a freed block for the next load would save: the same million
// points made in memory that is already mapped. The difference to the fresh
// block above is the whole gain, and only a load in the same process after a
// track of as many points was freed gets it.
void BM_Bloque_Puntos_1M_Reusado(benchmark::State& state) {
  const size_t n = 1000000;
  void* memoria = ::operator new[](n * sizeof(TPuntVol));
  std::memset(memoria, 1, n * sizeof(TPuntVol));
  auto* p = static_cast<TPuntVol*>(memoria);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) ::new (static_cast<void*>(p + i)) TPuntVol();
    benchmark::DoNotOptimize(p);
    for (size_t i = 0; i < n; ++i) p[i].~TPuntVol();
  }
  ::operator delete[](memoria);
}

// Ours in a child (time and peak) against gpsbabel -i gpx -o gpx, in pairs.
// Where the time of a load went (one core, idle machine, 0.86 s): the count
// of points read the whole text as tokens (150 ms), the block of points was
// cleared by the kernel page by page (90 ms), the headings of thermal
// detection (130 ms) and the distances of the recalculation were worked out
// one point after another. Now the count reads the file in pieces on every
// core, the block is mapped on every core, and the headings, distances,
// seconds and altitudes are worked out on every core before the passes that
// need them in order, and a point whose children are all plain elements is
// read in one pass over the buffer. Eight cores of a virtual machine: the
// median pair of five, 0.089-0.096 idle (ours 0.52 s, GPSBabel 5.34-5.41 s),
// 0.065-0.086 while the machine ran slower; one core (taskset): 0.75 s
// against 5.5 s (0.14). Peak 184-189 MiB against 204 MiB (0.91: the distance
// and heading tables of the recalculation). The block of points takes 25-30
// ms of a load in a process that has loaded before and 100-170 ms in a fresh
// one (the first touch of pages the host has not yet backed); each load here
// is a fresh child. Keeping a freed block would make it in 16 ms, but only for a load
// that follows a freed track as big in the same process (never here), and it
// would hold 160 MB while no track uses it, so blocks are given back.
void BM_Carga_GPX_1M_Frente_GPSBabel(benchmark::State& state) {
  const std::string salida = F().carpeta + "/gpsbabel.gpx";
  Compara_Con_Programa(
      state, "gpsbabel",
      [] {
        TVolGPS v(nullptr);
        DString error;
        if (!v.Abre(F().gpx.c_str(), error, nullptr) || v.Num_Puntos() != 1000000) return false;
        benchmark::DoNotOptimize(v.Distancia_Total());
        return true;
      },
      {"gpsbabel", "-i", "gpx", "-f", F().gpx, "-o", "gpx", "-F", salida});
}

std::string g_propio;

// The same load as a whole process of ours (start, libraries, datums, formats,
// the read with its recalculation), beside GPSBabel's whole process writing
// nowhere.
void BM_Proceso_GPX_1M_Frente_GPSBabel(benchmark::State& state) {
  Compara_Proceso_Con_Programa(state, "gpsbabel", Orden_Lee_Track(g_propio, F().carpeta, F().gpx, 1000000),
                               {"gpsbabel", "-i", "gpx", "-f", F().gpx, "-o", "gpx", "-F", "/dev/null"});
}

BENCHMARK(BM_Bloque_Puntos_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bloque_Puntos_1M_Reusado)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Carga_GPX_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Elementos_GPX_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Carga_GPX_1M_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_Proceso_GPX_1M_Frente_GPSBabel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  g_propio = Ejecutable_Propio(argv[0]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
