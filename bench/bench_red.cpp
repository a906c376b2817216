// Opening routing networks: the synthetic road grid of the routing tests
// (tests/routing/Red_prueba), written as a version-6 section.
//  - a cold 1,000-node cell loaded on first use (budget: under 1 ms);
//  - a network of 2,000,000 nodes in 64 cells opened on demand (under 50 ms,
//    header and cell table only) and read whole (under 1.5 s);
//  - the yardstick: zlib's uncompress of the same 64 blocks into one buffer,
//    the least a whole read can cost.
// Counters: memory per node (the network's own estimate, and the process's
// resident growth for the whole read).
//
// How a map opens its network:
//   TRedesMapa redes;  redes.Lee(fichero, true, datum, &cerrojo_del_fichero, error);
//   const TNodoRed* n = redes.Detallada()->Nodo(i);  // loads the cell of i
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Red_mapa.h"
#include "Red_prueba.h"

namespace {

char nombre_grande[4096], nombre_celdas[4096];

void Borra_Ficheros() {
  std::remove(nombre_grande);
  std::remove(nombre_celdas);
}

const char* Escribe(char* nombre, const char* base, const red_prueba::Red& r) {
  const char* t = std::getenv("TMPDIR");
  std::snprintf(nombre, 4096, "%s/%s_%d.red", t ? t : "/tmp", base, int(::getpid()));
  static const bool registrado = (std::atexit(Borra_Ficheros), true);
  (void)registrado;
  return red_prueba::Escribe_Fichero(nombre, red_prueba::Seccion(r, '6', 0)) ? nombre : "";
}

// 400 x 5000 junctions in 64 cells.
const char* Fichero_Grande() {
  static const char* f = Escribe(nombre_grande, "bench_red_grande", red_prueba::Rejilla(400, 5000, 64));
  return f;
}

// 100 x 400 junctions in 40 cells of 1,000 nodes.
const char* Fichero_Celdas() {
  static const char* f = Escribe(nombre_celdas, "bench_red_celdas", red_prueba::Rejilla(100, 400, 40));
  return f;
}

long Residente_KB() {
  std::ifstream s("/proc/self/statm");
  long total = 0, residente = 0;
  s >> total >> residente;
  return residente * (::sysconf(_SC_PAGESIZE) / 1024);
}

void BM_Celda_Fria(benchmark::State& state) {
  TFicheroQOR f(Fichero_Celdas(), MODO_LEER | MODO_BINARIO);
  TRedMapa red;
  DString error;
  if (!red.Lee(f, true, 0, nullptr, error)) {
    state.SkipWithError(error.Texto());
    return;
  }
  int celda = 0;
  for (auto _ : state) {
    state.PauseTiming();
    red.Descarga_Celdas();
    celda = (celda + 1) % 40;
    state.ResumeTiming();
    benchmark::DoNotOptimize(red.Nodo(celda * 1000 + 500));
  }
  state.counters["nodes"] = 1000;
}
BENCHMARK(BM_Celda_Fria)->Unit(benchmark::kMicrosecond);

void BM_Abre_Bajo_Demanda(benchmark::State& state) {
  const char* nombre = Fichero_Grande();
  for (auto _ : state) {
    TFicheroQOR f(nombre, MODO_LEER | MODO_BINARIO);
    TRedMapa red;
    DString error;
    if (!red.Lee(f, true, 0, nullptr, error)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(red.Num_Celdas());
  }
}
BENCHMARK(BM_Abre_Bajo_Demanda)->Unit(benchmark::kMillisecond);

void BM_Abre_Entera(benchmark::State& state) {
  const char* nombre = Fichero_Grande();
  double bytes_nodo = 0, residente_nodo = 0;
  for (auto _ : state) {
    const long antes = Residente_KB();
    TFicheroQOR f(nombre, MODO_LEER | MODO_BINARIO);
    TRedMapa red;
    DString error;
    if (!red.Lee(f, false, 0, nullptr, error)) state.SkipWithError(error.Texto());
    bytes_nodo = double(red.Memoria()) / red.Num_Nodos();
    residente_nodo = double(Residente_KB() - antes) * 1024 / red.Num_Nodos();
  }
  state.counters["bytes_per_node"] = bytes_nodo;
  state.counters["resident_per_node"] = residente_nodo;
}
BENCHMARK(BM_Abre_Entera)->Unit(benchmark::kMillisecond);

// The yardstick: the 64 blocks read and uncompressed by zlib alone.
void BM_Zlib_Bloques(benchmark::State& state) {
  const char* nombre = Fichero_Grande();
  for (auto _ : state) {
    std::FILE* s = std::fopen(nombre, "rb");
    if (!s) {
      state.SkipWithError("no file");
      return;
    }
    uint8_t cabecera[30];
    std::fread(cabecera, 1, 30, s);
    int32_t nodos, tamano, celdas;
    std::memcpy(&nodos, cabecera + 1, 4);
    std::memcpy(&tamano, cabecera + 5, 4);
    std::memcpy(&celdas, cabecera + 9, 4);
    std::vector<uint8_t> tabla(size_t(celdas) * 40);
    std::fread(tabla.data(), 1, tabla.size(), s);
    std::vector<uint8_t> registros(static_cast<size_t>(tamano)), bloque;
    size_t cursor = 0;
    for (int32_t c = 0; c < celdas; ++c) {
      int32_t crudo, comprimido;
      std::memcpy(&crudo, tabla.data() + 40 * size_t(c) + 24, 4);
      std::memcpy(&comprimido, tabla.data() + 40 * size_t(c) + 28, 4);
      bloque.resize(size_t(comprimido));
      std::fread(bloque.data(), 1, bloque.size(), s);
      uLongf largo = uLongf(crudo);
      uncompress(registros.data() + cursor, &largo, bloque.data(), uLong(comprimido));
      cursor += largo;
    }
    std::fclose(s);
    benchmark::DoNotOptimize(registros.data());
  }
}
BENCHMARK(BM_Zlib_Bloques)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
