// Layer sets: reading the "<Layers>" block of a map definition (1,000 layers,
// aim under 5 ms) and the per-polyline style lookup the painters make
// (10^6 lookups over 200 layers, aim under 100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Capas_polilineas.h"
#include "Fichero_qor_datos.h"

namespace {

std::string Bloque(int n) {
  TCapasPolilineas capas(nullptr);
  for (int i = 0; i < n; ++i) {
    const uint32_t color = uint32_t(i * 2654435761u) & 0xFFFFFF;
    TCapaPolilineas* c = capas.Anyade_Capa(1000 + i, true, 50.0 + i, &color, &color, 0.5);
    c->Nombre_Capa.Formatea("Layer number %d", i);
    c->Zoom_Inferior = 0.25;
    c->Velocidad = 13.8889f;
    c->Rutable = uint8_t(i & 1);
  }
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1 << 16);
  capas.Graba_Capas_XML(f);
  int32_t tamano = 0;
  char* d = f.Extrae_Datos(tamano);
  std::string s(d, size_t(tamano));
  std::free(d);
  return s;
}

void BM_Lee_Bloque_Capas_1000(benchmark::State& state) {
  std::string texto = Bloque(1000);
  for (auto _ : state) {
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
    DString linea;
    f.Lee_Linea(linea);  // "<Layers>", as the map reader consumes it
    TCapasPolilineas capas(nullptr);
    capas.Lee_Capas_XML(f);
    if (capas.Num_Capas() != 1000) state.SkipWithError("layers lost");
    benchmark::DoNotOptimize(capas.Num_Capas());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(texto.size()));
}
BENCHMARK(BM_Lee_Bloque_Capas_1000)->Unit(benchmark::kMillisecond);

void BM_Atributos_Capa_200_Capas_1M(benchmark::State& state) {
  TCapasPolilineas capas(nullptr);
  for (int i = 0; i < 200; ++i) capas.Anyade_Capa(3000 + 7 * i, true, 1000, nullptr, nullptr, 0.5);
  for (auto _ : state) {
    TAttrLines a;
    int visibles = 0;
    uint32_t semilla = 12345;
    for (int k = 0; k < 1000000; ++k) {
      semilla = semilla * 1664525u + 1013904223u;
      visibles += capas.Atributos_Capa(10.0, 3000 + 7 * int((semilla >> 8) % 200), a);
    }
    benchmark::DoNotOptimize(visibles);
  }
}
BENCHMARK(BM_Atributos_Capa_200_Capas_1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
