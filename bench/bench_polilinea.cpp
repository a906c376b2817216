// Searches over a long polyline (a contour or a vector-map line): nearest
// point and inside test after the projection cache is filled, reading and
// writing the record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "Fichero_qor_datos.h"
#include "Polilineas.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace {

// A projection that only scales degrees by 100,000, and back, so its own arithmetic adds next to
// nothing to the times; the ring's 0.4 degree radius becomes 40,000 units.
class Proy_Plana : public TProyeccionVirtual {
 public:
  Proy_Plana() : TProyeccionVirtual(901) {}
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz.x = g.x * 100000;
    xyz.y = g.y * 100000;
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g.x = xyz.x / 100000;
    g.y = xyz.y / 100000;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new Proy_Plana(*this); }
  const char* Nombre_Corto() const override { return "PLANA"; }
  const char* Nombre() const override { return "Plana"; }
};

// A closed wavy ring of n vertices around (0.5, 0.5).
void Anillo(TPolilineaCoords& p, int n) {
  p.Tipo_Polilinea = POLIL_AREA;
  // One place more than n, for the closing vertex added after the loop.
  p.Puntos.Reserva(n + 1, true);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    // Fifty waves move the radius between 0.39 and 0.41; with 100,000 vertices each wave spans
    // 2,000 of them.
    const double r = 0.4 + 0.01 * std::sin(50 * a);
    p.Anyade_Punto(TPuntoCoord(0.5 + r * std::cos(a), 0.5 + r * std::sin(a)));
  }
  // Repeating the first vertex closes the ring, so an argument of 100,000 gives 100,001 points.
  p.Anyade_Punto(p.Punto(0));
  p.Calcula_Limites();
}

void BM_Busca_Punto_Cercano(benchmark::State& st) {
  TPolilineaCoords p(nullptr);
  Anillo(p, int(st.range(0)));
  Proy_Plana proy;
  int a, b, s;
  // At angle 0 the radius is exactly 0.4, so this query point falls on the ring's first vertex,
  // which is also its last.
  TPuntoCoord q(0.9, 0.5);
  // An untimed first search fills the projection cache; the loop must keep passing the same proy,
  // or it would time the projecting as well.
  p.Busca_Punto_Cercano(q, a, b, s, 50, nullptr, nullptr, &proy, 3);
  for (auto _ : st) benchmark::DoNotOptimize(p.Busca_Punto_Cercano(q, a, b, s, 50, nullptr, nullptr, &proy, 3));
}
BENCHMARK(BM_Busca_Punto_Cercano)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Contiene(benchmark::State& st) {
  TPolilineaCoords p(nullptr);
  Anillo(p, int(st.range(0)));
  Proy_Plana proy;
  // Also an untimed call to fill the cache. The centre is inside the ring and well within its
  // bounding limits, so a limits check alone cannot settle the answer.
  p.Contiene(TPuntoCoord(0.5, 0.5), &proy);
  for (auto _ : st) benchmark::DoNotOptimize(p.Contiene(TPuntoCoord(0.5, 0.5), &proy));
}
BENCHMARK(BM_Contiene)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Proyecta(benchmark::State& st) {
  TPolilineaCoords p(nullptr);
  Anillo(p, int(st.range(0)));
  for (auto _ : st) {
    Proy_Plana proy;  // a new projection each time: the cache is rebuilt
    benchmark::DoNotOptimize(p.Proyecta(&proy));
  }
}
BENCHMARK(BM_Proyecta)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each iteration times a full round trip: the ring is written to a memory stream, its bytes are
// taken out, and a second stream reads them into a new polyline.
void BM_Registro(benchmark::State& st) {
  TPolilineaCoords p(nullptr);
  Anillo(p, int(st.range(0)));
  for (auto _ : st) {
    TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 1 << 20);
    DString error;
    p.Graba_Stream(f, nullptr, error);
    int32_t n = 0;
    // The extracted buffer belongs to this function, with its length returned in n; it is released
    // with std::free, and only after LeeStream has finished reading.
    char* d = f.Extrae_Datos(n);
    TFicheroQORdatos r(MODO_LEER | MODO_BINARIO, d, n);
    TPolilineaCoords q(nullptr);
    benchmark::DoNotOptimize(q.LeeStream(r, nullptr, error));
    std::free(d);
  }
}
BENCHMARK(BM_Registro)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
