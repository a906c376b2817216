// Fast vector maps (MPVF): a cold cell read from the file (aim under 2 ms), a
// warm redraw of 100 cells at 1920 × 1080 (aim 30 frames/s or more, under
// 33 ms), building a 5,000,000-point map (aim under 60 s), and four threads
// drawing while a fifth extracts road geometry, with the longest single cell
// request reported (aim: no wait above 5 ms). No other program writes MPVF,
// so there is no peer tool to measure beside it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Bench_datums.h"
#include "Cjto_polilineas.h"
#include "Crea_mpvf.h"
#include "Idc_senderix.h"
#include "Mapa_vectorial_fast.h"
#include "Polilineas.h"
#include "Punt_utm.h"

namespace {

// A road grid of `lineas` lines each way over a `lado` metre square of UTM
// 31N, `puntos` vertices per line.
std::string Construye(const char* nombre, int lineas, int puntos, double lado, int celdas) {
  Carga_WGS84();
  Pon_Indice_Datum_Configurado(0);
  TCjtoPolilineasCoords cjto(nullptr);
  TProyeccion p;
  p.Asigna_Tipo(0);
  p.Asigna_Zona(TZonaUTM(31, 'N'));
  cjto.Proyeccion.Copia(&p);
  const uint32_t rojo = 0x0000FF;
  cjto.Capas.Anyade_Capa(1, true, 0, &rojo, &rojo, -1);
  // The first `lineas` values of k give lines running north at a fixed easting, the rest lines
  // running east at a fixed northing. The 0.5 centres each line in its strip: 200 lines over
  // 20,000 m lie 100 m apart, the first at easting 430,050.
  for (int k = 0; k < 2 * lineas; ++k) {
    auto* l = new TPolilineaCoords(&cjto);
    const double fijo = 430000 + (k % lineas + 0.5) * lado / lineas;
    for (int i = 0; i < puntos; ++i) {
      // Dividing by puntos - 1 puts a vertex on both ends of the side, so `puntos` must be at
      // least 2.
      const double v = 4580000 + lado * i / (puntos - 1);
      TPuntoCoord c;
      // v is built as a northing, so the second family swaps the two origins to turn it into an
      // easting and `fijo` into a northing.
      const vector2D xy = k < lineas ? vector2D(fijo, v) : vector2D(v - 4580000 + 430000, fijo - 430000 + 4580000);
      p.XY_a_Grados(xy, c, -1);
      l->Anyade_Punto(c);
    }
    l->Tipo_Polilinea = 1;
    // Must match the number given to Anyade_Capa above, which Busca_Capa looks up next.
    l->Num_Capa = 1;
    l->Capa = cjto.Capas.Busca_Capa(1);
    cjto.Polilineas.Inserta(l);
  }
  TParamsCreateVect plan;
  // With `celdas` at 0 the plan goes to Crea_MPVF with no level of its own; 10 asks for one level
  // of 10 × 10 cells.
  if (celdas > 0) {
    plan.Capas.push_back({0.00001, 1000, celdas, celdas});
  }
  DString e;
  const std::string f = (std::filesystem::temp_directory_path() / nombre).string();
  if (!Crea_MPVF(cjto, f.c_str(), plan, e, nullptr)) {
    std::fprintf(stderr, "build failed: %s\n", e.Texto());
    std::abort();
  }
  return f;
}

// Built on the first call and shared by the benchmarks after it: 2 × 200 lines of 400 vertices,
// 160,000 points. Callers ask for it before their timed loop, so the build is not measured.
const std::string& Mapa_10x10() {
  static const std::string f = Construye("senderix_bench_mpvf.mpvf", 200, 400, 20000, 10);
  return f;
}

class Vista : public IDC_Senderix {
 public:
  Vista(const TProyeccion& p, int ancho, int alto) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    Set_Proyeccion(p);
    Calcula_Transformacion();
  }

 private:
  // Declared before canvas_ so that it is destroyed after it: the canvas draws on this image's
  // HDC.
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

// Zooms the view to the whole map, its corners taken one map unit inside the edges and converted
// to coordinates.
void Encuadra(Vista& v, TMapaVectorialFast& m) {
  TPuntoCoord a, b;
  m.De_Mapa(m.Left + 1, m.Bottom + 1, a);
  m.De_Mapa(m.Right - 1, m.Top - 1, b);
  v.Zoom_Rect_Coord(TRectCoord(a, b), false);
}

void BM_Celda_Fria(benchmark::State& state) {
  TMapaVectorialFast m(nullptr);
  DString e;
  if (!m.Lee_Fichero(Mapa_10x10().c_str(), e, false)) state.SkipWithError(e.Texto());
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Empties the program's own cell cache only; the operating system may still hold the file's
    // pages.
    Cache_Celdas_MPVF().Vacia();
    state.ResumeTiming();
    // Steps through the 100 cells in turn: k = 37 asks for (3, 7), and k = 100 starts again at (0,
    // 0).
    auto c = m.Niveles[0]->Celda(k / 10 % 10, k % 10);
    if (!c) state.SkipWithError("cell missing");
    benchmark::DoNotOptimize(c->Num_Puntos());
    ++k;
  }
}
BENCHMARK(BM_Celda_Fria)->Unit(benchmark::kMillisecond);

