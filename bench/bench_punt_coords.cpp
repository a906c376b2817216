// Coordinate records on the roads that files and views take by the hundred
// thousand: track lines written and read in both line modes, and a bounding
// box grown point by point with and without a margin.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Datums.h"
#include "Plat_folders.h"
#include "Punt_coords.h"
#include "Rect_coord.h"

namespace {

constexpr int Num_Puntos = 100000;

// The reference datum alone, written to a scratch program folder and read.
void Carga_WGS84() {
  if (Lista_Datums.Num_Datums() > 0) return;
  std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-XXXXXX").string();
  if (!::mkdtemp(carpeta.data())) std::abort();
  std::string b;
  auto i32 = [&](int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto f64 = [&](double v) { b.append(reinterpret_cast<const char*>(&v), 8); };
  auto txt = [&](const char* s) {
    uint16_t n = static_cast<uint16_t>(std::char_traits<char>::length(s));
    b.append(reinterpret_cast<const char*>(&n), 2);
    b.append(s, n + 1);
  };
  i32(2);
  i32(1);
  txt("WGS 84");
  i32(-1);
  for (double v : {298.257223563, 6378137.0, 0.0, 0.0, 0.0}) f64(v);
  txt("");
  txt("");
  std::FILE* f = std::fopen((carpeta + "/datumsb.dat").c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  plat::Set_Program_Folder(carpeta);
  DString error;
  if (!Lista_Datums.Lee_Ficheros(error)) std::abort();
  std::filesystem::remove_all(carpeta);
}

// A wandering track around Barcelona.
const std::vector<TPuntoCoord>& Track() {
  static std::vector<TPuntoCoord> p = [] {
    std::mt19937_64 r(12345);
    std::normal_distribution<double> paso(0, 1e-4);
    std::vector<TPuntoCoord> v;
    v.reserve(Num_Puntos);
    TPuntoCoord c(2.17, 41.38, 10);
    for (int i = 0; i < Num_Puntos; ++i) {
      c.Longitud += paso(r);
      c.Latitud += paso(r);
      v.push_back(c);
    }
    return v;
  }();
  return p;
}

void BM_Lineas(benchmark::State& state) {
  Carga_WGS84();
  int modo = static_cast<int>(state.range(0));
  const auto& p = Track();
  std::vector<DString> lineas(p.size());
  for (auto _ : state) {
    for (size_t i = 0; i < p.size(); ++i) {
      lineas[i].Vacia();
      p[i].Escribe_Linea(lineas[i], " ", modo);
    }
    TPuntoCoord c;
    for (const DString& l : lineas) {
      c.Lee_Linea(l.Texto(), " ", modo);
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Lineas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Caja(benchmark::State& state) {
  Carga_WGS84();
  double margen = static_cast<double>(state.range(0));
  const auto& p = Track();
  for (auto _ : state) {
    TRectCoord r;
    for (const TPuntoCoord& c : p) r.Anyade_Punto(c, margen, true);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Caja)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
