// Reading and writing XML trees: a 50 MB GPX track must parse well under a second
// (the aim is 200 MB/s or more on one core). Each iteration reads the tree and
// deletes it again.
//
// Where the time went: some 16 heap blocks per track point (nodes, child lists,
// names, values), and glibc's slow path when millions of small blocks are freed
// and asked for again took over half of it. Nodes, child lists and the texts the
// reader stores now come from per-thread slabs (Bloques_breves.h), texts without
// spare room. Measured on one core (taskset), same machine and session, while
// other builds kept every core busy (so the wall clock swings): before, 491-648 ms
// of CPU per iteration (77-102 MB/s; wall clock 32-43 MB/s); after, 235-241 ms
// (207-213 MB/s; wall clock 102-205 MB/s, 205 MB/s in the quietest run).
//
// On another virtual machine, idle, the same reader gave 49-68 MB/s: the first
// touch of each fresh 4 KiB page traps to the hypervisor, and the tree's 185 MB
// are fresh on every iteration once the emptied slabs go back to the system.
// Slabs now come from 2 MiB regions mapped as huge pages, and an emptied region
// stays mapped for the next tree with its pages left for the system to reclaim
// (MADV_FREE): 255-278 MB/s of wall clock, CPU the same. A first tree in a
// fresh process still pays for clearing its pages there (62-97 MB/s measured
// with the regions given back at once).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench_proceso.h"
#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Xml_qor.h"

namespace {

// A GPX document of about `bytes` bytes: one track of points with elevation and time,
// written as GPS receivers and other programs write them.
std::string Gpx_Sintetico(size_t bytes) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "  <trk>\n    <name>Benchmark &amp; track</name>\n    <trkseg>\n";
  char linea[256];
  for (int i = 0; s.size() < bytes; ++i) {
    std::snprintf(linea, sizeof linea,
                  "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                  "        <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                  46.0 + i * 1e-6, 7.0 + i * 2e-6, 1000.0 + (i % 500), 1 + (i / 86400) % 28,
                  (i / 3600) % 24, (i / 60) % 60, i % 60);
    s += linea;
  }
  s += "    </trkseg>\n  </trk>\n</gpx>\n";
  return s;
}

const std::string& Documento() {
  static const std::string doc = Gpx_Sintetico(50u << 20);
  return doc;
}

