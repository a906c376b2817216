// Reading a 3D Studio model of about 5 MB (four terrain meshes of 162 x 162
// vertices with texture coordinates, two material groups, smoothing groups
// and a matrix each; the raster tests' own file builder), from memory and
// from a file.
//
// How the 3D view reads an object:
//   TFicheroQOR f;  f.Abre("obj.3ds", MODO_LEER | MODO_BINARIO);
//   T3DSModelo* m = Lee_3DS(&f, k3DS_Fichero, f.Tamano64());
//   ... m->Mallas[i].Caras[j] ...
//   Libera_3DS(m);
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fichero_qor.h"
#include "Lector_3ds.h"
#include "Malla3ds_prueba.h"

namespace {

const std::string& Bytes() {
  static const std::string b = test_3ds::Grande(4, 162);
  return b;
}

char nombre_fichero[4096];

void Borra_Fichero() { std::remove(nombre_fichero); }

const char* Fichero() {
  static const bool hecho = [] {
    const char* t = std::getenv("TMPDIR");
    std::snprintf(nombre_fichero, sizeof nombre_fichero, "%s/bench_3ds_%d.3ds", t ? t : "/tmp", int(::getpid()));
    std::FILE* s = std::fopen(nombre_fichero, "wb");
    if (!s) return false;
    const bool ok = std::fwrite(Bytes().data(), 1, Bytes().size(), s) == Bytes().size();
    std::fclose(s);
    std::atexit(Borra_Fichero);
    return ok;
  }();
  return hecho ? nombre_fichero : nullptr;
}

void BM_Lee_3DS_Memoria(benchmark::State& st) {
  const std::string& b = Bytes();
  for (auto _ : st) {
    T3DSModelo* m = Lee_3DS(const_cast<char*>(b.data()), k3DS_Memoria, int64_t(b.size()));
    if (!m) {
      st.SkipWithError("not read");
      break;
    }
    benchmark::DoNotOptimize(m->Mallas[3].Caras);
    Libera_3DS(m);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_Lee_3DS_Memoria)->Unit(benchmark::kMillisecond);

void BM_Lee_3DS_Fichero(benchmark::State& st) {
  const char* nombre = Fichero();
  if (!nombre) {
    st.SkipWithError("no file");
    return;
  }
  for (auto _ : st) {
    TFicheroQOR f;
    if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
      st.SkipWithError("not opened");
      break;
    }
    T3DSModelo* m = Lee_3DS(&f, k3DS_Fichero, f.Tamano64());
    f.Cierra();
    if (!m) {
      st.SkipWithError("not read");
      break;
    }
    benchmark::DoNotOptimize(m->Mallas[3].Caras);
    Libera_3DS(m);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(Bytes().size()));
}
BENCHMARK(BM_Lee_3DS_Fichero)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
