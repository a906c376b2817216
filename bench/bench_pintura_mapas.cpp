// Drawing maps: a loaded 10,000 x 10,000 24-bit picture in a 1920 x 1080
// view at 1:1 and zoomed out 4x (repaints with nearest-neighbour and smooth
// scaling, the first view that builds its sub-chart, panning inside it), the
// rotation of a 4,000 x 4,000 picture, and a chart set of 100 maps (20 of
// them opaque over the view) whose pictures a fake draws at no cost: the
// set's own work, the map under a point and adding a map.
#include <benchmark/benchmark.h>

#include <memory>

#include "Bench_datums.h"
#include "Bench_qt.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Proyecciones.h"
#include "Punt_utm.h"

namespace {

TPuntoCoord En_Metros(double este, double norte) {
  TPuntoUTM u(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0);
  TPuntoCoord c;
  c.Asigna_UTM(u);
  return c;
}

class Vista : public IDC_Senderix {
 public:
  Vista(int w, int h, double mpp) {
    imagen.Crea(w, h);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, w, h));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(En_Metros(0, 0), 1.0 / mpp);
  }
  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

void Calibra(TMapa& m, int w, int h, double este, double norte, double mpp) {
  m.Proyeccion_Mapa.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  m.Ancho = w;
  m.Alto = h;
  while (m.Puntos.Num() < 3) m.Puntos.Nuevo();
  const vector2D px[3] = {{0, 0}, {double(w), 0}, {0, double(h)}};
  for (int i = 0; i < 3; ++i) {
    m.Puntos.Punto(i).Pixel = px[i];
    m.Puntos.Punto(i).Activo = true;
    m.Puntos.Punto(i).Coordenada.Asigna_Grados(En_Metros(este + px[i].x * mpp, norte - px[i].y * mpp));
  }
  DString error;
  m.Calcula_Puntos_Proyectados(error);
  m.Crea_Matriz_Transformacion();
}

// The reference datum, the projections, and settings in a scratch folder
// that keep every map open.
void Prepara() {
  Carga_WGS84();
  if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
  if (!config) {
    std::string carpeta = (std::filesystem::temp_directory_path() / "senderix-bench-pintura-XXXXXX").string();
    if (!::mkdtemp(carpeta.data())) std::abort();
    config = new TConfig((carpeta + "/gps.ini").c_str());
    config->Num_Max_Mapas.Set_Valor(0);
  }
}

// The 10,000 x 10,000 map, made once (300 MB).
TMapa& Mapa_Grande() {
  static std::unique_ptr<TMapa> m = [] {
    Prepara();
    auto mapa = std::make_unique<TMapa>(nullptr);
    auto* d = new TDibIGformat;
    d->Crea(10000, -10000, 24);
    for (int y = 0; y < 10000; ++y) {
      uint8_t* f = d->Bits() + int64_t(y) * d->Bytes_Fila();
      for (int x = 0; x < 30000; ++x) f[x] = uint8_t(x * 7 + y * 3);
    }
    Calibra(*mapa, 10000, 10000, -5000, 5000, 1.0);
    mapa->Imagen = d;
    mapa->Imagen_Girada = d;
    return mapa;
  }();
  return *m;
}

// args: view metres per pixel, smooth scaling.
void BM_Repintado(benchmark::State& st) {
  TMapa& m = Mapa_Grande();
  Vista v(1920, 1080, double(st.range(0)));
  DString error;
  m.Pinta_Mapa(v, error, false, st.range(1) != 0, nullptr, nullptr, 2);
  for (auto _ : st) benchmark::DoNotOptimize(m.Pinta_Mapa(v, error, false, st.range(1) != 0, nullptr, nullptr, 2));
}
BENCHMARK(BM_Repintado)->Args({1, 0})->Args({1, 1})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