void BM_Redibujo_100_Celdas_1920x1080(benchmark::State& state) {
  TMapaVectorialFast m(nullptr);
  DString e;
  if (!m.Lee_Fichero(Mapa_10x10().c_str(), e, false)) state.SkipWithError(e.Texto());
  Vista v(m.Proyeccion, 1920, 1080);
  Encuadra(v, m);
  m.Pinta_Mapa(v);  // warm
  for (auto _ : state) m.Pinta_Mapa(v);
  state.counters["frames_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Redibujo_100_Celdas_1920x1080)->Unit(benchmark::kMillisecond);

void BM_Construye_5M_Puntos(benchmark::State& state) {
  for (auto _ : state) {
    // 2 × 2,500 lines of 1,000 vertices make the 5,000,000 points. The time covers generating the
    // lines and removing the file as well as writing it.
    const std::string f = Construye("senderix_bench_mpvf_5m.mpvf", 2500, 1000, 100000, 0);
    std::filesystem::remove(f);
  }
}
BENCHMARK(BM_Construye_5M_Puntos)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Cuatro_Pintan_Uno_Enruta(benchmark::State& state) {
  TMapaVectorialFast m(nullptr);
  DString e;
  if (!m.Lee_Fichero(Mapa_10x10().c_str(), e, false)) state.SkipWithError(e.Texto());
  // Below the map's 100 cells, so whole-map draws cannot keep them all. The cache outlives this
  // benchmark, hence the limit put back at the end.
  Cache_Celdas_MPVF().Pon_Limite(40);  // evictions while they run
  double espera_max = 0, cerrojo_max = 0;
  for (auto _ : state) {
    std::atomic<bool> fin{false};
    std::atomic<int64_t> max_ns{0}, max_cerrojo_ns{0};
    std::vector<std::thread> hilos;
    for (int t = 0; t < 4; ++t)
      hilos.emplace_back([&] {
        // Each thread draws on a view of its own; only the map and the cell cache are shared.
        Vista v(m.Proyeccion, 800, 600);
        Encuadra(v, m);
        for (int i = 0; i < 5; ++i) m.Pinta_Mapa(v);
      });
    hilos.emplace_back([&] {
      TPolilineaCoords p(nullptr);
      int k = 0;
      while (!fin) {
        // The wait for the map file's lock alone, as any reader of the file meets it.
        {
          const auto t0 = std::chrono::steady_clock::now();
          // The inner block frees this lock before the cell request below, which is timed
          // separately.
          TCriticalSectionQOREntra l(&m.Fichero_Mapa.Cerrojo);
          const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
          int64_t actual = max_cerrojo_ns;
          // A failed exchange reloads `actual`, so the loop ends once ns is stored or a value at
          // least as large is there.
          while (ns > actual && !max_cerrojo_ns.compare_exchange_weak(actual, ns)) {
          }
        }
        const auto t0 = std::chrono::steady_clock::now();
        auto c = m.Niveles[0]->Celda(k / 10 % 10, k % 10);
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
        int64_t actual = max_ns;
        while (ns > actual && !max_ns.compare_exchange_weak(actual, ns)) {
        }
        // An empty cell has no first polyline to start from, so extraction is skipped.
        if (c && c->Num_Polilineas() > 0) {
          TPuntoCoord inicio;
          m.De_Mapa(c->Px(c->Polilineas[0].Primer_Punto), c->Py(c->Polilineas[0].Primer_Punto), inicio);
          m.Niveles[0]->Extrae_Polilinea(inicio, c->Polilineas[0].Id(), p);
        }
        ++k;
      }
    });
    // The four drawing threads come first in `hilos`. They must end before `fin` is set, and the
    // fifth is joined after it, since it loops until then.
    for (int t = 0; t < 4; ++t) hilos[size_t(t)].join();
    fin = true;
    hilos.back().join();
    // Nanoseconds to milliseconds, keeping the worst over all iterations: 5,000,000 ns gives 5.
    espera_max = std::max(espera_max, max_ns.load() * 1e-6);
    cerrojo_max = std::max(cerrojo_max, max_cerrojo_ns.load() * 1e-6);
  }
  Cache_Celdas_MPVF().Pon_Limite(mpvf::Max_Celdas_Cache);
  state.counters["max_cell_ms"] = espera_max;
  state.counters["max_lock_wait_ms"] = cerrojo_max;
}
BENCHMARK(BM_Cuatro_Pintan_Uno_Enruta)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
