// Writing RMAP files and reading JPEG 2000 zones.
//
// Writing: a 10000 x 10000 24-bit image like a scanned map (flat colour
// areas crossed by lines) written whole in 128 x 128 zlib tiles with every
// level; the bytes counted are the image's raw pixels. With gdal-bin
// installed, the same image through gdal_translate (tiled, deflate) and
// gdaladdo is timed beside it as a yardstick.
//
// Reading: a 4096 x 4096 area of an 8192 x 8192 grey JPEG 2000 file written
// here (tiles of the full width and 256 rows, six resolutions) read into a
// 1024 x 1024 bitmap, beside OpenJPEG's own opj_decompress -r 2 -d on the
// same area when it is installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Compresor_ecw.h"
#include "Rmap.h"
#include "Visor_ecw.h"

namespace {

constexpr int kLado_Mapa = 10000, kLado_Jp2 = 8192;

std::string Temporal(const char* nombre) { return "/tmp/bench_rmap_graba_" + std::to_string(getpid()) + "_" + nombre; }

// Flat areas of a few colours, a grid of dark lines every 97 pixels and a
// diagonal road.
const TDibIG& Mapa() {
  static TDibIG* img = [] {
    auto* d = new TDibIG;
    d->Crea(kLado_Mapa, -kLado_Mapa, 24);
    const int64_t bf = d->Bytes_Fila();
    for (int y = 0; y < kLado_Mapa; ++y) {
      uint8_t* f = d->Bits() + int64_t(y) * bf;
      for (int x = 0; x < kLado_Mapa; ++x) {
        uint8_t b = 230, g = 240, r = 225;
        if (((x / 700) + (y / 900)) % 3 == 0) b = 180, g = 220, r = 180;
        if (x % 97 == 0 || y % 97 == 0) b = g = r = 60;
        if (std::abs(x - y) < 3) b = 0, g = 120, r = 250;
        f[3 * x] = b;
        f[3 * x + 1] = g;
        f[3 * x + 2] = r;
      }
    }
    return d;
  }();
  return *img;
}

void BM_Graba_RMAP_Mapa(benchmark::State& st) {
  const TDibIG& img = Mapa();
  const std::string f = Temporal("mapa.rmap");
  for (auto _ : st) {
    TVisorSenderixFormat v;
    DString error;
    v.Version = 5;
    bool ok = v.Crea_Archivo(f.c_str(), kLado_Mapa, -kLado_Mapa, 24, 0, nullptr, error, 2) &&
              v.Graba_Capa0(const_cast<TDibIG&>(img), error, nullptr) && v.Construye_Niveles(nullptr, error) &&
              v.Termina_Archivo(false, error);
    if (!ok) st.SkipWithError(error.Texto());
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kLado_Mapa) * kLado_Mapa * 3);
  std::remove(f.c_str());
  std::remove((f + ".BAK").c_str());
}
BENCHMARK(BM_Graba_RMAP_Mapa)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// GDAL's tiled deflate GeoTIFF with its overviews, on the same pixels.
void BM_Gdal_Tiff_Deflate_Mapa(benchmark::State& st) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") != 0) {
    st.SkipWithError("gdal-bin not installed");
    return;
  }
  const TDibIG& img = Mapa();
  const std::string ppm = Temporal("mapa.ppm"), tif = Temporal("mapa.tif");
  {
    std::FILE* p = std::fopen(ppm.c_str(), "wb");
    std::fprintf(p, "P6\n%d %d\n255\n", kLado_Mapa, kLado_Mapa);
    std::vector<uint8_t> fila(size_t(kLado_Mapa) * 3);
    for (int y = 0; y < kLado_Mapa; ++y) {
      const uint8_t* f = img.Bits() + int64_t(y) * img.Bytes_Fila();
      for (int x = 0; x < kLado_Mapa; ++x) {
        fila[size_t(3 * x)] = f[3 * x + 2];
        fila[size_t(3 * x + 1)] = f[3 * x + 1];
        fila[size_t(3 * x + 2)] = f[3 * x];
      }
      std::fwrite(fila.data(), 1, fila.size(), p);
    }
    std::fclose(p);
  }
  const std::string cmd = "gdal_translate -q -co TILED=YES -co COMPRESS=DEFLATE " + ppm + " " + tif +
                          " && gdaladdo -q -r average " + tif + " 2 4 8 16 32 64 >/dev/null 2>&1";
  for (auto _ : st) {
    std::remove(tif.c_str());
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("gdal failed");
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kLado_Mapa) * kLado_Mapa * 3);
  std::remove(ppm.c_str());
  std::remove(tif.c_str());
}
BENCHMARK(BM_Gdal_Tiff_Deflate_Mapa)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The JPEG 2000 file, written once per run.
const std::string& Jp2() {
  static const std::string f = [] {
    const std::string n = Temporal("grande.jp2");
    TDibIG img;
    img.Crea(kLado_Jp2, -kLado_Jp2, 8, 256, nullptr);
    img.Paleta_Grises();
    for (int y = 0; y < kLado_Jp2; ++y)
      for (int x = 0; x < kLado_Jp2; ++x)
        img.Bits()[int64_t(y) * img.Bytes_Fila() + x] = uint8_t((x / 8 + y / 16) ^ (x % 97 == 0 ? 255 : 0));
    DString error;
    if (!Graba_ECW(img, n.c_str(), error, nullptr, nullptr, 20.0)) std::fprintf(stderr, "%s\n", error.Texto());
    std::atexit([] { std::remove(Temporal("grande.jp2").c_str()); });
    return n;
  }();
  return f;
}

void BM_Lee_JP2_Zona_4096_a_1024(benchmark::State& st) {
  const std::string& f = Jp2();
  TVisorECW v;
  DString error;
  if (!v.Abre(f.c_str(), error, true)) {
    st.SkipWithError(error.Texto());
    return;
  }
  for (auto _ : st) {
    TDibIG d;
    TParamsSubTDib p;
    p.bitmap = &d;
    p.multithread = 0;
    if (!v.Lee_Zona(TRectIG(2048, 2048, 2048 + 4095, 2048 + 4095), TRectIG(0, 0, 1024, 1024), &p))
      st.SkipWithError("read failed");
  }
}
BENCHMARK(BM_Lee_JP2_Zona_4096_a_1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Opj_Decompress_Zona_4096_r2(benchmark::State& st) {
  if (std::system("command -v opj_decompress >/dev/null 2>&1") != 0) {
    st.SkipWithError("opj_decompress not installed");
    return;
  }
  const std::string& f = Jp2();
  const std::string salida = Temporal("zona.pgm");
  const std::string cmd = "opj_decompress -i " + f + " -o " + salida + " -r 2 -d 2048,2048,6144,6144 >/dev/null 2>&1";
  for (auto _ : st)
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("opj_decompress failed");
  std::remove(salida.c_str());
}
BENCHMARK(BM_Opj_Decompress_Zona_4096_r2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
