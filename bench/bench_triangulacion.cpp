// The landscape triangulation machinery on synthetic inputs: the crossings
// of 200 lines of 500 vertices, the self-crossing test of a 10,000-vertex
// line, and the advancing-front triangulation of one outline of 2,000
// vertices (triangles per second reported), and the contours of a network
// of 10,000 crossings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "Contornos.h"
#include "Intersecciones.h"
#include "Triangulacion.h"

namespace {

// 100 wavy lines running east and 100 running north across a 10 km square.
void Red(TCjtoPolilineas3D& lineas) {
  for (int k = 0; k < 200; ++k) {
    auto* l = new TPolilinea3Drel;
    l->Tipo = 1;
    const bool este = k < 100;
    const double base = 50 + (k % 100) * 100.0;
    for (int i = 0; i < 500; ++i) {
      const double a = i * 20.0, b = base + 15 * std::sin(i * 0.3 + k);
      l->Anyade_Punto(este ? vector3D(a, b, -1) : vector3D(b, a, -1));
    }
    lineas.Anyade(l);
  }
}

void BM_Calcula_Intersecciones(benchmark::State& st) {
  for (auto _ : st) {
    TCjtoPolilineas3D lineas;
    Red(lineas);
    TCjtoIntersecciones cruces(&lineas);
    Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
    benchmark::DoNotOptimize(cruces.Num());
    st.counters["crossings"] = cruces.Num();
  }
}
BENCHMARK(BM_Calcula_Intersecciones)->Unit(benchmark::kMillisecond);

void BM_Autocruce(benchmark::State& st) {
  TPolilinea3D l;
  for (int i = 0; i < 10000; ++i) l.Anyade_Punto(vector3D(i * 3.0, 40 * std::sin(i * 0.05), 0));
  for (auto _ : st) {
    vector2D x;
    benchmark::DoNotOptimize(l.Autocruce(x));
  }
}
BENCHMARK(BM_Autocruce)->Unit(benchmark::kMillisecond);

// A grid of 100 by 100 lines 50 apart (10,000 crossings), its crossings
// inserted, then its contours.
void BM_Calcula_Contornos(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    TCjtoPolilineas3D lineas;
    for (int k = 0; k < 200; ++k) {
      auto* l = new TPolilinea3Drel;
      l->Tipo = 1;
      const double c = 1000.3 + (k % 100) * 50.0;
      for (int i = 0; i <= 101; ++i) {
        const double a = 975.7 + i * 50.0;
        l->Anyade_Punto(k < 100 ? vector3D(a, c, 10) : vector3D(c, a, 10));
      }
      lineas.Anyade(l);
    }
    TCjtoIntersecciones cruces(&lineas);
    Calcula_Intersecciones(lineas, cruces, nullptr, false, 1.1);
    lineas.Inserta_Intersecciones(nullptr, 2.1);
    TCjtoContornos contornos;
    st.ResumeTiming();
    Calcula_Contornos(lineas, cruces, contornos, nullptr, false);
    st.counters["crossings"] = cruces.Num();
    st.counters["contours"] = contornos.Num();
  }
}
BENCHMARK(BM_Calcula_Contornos)->Unit(benchmark::kMillisecond)->Iterations(1);

// A star-shaped outline of n vertices, counter-clockwise.
void Estrella(TContorno& c, int n) {
  std::mt19937 azar(3);
  std::uniform_real_distribution<double> r(700, 1000);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n, d = r(azar);
    c.Linea_Contorno().Anyade_Punto(vector3D(500000 + d * std::cos(a), 4600000 + d * std::sin(a), 100));
  }
  c.Linea_Contorno().Anyade_Punto(c.Linea_Contorno().Punto(0));
}

void BM_Triangula_Contorno(benchmark::State& st) {
  TContorno c;
  Estrella(c, int(st.range(0)));
  int64_t triangulos = 0;
  for (auto _ : st) {
    TCjtoTriangulos3D t;
    t.Triangula_Contorno(c, nullptr);
    triangulos += t.Num();
  }
  st.counters["triangles/s"] = benchmark::Counter(double(triangulos), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Triangula_Contorno)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
