// The program's side of calls into a map plug-in (the test plug-in
// VetraPlugIn_Raster, which does next to nothing itself):
// - one 256 x 256 zone of a plug-in raster through its viewer: the records,
//   the create-image callback, the image and the viewer's lock (aim: under
//   0.1 ms);
// - zones read by two threads at once from one raster whose plug-in does not
//   allow concurrent reads: they take turns (500 each, no deadlock);
// - a drawing of 100,000 vertices (100 polylines) exported polyline by
//   polyline through the plug-in (aim: under 0.2 s).
//
// How a caller reads a zone of a plug-in raster:
//   TVisorPlugInRasters v;  v.Abre("picture.trs", error, true);
//   TDibIG img;  TParamsSubTDib p;  p.bitmap = &img;
//   v.Lee_Zona(TRectIG(x0, y0, x1, y1), TRectIG(0, 0, w, h), &p);
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Dibujo_vectorial.h"
#include "Mapas_dll.h"
#include "Visor_plugin_rasters.h"

namespace {

// A folder of the run's own, removed at exit (plain buffers: they outlive
// every static object).
char carpeta[4096];
char raster[4200];
char dibujo[4200];

void Borra() {
  std::remove(raster);
  std::remove(dibujo);
  ::rmdir(carpeta);
}

// The plug-in loaded and the raster file written, once per run.
bool Prepara() {
  static const bool hecho = [] {
    const char* t = std::getenv("TMPDIR");
    std::snprintf(carpeta, sizeof carpeta, "%s/bench_plugins_%d", t ? t : "/tmp", int(::getpid()));
    if (::mkdir(carpeta, 0700) != 0) return false;
    std::snprintf(raster, sizeof raster, "%s/picture.trs", carpeta);
    std::snprintf(dibujo, sizeof dibujo, "%s/count.tvec", carpeta);
    std::atexit(Borra);
    std::FILE* f = std::fopen(raster, "wb");
    if (!f) return false;
    std::fputs("3000 2000 24 0\ncreate\nconcurrent=0\n", f);
    std::fclose(f);
    DString error;
    return Lista_Mapas_PlugIn().Carga_PlugIn(BENCH_PLUGIN_RASTER, error) >= 0;
  }();
  return hecho;
}

TVisorPlugInRasters& Visor() {
  static TVisorPlugInRasters* v = [] {
    auto* n = new TVisorPlugInRasters;
    DString error;
    if (!Prepara() || !n->Abre(raster, error, true)) std::fprintf(stderr, "bench_plugins: %s\n", error.Texto());
    return n;
  }();
  return *v;
}

void BM_Zona_256(benchmark::State& state) {
  TVisorPlugInRasters& v = Visor();
  TDibIG imagen;
  int x = 0;
  for (auto _ : state) {
    TParamsSubTDib p;
    p.bitmap = &imagen;
    x = (x + 256) % 2560;
    if (!v.Lee_Zona(TRectIG(x, 512, x + 256, 768), TRectIG(0, 0, 256, 256), &p)) state.SkipWithError("zone");
    benchmark::DoNotOptimize(imagen.Bits());
  }
}
BENCHMARK(BM_Zona_256)->Unit(benchmark::kMicrosecond);

// 1,000 zone reads in all, half on each thread, taking turns.
void BM_Zonas_Dos_Hilos(benchmark::State& state) {
  TVisorPlugInRasters& v = Visor();
  TDibIG imagen;
  for (auto _ : state) {
    TParamsSubTDib p;
    p.bitmap = &imagen;
    if (!v.Lee_Zona(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 256, 256), &p)) state.SkipWithError("zone");
  }
}
BENCHMARK(BM_Zonas_Dos_Hilos)->Threads(2)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_Exporta_Dibujo_100000(benchmark::State& state) {
  if (!Prepara()) {
    state.SkipWithError("plug-in");
    return;
  }
  TDibujoVectorial d;
  auto* capa = new TCapa9;
  capa->Id = 1;
  capa->Nombre = "Contours";
  d.Capas.Inserta(capa, -1);
  for (int i = 0; i < 100; ++i) {
    auto* p = new TPolilinea9;
    p->Capa = 1;
    p->Valor = 0.5;
    for (int j = 0; j < 1000; ++j) p->Anyade_Punto(vector3D(j, i, 100.0 + j % 7));
    d.Polilineas.Inserta(p, -1);
  }
  for (auto _ : state) {
    DString error;
    if (!Lista_Mapas_PlugIn().Guarda_Vectorial_Import(dibujo, d, error, nullptr)) state.SkipWithError(error.Texto());
  }
}
BENCHMARK(BM_Exporta_Dibujo_100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
