// Calibrated maps: pixel to coordinate and back on a UTM map whose datum is
// the configured one, fitting 30 calibration points, reading an IMP
// definition with 30 points and a 1,000-vertex border, opening 1,000 MAP and
// IMP definitions (what the map index does over the map folders) and writing
// an OziExplorer MAP file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Bench_datums.h"
#include "Charts.h"
#include "Datums.h"
#include "Proyecciones.h"

namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and its path kept, so later calls share it. main deletes it
// at the end.
std::string Carpeta() {
  static std::string c = [] {
    std::string t = (fs::temp_directory_path() / "senderix-bench-mapas-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    return t;
  }();
  return c;
}

// Can be called by each benchmark in turn: the projection list is filled only while it is empty.
void Prepara() {
  Carga_WGS84();
  if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
}

// A 10,000 x 8,000 UTM sheet of 30 points with small errors.
void Mapa_UTM(TMapa& m, int puntos) {
  m.Fichero.Asigna((Carpeta() + "/sheet.imp").c_str());
  m.Fichero_Imagen.Asigna((Carpeta() + "/sheet.jpg").c_str());
  m.Proyeccion_Mapa.Asigna_Tipo(0);
  TZonaUTM z;
  z.Numero = 31;
  z.Letra = 'T';
  m.Proyeccion_Mapa.Asigna_Zona(z);
  m.Ancho = 10000;
  m.Alto = 8000;
  // The fixed seed gives the same points on each call, so benchmarks and runs work on equal maps.
  std::mt19937 r(7);
  std::uniform_real_distribution<double> u(0, 1), e(-0.5, 0.5);
  while (m.Puntos.Num() < puntos) m.Puntos.Nuevo();
  for (int i = 0; i < puntos; ++i) {
    const double px = u(r) * 10000, py = u(r) * 8000;
    TPuntoUnion& p = m.Puntos.Punto(i);
    // Only the pixel gets an error, up to half a pixel each way; the coordinate comes from the
    // exact position. The fit therefore has residuals to spread, as with points marked by hand.
    p.Pixel = vector2D(px + e(r), py + e(r));
    // The scale is 2.5 m per pixel, and northing falls as the pixel row grows. Pixel (4000, 2000)
    // is at 430000 east, 4625000 north.
    p.Coordenada.Asigna_UTM(TPuntoUTM(420000 + px * 2.5, 4630000 - py * 2.5, z));
  }
  DString error;
  // The points are projected before the matrix is fitted to them.
  m.Calcula_Puntos_Proyectados(error);
  m.Crea_Matriz_Transformacion();
}

void BM_Pixel_a_Coordenada(benchmark::State& state) {
  Prepara();
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  TPuntoCoord c;
  double x = 0;
  for (auto _ : state) {
    // Walks a diagonal across the sheet so that successive calls get different pixels: y goes from
    // 8000 at x = 0 to about 1000 at x = 10000, then x starts again from 0.
    x = x > 9999 ? 0 : x + 1.37;
    benchmark::DoNotOptimize(m.Pixel_a_Coordenada(vector2D(x, 8000 - x * 0.7), c));
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pixel_a_Coordenada);

void BM_Coordenada_a_Pixel(benchmark::State& state) {
  Prepara();
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  vector2D px;
  double d = 0;
  for (auto _ : state) {
    // Steps along a line from 2.1, 41.7 to about 2.3, 41.5, some 2,000 different positions before
    // it repeats.
    d = d > 0.2 ? 0 : d + 0.0001;
    benchmark::DoNotOptimize(m.Coordenada_a_Pixel(TPuntoCoord(2.1 + d, 41.7 - d), px));
    benchmark::DoNotOptimize(px);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Coordenada_a_Pixel);

void BM_Ajuste_30_Puntos(benchmark::State& state) {
  Prepara();
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  // Repeats the fit alone, on points that Mapa_UTM has already projected.
  for (auto _ : state) benchmark::DoNotOptimize(m.Crea_Matriz_Transformacion());
}
BENCHMARK(BM_Ajuste_30_Puntos)->Unit(benchmark::kMicrosecond);

std::string Escribe_IMP_Con_Borde() {
  const std::string f = Carpeta() + "/border.imp";
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  for (int i = 0; i < 1000; ++i) {
    // The border is an ellipse around 2.2, 41.7; vertex 250 is its top, at 41.74. The last vertex
    // stops one step short of the first, so no point is repeated.
    const double a = 2 * M_PI * i / 1000;
    m.Poligono_Coords.Anyade_Punto(TPuntoCoord(2.2 + 0.05 * std::cos(a), 41.7 + 0.04 * std::sin(a)));
  }
  DString error;
  if (!m.Graba_IMP(f.c_str(), error)) std::abort();
  return f;
}

void BM_Lee_IMP_30_Puntos_Borde_1000(benchmark::State& state) {
  Prepara();
  // The file is written before the loop; only reading it is timed, each time into a new map.
  const std::string f = Escribe_IMP_Con_Borde();
  for (auto _ : state) {
    TMapa m(nullptr);
    DString error;
    if (!m.Lee_IMP(f.c_str(), error)) state.SkipWithError(error.Texto());
    benchmark::DoNotOptimize(m.Poligono_Pixel.size());
  }
}
BENCHMARK(BM_Lee_IMP_30_Puntos_Borde_1000)->Unit(benchmark::kMicrosecond);

// 500 OziExplorer and 500 IMP definitions, no pictures.
std::vector<std::string> Definiciones() {
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count; the static list keeps the files from being written again.
  static std::vector<std::string> v = [] {
    std::vector<std::string> r;
    TMapa m(nullptr);
    // Four points keep each definition small, so opening many files weighs more than parsing
    // points.
    Mapa_UTM(m, 4);
    DString error;
    for (int i = 0; i < 500; ++i) {
      const std::string ozi = Carpeta() + "/d" + std::to_string(i) + ".map";
      const std::string imp = Carpeta() + "/d" + std::to_string(i) + ".imp";
      if (!m.Escribe_Ozi(ozi.c_str(), error) || !m.Graba_IMP(imp.c_str(), error)) std::abort();
      r.push_back(ozi);
      r.push_back(imp);
    }
    return r;
  }();
  return v;
}

void BM_Abre_1000_Definiciones(benchmark::State& state) {
  Prepara();
  const auto& d = Definiciones();
  for (auto _ : state) {
    for (const std::string& f : d) {
      TMapa m(nullptr);
      DString error;
      if (!m.Abre(f.c_str(), error, nullptr)) state.SkipWithError(error.Texto());
      benchmark::DoNotOptimize(m.Ancho);
    }
  }
  // Each iteration opens the whole list, so the reported rate is in definitions per second.
  state.SetItemsProcessed(state.iterations() * int64_t(d.size()));
}
BENCHMARK(BM_Abre_1000_Definiciones)->Unit(benchmark::kMillisecond);

void BM_Escribe_Ozi(benchmark::State& state) {
  Prepara();
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  // Each iteration writes to the same name, so from the second on an existing file is replaced.
  const std::string f = Carpeta() + "/w.map";
  DString error;
  for (auto _ : state)
    if (!m.Escribe_Ozi(f.c_str(), error)) state.SkipWithError(error.Texto());
}
BENCHMARK(BM_Escribe_Ozi)->Unit(benchmark::kMicrosecond);

// The same on a memory file system: what the map costs without the disk's
// fsync of the safe save.
void BM_Escribe_Ozi_Sin_Disco(benchmark::State& state) {
  Prepara();
  if (!fs::exists("/dev/shm")) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  TMapa m(nullptr);
  Mapa_UTM(m, 30);
  // This path lies outside the private folder, so the process number keeps concurrent runs apart
  // and the file is removed below by hand.
  const std::string f = "/dev/shm/senderix-bench-" + std::to_string(::getpid()) + ".map";
  DString error;
  for (auto _ : state)
    if (!m.Escribe_Ozi(f.c_str(), error)) state.SkipWithError(error.Texto());
  fs::remove(f);
}
BENCHMARK(BM_Escribe_Ozi_Sin_Disco)->Unit(benchmark::kMicrosecond);

}  // namespace

// A main of its own, in place of BENCHMARK_MAIN, so the temporary folder can be deleted once the
// last benchmark has finished with its files.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Carpeta());
  return 0;
}
