// Hot paths of projections, drawing and track analysis: segment tests, line
// crossings, point transforms and angle reduction.
#include <benchmark/benchmark.h>

#include <vector>

#include "Angulos.h"
#include "Geometria.h"

namespace {

// Reseeds with the same constant on each call, so the benchmarks that call it work on the same
// points.
std::vector<vector2D> Puntos(int n) {
  std::vector<vector2D> v;
  Inicia_Aleatorio(7u);
  for (int i = 0; i < n; ++i) v.emplace_back(Aleatorio(20000) / 100.0, Aleatorio(20000) / 100.0);
  return v;
}

void BM_Interseccion_Rectas(benchmark::State& st) {
  auto p = Puntos(1024);
  size_t i = 0;
  for (auto _ : st) {
    TRecta2D a, b;
    // The mask wraps the index and must stay one less than the point count, a power of two: at i =
    // 1023 the first line joins p[1023] to p[0] and the second p[1] to p[2].
    Crea_Recta_Dos_Puntos(a, p[i & 1023], p[(i + 1) & 1023]);
    Crea_Recta_Dos_Puntos(b, p[(i + 2) & 1023], p[(i + 3) & 1023]);
    vector2D x;
    benchmark::DoNotOptimize(Interseccion_Rectas(a, b, x, -1.0));
    ++i;
  }
}
BENCHMARK(BM_Interseccion_Rectas);

void BM_Distancia_Punto_Segmento(benchmark::State& st) {
  auto p = Puntos(1024);
  size_t i = 0;
  for (auto _ : st) {
    vector2D pie;
    benchmark::DoNotOptimize(Distancia_Punto_Segmento(p[i & 1023], p[(i + 1) & 1023], p[(i + 2) & 1023], &pie));
    ++i;
  }
}
BENCHMARK(BM_Distancia_Punto_Segmento);

void BM_TMatriz4_Transforma(benchmark::State& st) {
  TMatriz4 m = TMatriz4::Traslacion({1, 2, 3});
  // The axis has unit length (0.36 + 0.64 = 1).
  m.Multiplica(TMatriz4::Rotacion_Vector({0, 0.6, 0.8}, 0.3));
  vector3D v(1, 2, 3);
  for (auto _ : st) {
    // Feeding the result back makes each transform wait for the one before.
    v = m.Transforma_Punto(v);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TMatriz4_Transforma);

// Near values take the turn-by-turn path, far ones fmod first.
void BM_Angulo_0_2Pi(benchmark::State& st) {
  double x = double(st.range(0)) + 0.25;
  for (auto _ : st) {
    // Makes the compiler assume x may have changed, so the reduction can't be computed once and
    // reused.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(Angulo_0_2Pi(x));
  }
}
// -3 becomes -2.75, one turn short; 20 becomes 20.25, three turns over.
BENCHMARK(BM_Angulo_0_2Pi)->Arg(-3)->Arg(20)->Arg(1000)->Arg(1000000000);

}  // namespace

BENCHMARK_MAIN();
