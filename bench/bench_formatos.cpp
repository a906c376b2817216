// Image formats: GIF decoding, JPEG and PNG rows, and the elevation filter
// on a 1024 x 1024 tile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Color_variable.h"
#include "Dib_ig.h"
#include "Filtros_dib.h"
#include "Gif_ig.h"
#include "Jpeg_png_ig.h"

namespace {

std::string Temporal(const char* ext) {
  const char* t = std::getenv("TMPDIR");
  return std::string(t ? t : "/tmp") + "/bench_formatos_" + std::to_string(::getpid()) + ext;
}

// A 2000 x 2000 8-bit picture of bands with some noise, as maps have.
void Imagen_8(TDibIG& d) {
  d.Crea(2000, 2000, 8);
  // The casts wrap modulo 256, which spreads the colours: index 100 gives red 100, green 44 (300 -
  // 256) and blue 188 (700 - 512).
  for (int i = 0; i < 256; ++i) d.Pon_Color_Paleta(i, TColorIG::TColorIG_RGB(uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)));
  // A fixed seed gives the same noise, and so the same picture, on every run.
  uint32_t s = 1;
  for (int y = 0; y < 2000; ++y)
    for (int x = 0; x < 2000; ++x) {
      s = s * 1103515245u + 12345u;
      // Bands 9 pixels wide and 13 high, raised by one where bits 16 and 17 of `s` are both zero:
      // x = 90, y = 26 gives 10 + 2 = 12, or 13 with noise. Rows are stepped by `Bytes_Fila`, not
      // by the width.
      d.Bits()[int64_t(y) * d.Bytes_Fila() + x] = uint8_t((x / 9 + y / 13) + ((s >> 16) % 4 == 0 ? 1 : 0));
    }
}

void BM_Lee_GIF(benchmark::State& st) {
  TDibIG d;
  Imagen_8(d);
  std::string f = Temporal(".gif");
  Graba_GIF(f.c_str(), d);
  for (auto _ : st) {
    TDibIG r;
    DString error;
    benchmark::DoNotOptimize(Lee_GIF(f.c_str(), r, error));
  }
  // Counts decoded pixels, one byte each, not the size of the compressed file.
  st.SetBytesProcessed(st.iterations() * 2000 * 2000);
  std::remove(f.c_str());
}
BENCHMARK(BM_Lee_GIF)->Unit(benchmark::kMillisecond);

void BM_Graba_GIF(benchmark::State& st) {
  TDibIG d;
  Imagen_8(d);
  std::string f = Temporal(".gif");
  for (auto _ : st) benchmark::DoNotOptimize(Graba_GIF(f.c_str(), d));
  st.SetBytesProcessed(st.iterations() * 2000 * 2000);
  std::remove(f.c_str());
}
BENCHMARK(BM_Graba_GIF)->Unit(benchmark::kMillisecond);

void BM_Lee_JPEG_y_PNG(benchmark::State& st) {
  TDibIG d;
  Imagen_8(d);
  // Both files are saved from 24-bit rows, hence the factor 3 in the byte count below.
  d.Convierte_Bits_Pixel(24);
  std::string j = Temporal(".jpg"), p = Temporal(".png");
  DString error;
  Graba_JPEG(j.c_str(), d, error);
  Graba_PNG(p.c_str(), d, error);
  for (auto _ : st) {
    TDibIG r;
    // Argument 0 times the JPEG reader and 1 the PNG reader.
    benchmark::DoNotOptimize(st.range(0) == 0 ? Lee_JPEG(j.c_str(), r, error) : Lee_PNG(p.c_str(), r, error));
  }
  st.SetBytesProcessed(st.iterations() * 2000 * 2000 * 3);
  std::remove(j.c_str());
  std::remove(p.c_str());
}
BENCHMARK(BM_Lee_JPEG_y_PNG)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Filtro_Dem_1024(benchmark::State& st) {
  Colores_Hipsometricos.Set_Rango(0, 4000);
  TDibIG t;
  t.Crea(1024, 1024, 16);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      // A ramp from 500 to 1999 that drops back at each wrap, within the 0 to 4000 colour range: x
      // = 400, y = 200 gives 500 + 1600 % 1500 = 600.
      int16_t h = int16_t(500 + (x * 3 + y * 2) % 1500);
      std::memcpy(t.Bits() + int64_t(y) * t.Bytes_Fila() + 2 * x, &h, 2);
    }
  TFiltroDibDem f(true, 500, -32768);
  TAjustesFiltroDem aj;
  aj.sombreado = true;
  for (auto _ : st) {
    // A new destination each pass, so any allocation the filter makes for it is timed as well.
    TDibIG d;
    benchmark::DoNotOptimize(f.Aplica_Con(aj, t, d, nullptr));
  }
}
BENCHMARK(BM_Filtro_Dem_1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
