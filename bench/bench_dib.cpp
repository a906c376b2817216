// The bitmap class on large images: BMP reading and writing from the page
// cache, scaled copies, rotation and depth conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Bmp_ig.h"
#include "Dib_ig.h"
#include "Fichero_qor.h"

namespace {

// Times the bitmap class on large 24-bit pictures: saving and loading about 100 MB, halving the
// size, rotating and converting to 32 bits. The benchmarks build their source with Crea and fill
// it with Rellena before the timed loop, so neither step is measured. Rellena writes whole rows,
// padding included, and widens y to 64 bits before multiplying by the row size. The file
// benchmarks go through one temporary path and delete it at the end.
void Rellena(TDibIG& d) {
  for (int y = 0; y < d.Alto(); ++y) {
    uint8_t* f = d.Bits() + int64_t(y) * d.Bytes_Fila();
    for (int64_t i = 0; i < d.Bytes_Fila(); ++i) f[i] = uint8_t(i * 7 + y);
  }
}

std::string Fichero_Temporal() {
  const char* t = std::getenv("TMPDIR");
  // The process id keeps two simultaneous runs apart. Within one run the name is the same for each
  // benchmark, so they rely on running one after another.
  return std::string(t ? t : "/tmp") + "/bench_dib_" + std::to_string(::getpid()) + ".bmp";
}

// 100 MB of 24-bit pixels: 5800 x 5747 rows of 17400 bytes.
constexpr int kAncho = 5800, kAlto = 5747;

void BM_Graba_BMP_100MB(benchmark::State& st) {
  TDibIG d;
  d.Crea(kAncho, kAlto, 24);
  Rellena(d);
  std::string f = Fichero_Temporal();
  for (auto _ : st) benchmark::DoNotOptimize(Graba_BMP(d, f.c_str()));
  st.SetBytesProcessed(st.iterations() * d.Tamano_Bits());
  std::remove(f.c_str());
}
BENCHMARK(BM_Graba_BMP_100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer alone, into the page cache: the safe save above adds the flush
// to the disk, which measures the disk.
void BM_Graba_DIB_100MB_cache(benchmark::State& st) {
  TDibIG d;
  d.Crea(kAncho, kAlto, 24);
  Rellena(d);
  std::string f = Fichero_Temporal();
  for (auto _ : st) {
    TFicheroQOR fich;
    // Opening and closing are inside the loop, so their cost counts with the writing.
    fich.Abre(f.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    benchmark::DoNotOptimize(Graba_DIB(d, fich, true));
    fich.Cierra();
  }
  st.SetBytesProcessed(st.iterations() * d.Tamano_Bits());
  std::remove(f.c_str());
}
BENCHMARK(BM_Graba_DIB_100MB_cache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Lee_BMP_100MB(benchmark::State& st) {
  std::string f = Fichero_Temporal();
  {
    // The scope frees this source picture before the loop starts; only the file is left to read.
    TDibIG d;
    d.Crea(kAncho, kAlto, 24);
    Rellena(d);
    Graba_BMP(d, f.c_str());
  }
  for (auto _ : st) {
    TDibIG d;
    DString error;
    benchmark::DoNotOptimize(Lee_BMP(d, f.c_str(), error));
  }
  // 17400 is kAncho x 3 bytes, already a multiple of 4, and has to change with kAncho.
  st.SetBytesProcessed(st.iterations() * int64_t(17400) * kAlto);
  std::remove(f.c_str());
}
BENCHMARK(BM_Lee_BMP_100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Copia_Rect_Escalado_4000_a_2000(benchmark::State& st) {
  TDibIG o, d;
  o.Crea(4000, 4000, 24);
  Rellena(o);
  d.Crea(2000, 2000, 24);
  for (auto _ : st)
    benchmark::DoNotOptimize(d.Copia_Rect_Escalado(TRectIG(0, 0, 2000, 2000), TRectIG(0, 0, 4000, 4000), o));
}
BENCHMARK(BM_Copia_Rect_Escalado_4000_a_2000)->Unit(benchmark::kMillisecond);

void BM_Rota_2000_30_grados(benchmark::State& st) {
  TDibIG o;
  o.Crea(2000, 2000, 24);
  Rellena(o);
  for (auto _ : st) {
    TDibIG r;
    benchmark::DoNotOptimize(r.Rota(o, M_PI / 6, TColorIG::Negro(), false, TColorIG::Blanco(), nullptr));
  }
}
BENCHMARK(BM_Rota_2000_30_grados)->Unit(benchmark::kMillisecond);

void BM_Convierte_24_a_32_4000(benchmark::State& st) {
  TDibIG o;
  o.Crea(4000, 4000, 24);
  Rellena(o);
  for (auto _ : st) {
    // The conversion works in place, so each pass needs a fresh 24-bit copy, made with the clock
    // stopped.
    st.PauseTiming();
    TDibIG d;
    d.Copia(o);
    st.ResumeTiming();
    d.Convierte_24_a_32();
    benchmark::DoNotOptimize(d.Bits());
  }
}
BENCHMARK(BM_Convierte_24_a_32_4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
