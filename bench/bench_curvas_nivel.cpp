// Contour tracing over a full one-arc-second tile (3601 x 3601 nodes) every
// 10 m: cutting the cells, chaining the segments through the end index and
// reading the lines into a polyline set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Cjto_polilineas.h"
#include "Curvas_nivel.h"
#include "Proyeccion.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace {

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
    g.Altitud = xyz.z;
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new Proy_Plana(*this); }
  const char* Nombre_Corto() const override { return "PLANA"; }
  const char* Nombre() const override { return "Plana"; }
};

// Rolling hills between about 300 and 1700 m, nodes 30 m apart.
class Colinas : public TRejillaElevaciones {
 public:
  explicit Colinas(int n) : n_(n) { proy_.Asigna_Proyeccion(new Proy_Plana); }
  int Filas() const override { return n_; }
  int Columnas() const override { return n_; }
  bool Punto_Nodo(int c, int r, vector3D& p) const override {
    const double x = 30.0 * c + 1000, y = 30.0 * r + 1000;
    p = vector3D(x, y,
                 1000 + 550 * std::sin(x / 3100) * std::cos(y / 2700) + 150 * std::sin(x / 730 + y / 910));
    return true;
  }
  const TProyeccion& Proyeccion() const override { return proy_; }

 private:
  int n_;
  TProyeccion proy_;
};

void BM_Curvas_Nivel(benchmark::State& st) {
  Colinas dem(int(st.range(0)));
  for (auto _ : st) {
    TCjtoPolilineasCoords s(nullptr);
    DString error;
    benchmark::DoNotOptimize(Genera_Curvas_Nivel(dem, s, 10, error, nullptr));
    st.counters["lines"] = s.Num_Polilineas();
    double puntos = 0;
    for (int i = 0; i < s.Num_Polilineas(); ++i) puntos += s.Polilinea(i).Num_Puntos();
    st.counters["points"] = puntos;
  }
}
BENCHMARK(BM_Curvas_Nivel)->Arg(1201)->Arg(3601)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
