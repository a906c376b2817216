// Drawing views of a huge RMAP file: a 20000 x 20000 24-bit image in
// 128 x 128 zlib tiles (the raster tests' own file builder), drawn as
// 1920 x 1080 views at full resolution and zoomed out four times, with the
// cell cache cold (a viewer just opened) and warm (the same view again), and
// a pan of 100 pixels, which reads only the tiles that came into view.
//
// How a caller draws a zone of a huge file into an image:
//   TVisorSenderixFormat v;  v.Abre("big.rmap", error, true);
//   TDibIG img;  TParamsSubTDib p;  p.bitmap = &img;
//   v.Lee_Zona(TRectIG(x0, y0, x1, y1), TRectIG(0, 0, 1920, 1080), &p);
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cache_celdas.h"
#include "Rmap.h"
#include "Rmap_prueba.h"

namespace {

constexpr int kLado = 20000, kVistaX = 1920, kVistaY = 1080;

// Smooth bands that zlib packs as a map's flat areas are packed.
void Bandas(int X, int Y, uint8_t* p) {
  p[0] = uint8_t(X / 16);
  p[1] = uint8_t(Y / 16);
  p[2] = uint8_t((X + Y) / 64);
}

// The file's name, removed at exit (a plain buffer: it outlives every
// static object).
char nombre_fichero[4096];

void Borra_Fichero() { std::remove(nombre_fichero); }

// The file, made once per run (every full tile of a level is the same tile).
const char* Fichero() {
  static const bool hecho = [] {
    const char* t = std::getenv("TMPDIR");
    std::snprintf(nombre_fichero, sizeof nombre_fichero, "%s/bench_rmap_%d.rmap", t ? t : "/tmp", int(::getpid()));
    test_rmap::TOpciones o;
    o.ancho = o.alto = kLado;
    o.pixel = Bandas;
    o.periodica = true;
    const std::string bytes = test_rmap::Construye(o);
    std::FILE* s = std::fopen(nombre_fichero, "wb");
    if (!s) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), s) == bytes.size();
    std::fclose(s);
    std::atexit(Borra_Fichero);
    return ok;
  }();
  return hecho ? nombre_fichero : "";
}

// The view at (x, y) of a zone `factor` times the view's size.
bool Dibuja(TVisorSenderixFormat& v, TDibIG& img, int x, int y, int factor) {
  TParamsSubTDib p;
  p.bitmap = &img;
  return v.Lee_Zona(TRectIG(x, y, x + kVistaX * factor, y + kVistaY * factor), TRectIG(0, 0, kVistaX, kVistaY), &p);
}

void BM_Rmap_Vista_Fria(benchmark::State& st) {
  const int factor = int(st.range(0));
  DString error;
  TDibIG img;
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto v = std::make_unique<TVisorSenderixFormat>();
    v->Abre(Fichero(), error, true);
    const int x = (i * 2311) % (kLado - kVistaX * factor), y = (i * 1777) % (kLado - kVistaY * factor);
    ++i;
    st.ResumeTiming();
    if (!Dibuja(*v, img, x, y, factor)) st.SkipWithError("zone not drawn");
    st.PauseTiming();
    v.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_Rmap_Vista_Fria)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Rmap_Vista_Caliente(benchmark::State& st) {
  const int factor = int(st.range(0));
  DString error;
  TVisorSenderixFormat v;
  v.Abre(Fichero(), error, true);
  TDibIG img;
  Dibuja(v, img, 5000, 7000, factor);
  for (auto _ : st)
    if (!Dibuja(v, img, 5000, 7000, factor)) st.SkipWithError("zone not drawn");
}
BENCHMARK(BM_Rmap_Vista_Caliente)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A pan by 100 pixels after a view: the tiles read are those of the column
// that came into view.
void BM_Rmap_Paneo_100(benchmark::State& st) {
  DString error;
  TDibIG img;
  int64_t leidas = 0;
  int i = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto v = std::make_unique<TVisorSenderixFormat>();
    v->Abre(Fichero(), error, true);
    const int x = 128 * ((i * 13) % 100) + 60, y = 128 * ((i * 7) % 100);
    ++i;
    Dibuja(*v, img, x, y, 1);
    const int antes = Cache_Celdas_RMAP().Num_Celdas();
    st.ResumeTiming();
    Dibuja(*v, img, x + 100, y, 1);
    st.PauseTiming();
    leidas += Cache_Celdas_RMAP().Num_Celdas() - antes;
    v.reset();
    st.ResumeTiming();
  }
  st.counters["teselas_leidas"] = benchmark::Counter(double(leidas), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Rmap_Paneo_100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
