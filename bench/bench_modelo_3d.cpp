// The terrain model on Mesa's software renderer through the EGL binding, at
// 1280 x 720: frames of the layer chain with its map textures and a
// 100,000-point 3D track (the budget of 100,000 vertices with 1024-pixel
// textures, and the default budget over a 1000 x 1000-cell grid with
// 4096-pixel textures); building the chain over a 3601 x 3601 tile of 30 m
// cells without textures; one layer rebuilt as the worker does it; the
// classic model of the default budget. Counters: LP_NUM_THREADS (unset: -1,
// one llvmpipe thread per core), vertices and the chain's memory in bytes.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Bench_datums.h"
#include "Capas_3d.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Modelo_visor_3d.h"
#include "Monitor_proc.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Relieve.h"
#include "Visor_senderix.h"
#include "Bench_hilos_gl.h"
#include "Bench_vista_3d.h"

namespace {

using Escena = Escena_3D;

int64_t Memoria_Cadena(TQuadsCapa& capas) {
  int64_t m = 0;
  for (TQuadsCapa* c = &capas; c; c = c->hija.get()) m += c->Memoria();
  return m;
}

// arg 0: grid side in cells; 1: cell size; 2: budget; 3: texture limit;
// 4: 1 draws the track too, 0 the terrain alone.
void BM_Fotograma_Capas(benchmark::State& st) {
  Escena e(int(st.range(0)), double(st.range(1)), int(st.range(3)), true);
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Numero_Triangulos_DEM.Set_Valor(int(st.range(2)));
  TModeloVisor3D modelo(&e.utm);
  modelo.Asigna_Visor(&e.visor);
  TParamsCapas3D p;
  modelo.capas->Calcula_Parametros_Capas(Punto(0, 0), e.visor, e.vista, p, 0);
  p.con_texturas = true;
  DString error;
  if (!modelo.capas->Crea_Capas(Punto(0, 0), e.visor, e.vista, p, nullptr, true, error))
    return st.SkipWithError(error.Texto());
  // The 3D track: 100,000 points on a spiral 200 m above the ground.
  std::vector<vector3D> track(100000);
  for (size_t i = 0; i < track.size(); ++i) {
    const double a = i * 0.002, r = 500 + i * 0.05;
    e.vista.Coord_a_3D(Punto(r * std::cos(a), r * std::sin(a), 1200), track[i]);
  }
  for (auto _ : st) {
    e.vista.Borra_Pantalla();
    modelo.Pinta(e.vista);
    if (st.range(4)) {
      e.vista.Asigna_Color(TColorIG::Rojo());
      e.vista.Pinta_Polilinea(track.data(), int(track.size()));
    }
    glFinish();
  }
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["layers"] = p.num_layers + p.num_layers_subdem;
  st.counters["side"] = p.num_polygons;
  st.counters["vertices"] = modelo.capas->Num_Quads();
  st.counters["memory"] = double(Memoria_Cadena(*modelo.capas));
  Hilos(st);
}
BENCHMARK(BM_Fotograma_Capas)
    ->Args({3601, 30, 100000, 1024, 1})
    ->Args({3601, 30, 100000, 1024, 0})
    ->Args({1000, 30, 1000, 4096, 1})
    ->Args({1000, 30, 1000, 4096, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The chain's vertices, normals and colours over a 3601 x 3601 tile; no map.
void BM_Crea_Capas(benchmark::State& st) {
  static Escena e(3601, 30, 1024, false);
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Numero_Triangulos_DEM.Set_Valor(int(st.range(0)));
  TQuadsCapaTotal capas(&e.utm);
  TParamsCapas3D p;
  capas.Calcula_Parametros_Capas(Punto(0, 0), e.visor, e.vista, p, 0);
  for (auto _ : st) {
    DString error;
    if (!capas.Crea_Capas(Punto(0, 0), e.visor, e.vista, p, nullptr, true, error))
      return st.SkipWithError(error.Texto());
  }
  st.counters["vertices"] = capas.Num_Quads();
  st.counters["memory"] = double(Memoria_Cadena(capas));
  Hilos(st);
}
BENCHMARK(BM_Crea_Capas)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One layer of the 100,000 budget rebuilt as the worker rebuilds it (the
// replacement built, its borders matched, its colours made); no map.
void BM_Regenera_Capa(benchmark::State& st) {
  static Escena e(3601, 30, 1024, false);
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Numero_Triangulos_DEM.Set_Valor(100000);
  TQuadsCapaTotal capas(&e.utm);
  TParamsCapas3D p;
  capas.Calcula_Parametros_Capas(Punto(0, 0), e.visor, e.vista, p, 0);
  DString error;
  if (!capas.Crea_Capas(Punto(0, 0), e.visor, e.vista, p, nullptr, true, error))
    return st.SkipWithError(error.Texto());
  // The finest ordinary layer (extra texture layers come after it).
  TQuadsCapa* capa = capas.Ultima_Capa();
  while (capa->padre && capa->num_x != p.num_polygons) capa = capa->padre;
  double paso = 0;
  for (auto _ : st) {
    paso = paso > 0 ? -capa->padre->dx : capa->padre->dx;
    const vector2D centro(430000 + paso, 4600000);
    TMonitorProc monitor;
    TQuadsCapa::Orden_Regeneracion_Thread(*capa, centro, e.visor, e.vista, monitor, nullptr, false);
    st.PauseTiming();
    capas.Pinta(e.vista);  // the takeover
    st.ResumeTiming();
  }
  st.counters["vertices"] = capa->num_x * capa->num_y;
  Hilos(st);
}
BENCHMARK(BM_Regenera_Capa)->Unit(benchmark::kMillisecond);

// The classic model of a 30 km square at the default budget, with its map
// texture (the classic model is built only when maps are loaded).
void BM_Modelo_Clasico(benchmark::State& st) {
  static Escena e(3601, 30, 1024, true);
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Numero_Triangulos_DEM.Set_Valor(1000);
  TModeloVisor3D modelo(&e.utm);
  modelo.Asigna_Visor(&e.visor);
  const TRectCoord zona(Punto(-15000, -15000), Punto(15000, 15000));
  for (auto _ : st) modelo.Regenera(e.vista, zona, true);
  st.counters["quads"] = modelo.quads.Num_Elems();
  Hilos(st);
}
BENCHMARK(BM_Modelo_Clasico)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Main_Bench_3D(argc, argv); }
