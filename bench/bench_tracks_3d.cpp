// The 3D view's tracks on Mesa's software renderer through the EGL binding:
// rebuilding the lines of 10 shown flights of 100,000 points over the layered
// terrain model (ground altitudes included; over the last lines and from
// none), extending a live flight by its
// new points (time per added point), and a 1280 x 720 frame of one
// 100,000-point flight drawn 2 pixels wide as its upper line only (mode 0,
// the default) and with its ground line too (mode 1). Counter:
// LP_NUM_THREADS (unset: -1, one llvmpipe thread per core).
//
// Rebuild on one core (CPU time, a shared 8-core VM): over the last lines
// 0.24-0.26 s, from none 0.30-0.39 s (one conversion per point outside
// space mode; with two: 0.30-0.36 s and 0.40-0.45 s). Of a build from none,
// about a third is the first touch of the fresh pointer arrays of the lines
// (24 MB cleared on allocation), a sixth the fresh 2 MB blocks of the line
// points, a quarter the ground altitudes (a conversion into the terrain's
// projection and an interpolation per point), a sixth the one conversion.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Bench_datums.h"
#include "Capas_3d.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Modelo_visor_3d.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Punt_vol.h"
#include "Relieve.h"
#include "Tracks_3d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"
#include "Bench_hilos_gl.h"
#include "Bench_vista_3d.h"

namespace {

// Point i of flight k: a spiral 400 m above a 800 m plateau, one a second.
TPuntVol* Punto_Vuelo(int k, int i) {
  auto* p = new TPuntVol();
  const double a = i * 0.002 + k, r = 500 + i * 0.05 + 30 * k;
  p->Coord = Punto(r * std::cos(a), r * std::sin(a), 1200);
  p->Alt_GPS = p->Alt_Baro = 1200.f;
  p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 10, 0, 0);
  p->Hora.Suma(TDifTemps(double(i)));
  return p;
}

TVolGPS* Vuelo(int k, int puntos) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < puntos; ++i) t->Inserta_Punto(Punto_Vuelo(k, i), -1, false);
  t->Color = TColorIG::Rojo();
  return t;
}

// A viewer with a relief of 1000 x 1000 cells of 30 m at 800 m, its layered
// terrain model and a 1280 x 720 context looking at the flights.
struct Escena {
  Vista2D dc;
  Visor_Bench visor{&dc};
  TProyeccion utm;
  TVentanaEGL ventana;
  IDC_3D_Coords vista;
  std::unique_ptr<TModeloVisor3D> modelo;
  TTracks3D tracks;
  bool ok = false;

  Escena() {
    Carga_WGS84();
    if (!config) {
      config = new TConfig((std::filesystem::temp_directory_path() / "senderix-bench-tracks-3d.ini").c_str());
      config->Datum.Set_Valor(0);  // the only datum loaded
    }
    config->Espesor_Track_3D.Set_Valor(2);
    config->Colorear.Set_Valor(-1);
    utm.Copia(dc.Get_Proyeccion());
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    r->dem->Crea_Vacia(p, 430000 - 15000, 4600000 - 15000, 430000 + 15000, 4600000 + 15000, 30, 30);
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c) r->dem->Asigna_Altura(c, f, 800);
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
    if (!Abre_Contexto_3D(ventana, vista, utm, TColorIG::Blanco(), 1024, 12000)) return;
    DString error;
    config->Numero_Triangulos_DEM.Set_Valor(1000);
    modelo = std::make_unique<TModeloVisor3D>(&utm);
    modelo->Asigna_Visor(&visor);
    TParamsCapas3D params;
    modelo->capas->Calcula_Parametros_Capas(Punto(0, 0), visor, vista, params, 0);
    if (!modelo->capas->Crea_Capas(Punto(0, 0), visor, vista, params, nullptr, true, error)) return;
    tracks.Visor = &visor;
    tracks.Modelo = modelo.get();
    tracks.Dc = &vista;
    ok = true;
  }
  ~Escena() { tracks.Lista.Vacia(); }
};

// The frame's rebuild of every shown track's lines; arg 1: from no lines
// (the first build after the view opens), 0: over the lines of the last one.
void BM_Regenera_Tracks_3D(benchmark::State& st) {
  Escena e;
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
  for (int k = 0; k < 10; ++k) e.visor.Vuelos.Anyade_Track(Vuelo(k, 100000), -1);
  e.tracks.Regenera_Tracks_3D();
  for (auto _ : st) {
    if (st.range(0)) {
      st.PauseTiming();
      e.tracks.Lista.Vacia();
      st.ResumeTiming();
    }
    e.tracks.Regenera_Tracks_3D();
  }
  st.counters["points"] = 10 * 100000;
  Hilos(st);
}
BENCHMARK(BM_Regenera_Tracks_3D)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

// A live flight of 100,000 points gaining arg points at a time: the time per
// added point.
void BM_Extiende_Track(benchmark::State& st) {
  Escena e;
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
  TVolGPS* t = Vuelo(0, 100000);
  e.visor.Vuelos.Anyade_Track(t, -1);
  e.tracks.Regenera_Tracks_3D();
  const int n = int(st.range(0));
  int siguiente = 100000;
  for (auto _ : st) {
    st.PauseTiming();
    for (int i = 0; i < n; ++i) t->Inserta_Punto(Punto_Vuelo(0, siguiente++), -1, false);
    st.ResumeTiming();
    e.tracks.Actualiza_Track_3D(*t, false);
  }
  st.SetItemsProcessed(st.iterations() * n);
  st.counters["per_point_us"] =
      benchmark::Counter(double(st.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Hilos(st);
}
BENCHMARK(BM_Extiende_Track)->Arg(1)->Arg(100)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One frame of a 100,000-point flight at 1280 x 720, width 2; arg: [3D]
// Modo_Pintar_Track_Suelo_3D (0 the upper line, 1 with the ground line).
void BM_Fotograma_Vuelo(benchmark::State& st) {
  Escena e;
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Modo_Pintar_Track_Suelo_3D.Set_Valor(int(st.range(0)));
  e.visor.Vuelos.Anyade_Track(Vuelo(0, 100000), -1);
  e.tracks.Regenera_Tracks_3D();
  // The first frame compiles llvmpipe's shaders.
  e.tracks.Pinta_Tracks_3D(e.vista);
  glFinish();
  for (auto _ : st) {
    e.vista.Borra_Pantalla();
    e.tracks.Pinta_Tracks_3D(e.vista);
    glFinish();
  }
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  Hilos(st);
}
BENCHMARK(BM_Fotograma_Vuelo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Main_Bench_3D(argc, argv); }
