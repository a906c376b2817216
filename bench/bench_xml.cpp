// Reading and writing XML trees: a 50 MB GPX track must parse well under a second
// (the aim is 200 MB/s or more on one core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

}  // namespace
BENCHMARK_MAIN();
