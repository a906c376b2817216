// Contour tracing over a full one-arc-second tile (3601 x 3601 nodes) every
// 10 m: cutting the cells, chaining the segments through the end index and
// reading the lines into a polyline set. BM_Curvas_Nivel times the tracing
// in this process. BM_Curvas_Nivel_Frente_GDAL runs it in a fresh process of
// its own (this executable with --curvas), the grid held in memory as a
// loaded elevation model holds it, four bytes a node, for its time and peak
// memory, beside GDAL_NUM_THREADS=1 gdal_contour -f Memory on the same grid
// written as an Arc ASCII file, in alternating pairs: ratios of our tracing
// time to gdal_contour's whole run (its reading of the text included) and of
// the peaks, the median pair's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    p = vector3D(X(c), Y(r), double(z_[size_t(r) * size_t(n_) + size_t(c)]));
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
        std::fprintf(f, c ? " %.4f" : "%.4f", double(z_[size_t(r) * size_t(n_) + size_t(c)]));
      std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
  }

 private:
  int n_;
  std::vector<float> z_;  // four bytes a node, as elevation models keep heights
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

std::string g_propio;

// The child: the grid, then the tracing timed; its seconds and line count
// written to the file named.
int Curvas_En_Hijo(int n, const char* salida) {
  Colinas dem(n);
  TCjtoPolilineasCoords s(nullptr);
  DString error;
  const auto t0 = std::chrono::steady_clock::now();
  if (Genera_Curvas_Nivel(dem, s, 10, error, nullptr) != 1) return 1;
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FILE* f = std::fopen(salida, "w");
  if (!f) return 1;
  std::fprintf(f, "%.6f %d\n", segundos, s.Num_Polilineas());
  return std::fclose(f) == 0 ? 0 : 1;
}

void BM_Curvas_Nivel_Frente_GDAL(benchmark::State& st) {
  const int n = int(st.range(0));
  const std::filesystem::path carpeta =
      std::filesystem::temp_directory_path() / ("senderix-bench-curvas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(carpeta);
  const std::string asc = (carpeta / "colinas.asc").string();
  const std::string tiempos = (carpeta / "tiempo.txt").string();
  const bool con_gdal = Hay_Programa("gdal_contour") && Colinas(n).Escribe_Asc(asc);
  std::vector<double> nuestros, suyos, razones, razones_pico;
  double pico = 0, pico_gdal = 0, lineas = 0;
  for (auto _ : st) {
    const TMedidaProceso m = Mide_Programa({g_propio, "--curvas", std::to_string(n), tiempos});
    double segundos = 0;
    int num = 0;
    FILE* f = std::fopen(tiempos.c_str(), "r");
    const bool leido = f && std::fscanf(f, "%lf %d", &segundos, &num) == 2;
    if (f) std::fclose(f);
    if (!m.Ok || !leido) {
      st.SkipWithError("the tracing failed");
      break;
    }
    st.SetIterationTime(segundos);
    nuestros.push_back(segundos);
    pico = std::max(pico, m.Pico_MiB);
    lineas = num;
    if (!con_gdal) continue;
    const TMedidaProceso g = Mide_Programa({"env", "GDAL_NUM_THREADS=1", "gdal_contour", "-q", "-f", "Memory", "-i",
                                            "10", "-a", "elev", asc, "curvas"});
    if (!g.Ok) continue;
    suyos.push_back(g.Segundos);
    pico_gdal = std::max(pico_gdal, g.Pico_MiB);
    razones.push_back(segundos / g.Segundos);
    razones_pico.push_back(m.Pico_MiB / g.Pico_MiB);
  }
  std::filesystem::remove_all(carpeta);
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  st.counters["lines"] = lineas;
  st.counters["median_s"] = mediana(nuestros);
  st.counters["peak_MiB"] = pico;
  if (suyos.empty()) return;
  st.counters["gdal_s"] = mediana(suyos);
  st.counters["gdal_peak_MiB"] = pico_gdal;
  st.counters["ratio"] = mediana(razones);
  st.counters["peak_ratio"] = mediana(razones_pico);
}
BENCHMARK(BM_Curvas_Nivel_Frente_GDAL)->Arg(3601)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--curvas") == 0) return Curvas_En_Hijo(std::atoi(argv[2]), argv[3]);
  g_propio = Ejecutable_Propio(argv[0]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
