// Contour tracing over a full one-arc-second tile (3601 x 3601 nodes) every
// 10 m: cutting the cells, chaining the segments through the end index and
// reading the lines into a polyline set. Beside it, in the same run,
// gdal_contour (where installed) on the same grid written as an Arc ASCII
// file; its time includes reading that text, ours starts from the grid held
// in memory (as a loaded elevation model is).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bench_proceso.h"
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

// Rolling hills between about 300 and 1700 m, nodes 30 m apart; the heights
// are worked out once, so that the tracing is what is measured.
double Altura(double x, double y) {
  return 1000 + 550 * std::sin(x / 3100) * std::cos(y / 2700) + 150 * std::sin(x / 730 + y / 910);
}

class Colinas : public TRejillaElevaciones {
 public:
  explicit Colinas(int n) : n_(n), z_(size_t(n) * size_t(n)) {
    proy_.Asigna_Proyeccion(new Proy_Plana);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) z_[size_t(r) * size_t(n) + size_t(c)] = Altura(X(c), Y(r));
  }
  int Filas() const override { return n_; }
  int Columnas() const override { return n_; }
  bool Punto_Nodo(int c, int r, vector3D& p) const override {
    p = vector3D(X(c), Y(r), z_[size_t(r) * size_t(n_) + size_t(c)]);
    return true;
  }
  const TProyeccion& Proyeccion() const override { return proy_; }
  static double X(int c) { return 30.0 * c + 1000; }
  static double Y(int r) { return 30.0 * r + 1000; }

  // Arc ASCII: rows from the north, cell centres at the nodes.
  bool Escribe_Asc(const std::string& nombre) const {
    FILE* f = std::fopen(nombre.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "ncols %d\nnrows %d\nxllcenter %.1f\nyllcenter %.1f\ncellsize 30\nNODATA_value -9999\n", n_, n_,
                 X(0), Y(0));
    for (int r = n_ - 1; r >= 0; --r) {
      for (int c = 0; c < n_; ++c)
        std::fprintf(f, c ? " %.4f" : "%.4f", z_[size_t(r) * size_t(n_) + size_t(c)]);
      std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
  }

 private:
  int n_;
  std::vector<double> z_;
  TProyeccion proy_;
};

void BM_Curvas_Nivel(benchmark::State& st) {
  Colinas dem(int(st.range(0)));
  double total = 0;
  for (auto _ : st) {
    TCjtoPolilineasCoords s(nullptr);
    DString error;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Genera_Curvas_Nivel(dem, s, 10, error, nullptr));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    st.counters["lines"] = s.Num_Polilineas();
    double puntos = 0;
    for (int i = 0; i < s.Num_Polilineas(); ++i) puntos += s.Polilinea(i).Num_Puntos();
    st.counters["points"] = puntos;
  }
  if (!Hay_Programa("gdal_contour")) return;
  const std::filesystem::path carpeta =
      std::filesystem::temp_directory_path() / ("senderix-bench-curvas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(carpeta);
  const std::string asc = (carpeta / "colinas.asc").string();
  if (dem.Escribe_Asc(asc)) {
    const TMedidaProceso g = Mide_Programa({"gdal_contour", "-q", "-i", "10", "-a", "elev", asc,
                                            (carpeta / "curvas.shp").string()});
    if (g.Ok) {
      st.counters["gdal_s"] = g.Segundos;
      st.counters["ratio"] = total / double(st.iterations()) / g.Segundos;
    }
  }
  std::filesystem::remove_all(carpeta);
}
BENCHMARK(BM_Curvas_Nivel)->Arg(1201)->Arg(3601)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