void BM_Xml_Lee_Gpx50MB(benchmark::State& state) {
  const std::string& doc = Documento();
  for (auto _ : state) {
    TItemXML raiz;
    DString error;
    TEstadoXML e;
    if (!e.Lee_Texto(doc, raiz, error)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(raiz.Num_Hijos());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_Xml_Lee_Gpx50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);

void BM_Xml_Escribe_Gpx50MB(benchmark::State& state) {
  TItemXML raiz;
  DString error;
  TEstadoXML e;
  e.Lee_Texto(Documento(), raiz, error);
  int64_t bytes = 0;
  for (auto _ : state) {
    std::string out = TEstadoXML::Texto_Documento(raiz);
    bytes += int64_t(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Xml_Escribe_Gpx50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 waypoint elements one after another, as a stream stored inside
// another file holds them, read element by element.
std::string Elementos_Sucesivos(int n) {
  std::string s;
  char linea[256];
  for (int i = 0; i < n; ++i) {
    std::snprintf(linea, sizeof linea,
                  "<wpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><name>P%06d</name></wpt>\r\n",
                  46.0 + i * 1e-5, 7.0 + i * 1e-5, 1000 + i % 700, i);
    s += linea;
  }
  return s;
}

constexpr int kElementos_Stream = 100000;

int Lee_Elementos(TFicheroQOR& f) {
  TEstadoXML e;
  DString error;
  int n = 0;
  for (;;) {
    TItemXML x;
    if (!e.Lee_Item(f, x, error)) break;
    ++n;
  }
  return n;
}

void BM_Xml_Lee_Item_Memoria_100000(benchmark::State& state) {
  std::string texto = Elementos_Sucesivos(kElementos_Stream);
  for (auto _ : state) {
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    if (Lee_Elementos(f) != kElementos_Stream) state.SkipWithError("elements lost");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementos_Stream);
}
BENCHMARK(BM_Xml_Lee_Item_Memoria_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file of this process in $TMPDIR (or /tmp).
std::string Fichero_Temporal(const char* base, const char* extension) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + base + "_" + std::to_string(::getpid()) + extension;
}

bool Escribe_Fichero(const std::string& nombre, const std::string& texto) {
  std::FILE* out = std::fopen(nombre.c_str(), "wb");
  if (out == nullptr) return false;
  const bool bien = std::fwrite(texto.data(), 1, texto.size(), out) == texto.size();
  return std::fclose(out) == 0 && bien;
}

void BM_Xml_Lee_Item_Fichero_100000(benchmark::State& state) {
  const std::string nombre = Fichero_Temporal("bench_xml_items", ".xml");
  if (!Escribe_Fichero(nombre, Elementos_Sucesivos(kElementos_Stream))) {
    state.SkipWithError("cannot write the file");
    return;
  }
  for (auto _ : state) {
    TFicheroQOR f;
    if (!f.Abre(nombre.c_str(), MODO_LEER | MODO_TEXTO) || Lee_Elementos(f) != kElementos_Stream)
      state.SkipWithError("elements lost");
  }
  std::remove(nombre.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementos_Stream);
}
BENCHMARK(BM_Xml_Lee_Item_Fichero_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole path from disk in a fresh process, as a user's open of a big GPX
// meets it: open, read, parse and free a 101 MB file, the process started
// anew each time (this executable run with --lee-xml), beside xmllint
// --noout on the same file in alternating pairs. MB/s of both by wall clock
// and the median pair's ratio (ours over xmllint's time).
std::string g_propio;

void BM_Xml_Fichero_101MB_Proceso_Nuevo(benchmark::State& state) {
  const std::string nombre = Fichero_Temporal("bench_xml_101mb", ".gpx");
  size_t bytes = 0;
  {
    const std::string texto = Gpx_Sintetico(101u << 20);
    bytes = texto.size();
    if (!Escribe_Fichero(nombre, texto)) {
      state.SkipWithError("cannot write the file");
      return;
    }
  }
  const bool con_xmllint = Hay_Programa("xmllint");
  std::vector<double> nuestros, suyos, razones;
  for (auto _ : state) {
    const TMedidaProceso m = Mide_Programa({g_propio, "--lee-xml", nombre});
    if (!m.Ok) {
      state.SkipWithError("the read failed");
      break;
    }
    state.SetIterationTime(m.Segundos);
    nuestros.push_back(m.Segundos);
    if (!con_xmllint) continue;
    const TMedidaProceso o = Mide_Programa({"xmllint", "--noout", "--huge", nombre});
    if (!o.Ok) continue;
    suyos.push_back(o.Segundos);
    razones.push_back(m.Segundos / o.Segundos);
  }
  std::remove(nombre.c_str());
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double mb = double(bytes) / 1e6;
  if (!nuestros.empty()) state.counters["MB_per_s"] = mb / mediana(nuestros);
  if (!suyos.empty()) {
    state.counters["xmllint_MB_per_s"] = mb / mediana(suyos);
    state.counters["ratio"] = mediana(razones);
  }
}
BENCHMARK(BM_Xml_Fichero_101MB_Proceso_Nuevo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // The child of the fresh-process benchmark: one read of the file, then out.
  if (argc == 3 && std::string(argv[1]) == "--lee-xml") {
    TItemXML raiz;
    DString error;
    TEstadoXML e;
    return e.Lee_Fichero(argv[2], raiz, error, nullptr) ? 0 : 1;
  }
  g_propio = Ejecutable_Propio(argv[0]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
