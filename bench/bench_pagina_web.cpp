// The web flight-animation page: 10 tracks of 50,000 points each (one per
// second, a little over 13.8 hours) sampled into 3000 frames and the page
// written to a file (aim: under 0.5 s; the sampling walks each track's
// points once, no search per sample). The eleven fixed images are not there:
// the copy fails after the page is complete, which is not timed apart.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Pagina_animacion.h"

namespace {

void Llena(TPaginaAnimacion& pagina) {
  for (int v = 0; v < 10; ++v) {
    auto* vol = new TVolAnimacioWeb;
    vol->Nombre.Asigna_Texto(("Pilot " + std::to_string(v)).c_str());
    TTemps t = TTemps::TTemps_Fecha(2026, 7, 1, 8, 0, 0);
    t.Suma(TDifTemps(v * 60.0));
    for (int k = 0; k < 50000; ++k) {
      auto* p = new TPuntAnimacioWeb(t);
      p->X = (k * 7 + v * 13) % 1200;
      p->Y = (k * 3 + v * 29) % 900;
      vol->Anyade_Punto(p);
      t.Suma(TDifTemps(1.0));
    }
    pagina.Anyade_Vol(vol);
  }
}

void BM_PaginaAnimacion_10x50000(benchmark::State& state) {
  const std::filesystem::path carpeta = std::filesystem::temp_directory_path() / "bench_pagina_web";
  std::filesystem::create_directories(carpeta);
  const std::string fichero = (carpeta / "page.html").string();
  TPaginaAnimacion pagina;
  Llena(pagina);
  size_t bytes = 0;
  for (auto _ : state) {
    DString error;
    pagina.Genera(fichero.c_str(), error);
    bytes = std::filesystem::file_size(fichero);
  }
  state.counters["samples"] = pagina.Muestras_Por_Vol;
  state.counters["page_KB"] = double(bytes) / 1024.0;
  std::filesystem::remove_all(carpeta);
}
BENCHMARK(BM_PaginaAnimacion_10x50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
