// The text import of 100,000 lines as a track (after the dialogs): the line
// splitting and the conversion into points measured apart, against awk
// splitting the same file as the yardstick. Aims: the import under 2 s, the
// splitting at 2,000,000 lines a second or more.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Importa_texto.h"
#include "Trocea_linea.h"
#include "Vol_gps.h"

namespace {

constexpr int kLineas = 100000;

const std::string& Texto() {
  // Built on the first call and kept. Row 1234, for example, is 2.012340;41.506170;312.3;94, the
  // pulse being 60 + 34. With the heading the text has 100,001 lines.
  static const std::string texto = [] {
    std::string t = "lon;lat;alt;pulse\n";
    char linea[96];
    for (int i = 0; i < kLineas; ++i) {
      std::snprintf(linea, sizeof linea, "%.6f;%.6f;%.1f;%d\n", 2.0 + i * 1e-5, 41.5 + i * 5e-6, 300 + i * 0.01,
                    60 + i % 100);
      t += linea;
    }
    return t;
  }();
  return texto;
}

void BM_Trocea_Linea(benchmark::State& state) {
  // Cut into lines before the loop, so that only the splitting into fields is timed.
  const std::vector<std::string> lineas = Lineas_Texto(Texto(), true);
  // One vector serves all the lines, so its storage can be used again.
  std::vector<std::string> campos;
  for (auto _ : state)
    for (const std::string& l : lineas) {
      Trocea_Linea(l, campos, ",;\t", " ");
      benchmark::DoNotOptimize(campos.data());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(lineas.size()));
}
BENCHMARK(BM_Trocea_Linea)->Unit(benchmark::kMillisecond);

void BM_Lineas_Texto(benchmark::State& state) {
  // The vector of lines is made and freed in each pass, and both count in the time.
  for (auto _ : state) benchmark::DoNotOptimize(Lineas_Texto(Texto(), true).size());
  state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_Lineas_Texto)->Unit(benchmark::kMillisecond);

void BM_Importa_Track(benchmark::State& state) {
  Carga_WGS84();
  const std::vector<std::string> lineas = Lineas_Texto(Texto(), true);
  TImportaTexto o;
  // Four entries, as many as the columns of Texto.
  o.Campos = {2502, 2503, -1, 56};
  o.Primarios = ";";
  o.Tramos_Lineas_Vacias = true;
  o.Datum = 0;
  for (auto _ : state) {
    // A new track for each pass, so that points do not pile up and the count below stays exact.
    TVolGPS t(nullptr);
    // The heading must give no point: 100,001 lines, 100,000 points. Any other count ends the
    // whole program, as the time of a partial import would mean nothing.
    if (Importa_Track_Texto(lineas, o, t).Puntos != kLineas) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_Importa_Track)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: awk reading and splitting the same file.
void BM_Awk_Peer(benchmark::State& state) {
  // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-txt-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  const std::string fichero = carpeta + "/pista.csv";
  if (FILE* f = std::fopen(fichero.c_str(), "wb")) {
    std::fwrite(Texto().data(), 1, Texto().size(), f);
    std::fclose(f);
  }
  // Adding up NF makes awk split each line instead of only reading it. The elapsed time includes
  // starting the shell and awk.
  const std::string orden = "awk -F';' '{s += NF} END {print s > \"/dev/null\"}' '" + fichero + "'";
  for (auto _ : state)
    if (std::system(orden.c_str()) != 0) state.SkipWithError("awk failed");
  state.SetItemsProcessed(state.iterations() * kLineas);
  std::filesystem::remove_all(carpeta);
}
BENCHMARK(BM_Awk_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
