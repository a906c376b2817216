// UTM conversions: a million geographic points to UTM and back, in the zone of
// each point (the common case of tracks and map grids).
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
#include "Elipsoide.h"
#include "Plat_folders.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

namespace {

constexpr int Num_Puntos = 1000000;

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

const std::vector<TPuntoGrados>& Puntos() {
  static std::vector<TPuntoGrados> p = [] {
    std::mt19937_64 r(12345);
    std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 84);
    std::vector<TPuntoGrados> v;
    v.reserve(Num_Puntos);
    for (int i = 0; i < Num_Puntos; ++i) v.emplace_back(lon(r), lat(r));
    return v;
  }();
  return p;
}

void BM_Grados_a_UTM(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  TPuntoUTM u;
  DString e;
  for (auto _ : state) {
    for (const TPuntoGrados& g : p) {
      Grados_a_UTM(g, u, 0, 0, e);
      benchmark::DoNotOptimize(u);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_Grados_a_UTM)->Unit(benchmark::kMillisecond);

void BM_TM_a_Grados(benchmark::State& state) {
  Carga_WGS84();
  const auto& p = Puntos();
  std::vector<TPuntoUTM> u(p.size());
  DString e;
  for (size_t i = 0; i < p.size(); ++i) Grados_a_UTM(p[i], u[i], 0, 0, e);
  TPuntoGrados g;
  for (auto _ : state) {
    for (const TPuntoUTM& v : u) {
      TM_a_Grados(v, g, 0, 0, e);
      benchmark::DoNotOptimize(g);
    }
  }
  state.SetItemsProcessed(state.iterations() * Num_Puntos);
}
BENCHMARK(BM_TM_a_Grados)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
