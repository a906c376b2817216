// Reading the system's text files: a 100 MB file of waypoint-like lines read
// line by line, and the same through the token reader; bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"

namespace {

// A text file of about `bytes` bytes in the temporary folder, made once.
const std::string& Fichero_Prueba(int64_t bytes) {
  // The name doubles as the "already made" flag, so the first call's `bytes` fixes the size for
  // the whole run and a later call with another value gets the same file.
  static std::string nombre;
  if (!nombre.empty()) return nombre;
  const char* tmp = std::getenv("TMPDIR");
  nombre = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_fichero_" + std::to_string(::getpid()) + ".txt";
  std::FILE* f = std::fopen(nombre.c_str(), "wb");
  const std::string linea = "W  Waypoint_0001  30T  440123.5  4474215.7  650.0  ; Madrid centre\r\n";
  // Only whole 68-byte lines are written, so the file can end past `bytes` by less than a line:
  // 104,857,600 gives 1,542,024 lines, 32 bytes over.
  for (int64_t n = 0; n < bytes; n += static_cast<int64_t>(linea.size())) std::fwrite(linea.data(), 1, linea.size(), f);
  std::fclose(f);
  // Registered after `nombre` was constructed, so at exit it runs before the string's destructor
  // and the name is still valid.
  std::atexit([] { std::remove(nombre.c_str()); });
  return nombre;
}

constexpr int64_t kTamano = 100 << 20;

void Lee_Lineas(benchmark::State& state) {
  const std::string& nombre = Fichero_Prueba(kTamano);
  int64_t bytes = 0;
  for (auto _ : state) {
    // Opening and closing are timed too, since the object lives inside the loop. The argument is
    // ORed into the mode, so 0 leaves it unchanged.
    TFicheroQOR f(nombre.c_str(), MODO_LEER | MODO_TEXTO | static_cast<uint32_t>(state.range(0)));
    DString l;
    int64_t n = 0;
    while (!f.Fin_Fichero()) {
      f.Lee_Linea(l);
      ++n;
    }
    benchmark::DoNotOptimize(n);
    bytes += f.Tamano64();
  }
  state.SetBytesProcessed(bytes);
}
// 0: stdio stream; 0x400: file descriptor.
BENCHMARK(Lee_Lineas)->Arg(0)->Arg(MODO_HANDLE)->Unit(benchmark::kMillisecond);

void Lee_Tokens(benchmark::State& state) {
  const std::string& nombre = Fichero_Prueba(kTamano);
  int64_t bytes = 0;
  for (auto _ : state) {
    TFicheroQOR f(nombre.c_str(), MODO_LEER | MODO_TEXTO);
    DString t;
    double suma = 0;
    while (!f.Fin_Fichero()) {
      f.get_dato_texto(t);
      // Converting each token, words included, puts the cost of `Real` into the figure, and the
      // sum keeps the work from being optimised away.
      suma += t.Real();
    }
    benchmark::DoNotOptimize(suma);
    bytes += f.Tamano64();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(Lee_Tokens)->Unit(benchmark::kMillisecond);

void Lineas_En_Memoria(benchmark::State& state) {
  std::string datos;
  const std::string linea = "T  30T  440123.5  4474215.7  650.0\r\n";
  while (datos.size() < (16u << 20)) datos += linea;
  int64_t bytes = 0;
  for (auto _ : state) {
    // The text stops at the first whole line reaching 16 MB (16,777,224 bytes), well within
    // `int32_t`.
    TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, datos.data(), static_cast<int32_t>(datos.size()));
    DString l;
    while (!f.Fin_Fichero()) f.Lee_Linea(l);
    bytes += static_cast<int64_t>(datos.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(Lineas_En_Memoria)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