// A view that has to build its sub-chart first.
void BM_Primera_Vista(benchmark::State& st) {
  TMapa& m = Mapa_Grande();
  Vista v(1920, 1080, double(st.range(0)));
  DString error;
  for (auto _ : st) {
    m.Refresca_Subchart = true;
    benchmark::DoNotOptimize(m.Pinta_Mapa(v, error, false, false, nullptr, nullptr, 2));
  }
}
BENCHMARK(BM_Primera_Vista)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Panning by 10 pixels to and fro inside the sub-chart's margin.
void BM_Paneo(benchmark::State& st) {
  TMapa& m = Mapa_Grande();
  Vista v(1920, 1080, 1.0);
  DString error;
  m.Refresca_Subchart = true;
  m.Pinta_Mapa(v, error, false, false, nullptr, nullptr, 2);
  int paso = 0;
  for (auto _ : st) {
    v.Zoom_Escala_Centro(En_Metros((paso++ % 2) * 10.0, 0), 1.0);
    benchmark::DoNotOptimize(m.Pinta_Mapa(v, error, false, false, nullptr, nullptr, 2));
  }
}
BENCHMARK(BM_Paneo)->Unit(benchmark::kMillisecond);

// Rotating a 4,000 x 4,000 picture as the map's thread does (pre-filled
// dark grey, the picture turned by the negated angle).
void BM_Rotacion(benchmark::State& st) {
  TDibIGformat d;
  d.Crea(4000, -4000, 24);
  d.Rellena_Color(TColorIG(0x336699));
  double a = 0.5;
  for (auto _ : st) {
    TDibIGformat girada;
    benchmark::DoNotOptimize(girada.Rota(d, -a, TColorIG(0x777777), false, TColorIG(0x777777), nullptr));
    a = a > 0.5 ? 0.5 : 0.6;
  }
}
BENCHMARK(BM_Rotacion)->Unit(benchmark::kMillisecond)->Iterations(4);

// A picture that the viewer path draws onto the context itself, at no cost.
class TDibGratis : public TDibIGformat {
 public:
  bool Es_Imagen_Grande() const override { return true; }
  bool Lee_Zona(const TRectIG&, const TRectIG&, TParamsSubTDib* p) override {
    if (p) p->estado = 2;
    return true;
  }
};

// 100 maps: 20 opaque pictures over the view, 80 beside it.
struct Cjto100 {
  TCjtoCharts set{nullptr};
  Cjto100() {
    Prepara();
    for (int i = 0; i < 100; ++i) {
      auto* m = new TMapa(nullptr);
      auto* d = new TDibGratis;
      d->Crea(1, 1, 24);
      const bool encima = i < 20;
      Calibra(*m, 1000, 600, encima ? -1000.0 + i * 30 : 5000.0 + i * 1000, encima ? 600.0 - i * 20 : 0, 2.0);
      m->Imagen = d;
      m->Imagen_Girada = d;
      DString error;
      set.Anyade_Mapa(m, error);
    }
  }
};

void BM_Cjto_Pinta_100(benchmark::State& st) {
  static Cjto100 c;
  Vista v(1920, 1080, 1.0);
  for (auto _ : st) c.set.Pinta_Mapas(v, true, false, nullptr, true, false, false, 1, nullptr);
}
BENCHMARK(BM_Cjto_Pinta_100)->Unit(benchmark::kMillisecond);

void BM_Cjto_Mapa_En_Punto_100(benchmark::State& st) {
  static Cjto100 c;
  const TPuntoCoord p = En_Metros(100000, 100000);  // under no map: every map is asked
  for (auto _ : st) benchmark::DoNotOptimize(c.set.Mapa_En_Punto(p, nullptr));
}
BENCHMARK(BM_Cjto_Mapa_En_Punto_100)->Unit(benchmark::kMicrosecond);

void BM_Cjto_Anyade_Mapa(benchmark::State& st) {
  static Cjto100 c;
  for (auto _ : st) {
    auto* m = new TMapa(nullptr);
    Calibra(*m, 100, 100, 0, 0, 1.5);
    DString error;
    c.set.Anyade_Mapa(m, error);
    st.PauseTiming();
    c.set.Quita_Mapa(m);
    st.ResumeTiming();
  }
}
BENCHMARK(BM_Cjto_Anyade_Mapa)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Qt(argc, argv); }
