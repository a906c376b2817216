// The 3D view's playback and its nearest-point search on Mesa's software
// renderer through the EGL binding, at 1280 x 720:
// - a followed 100,000-point track played at its animation time over the
//   layer chain of a 3601 x 3601 tile of 30 m cells at the budget of 100,000
//   vertices with a 2048-pixel map in 1024-pixel textures: one tick of the
//   play timer (the viewer's animator stepped, the camera moved after the
//   track, the view drawn with the track's time window) per iteration;
//   counter ticks per second;
// - the track point nearest to a window point over 10 tracks of 100,000
//   points (the matrices read once per search), and over one such track
//   point by point with IDCOpenGL::Proyecta (a matrix and a depth read each),
//   as the yardstick.
// Counter: LP_NUM_THREADS (unset: -1, one llvmpipe thread per core).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Animacion_visor_3d.h"
#include "Bench_datums.h"
#include "Capas_3d.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Enlace_egl.h"
#include "Frame_3d_comandas.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Modelo_visor_3d.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Relieve.h"
#include "Tracks_3d.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"
#include "Bench_hilos_gl.h"
#include "Bench_vista_3d.h"

namespace {

// A track of n points a second apart on a spiral 400 m above the ground,
// starting `giro` radians round.
TVolGPS* Track_Espiral(int n, double giro) {
  auto* t = new TVolGPS(nullptr);
  for (int i = 0; i < n; ++i) {
    const double a = giro + i * 0.002, r = 500 + i * 0.05;
    auto* p = new TPuntVol();
    p->Coord = Punto(r * std::cos(a), r * std::sin(a), float(1200 + 100 * std::sin(i * 0.01)));
    p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
    p->Alt_Suelo = 800;
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 8, 0, 0);
    p->Hora.Suma(TDifTemps(double(i)));
    t->Inserta_Punto(p, -1, false);
  }
  t->Calcula_Limites();
  return t;
}

// The viewer with the tile and, optionally, its map, in 1024-pixel textures;
// the camera that follows over its ground.
struct Escena : Escena_3D {
  TCamara_Frame_3D camara{vista};
  Escena(int n, double celda, bool con_mapa) : Escena_3D(n, celda, 1024, con_mapa) {
    camara.Altura_Terreno = [this](const TPuntoCoord& c, double d) { return visor.Get_Altura(c, d); };
  }
};

// One play tick with its repaint per iteration.
void BM_Tick_Play_Seguido(benchmark::State& st) {
  Escena e(3601, 30, true);
  if (!e.ok) return st.SkipWithError("no EGL");
  config->Numero_Triangulos_DEM.Set_Valor(100000);
  config->Vario_Beep_in_3D.Set_Valor(false);
  config->Regenerate_all3D__Automaticly.Set_Valor(false);
  TModeloVisor3D modelo(&e.utm);
  modelo.Asigna_Visor(&e.visor);
  TParamsCapas3D p;
  modelo.capas->Calcula_Parametros_Capas(Punto(0, 0), e.visor, e.vista, p, 0);
  p.con_texturas = true;
  DString error;
  if (!modelo.capas->Crea_Capas(Punto(0, 0), e.visor, e.vista, p, nullptr, true, error))
    return st.SkipWithError(error.Texto());
  TVolGPS* track = Track_Espiral(100000, 0);
  e.visor.Vuelos.Anyade_Track(track, -1);

  TNucleo_Frame_3D n(e.vista, e.camara);
  TAnimacion_Visor3D animacion(e.visor);
  TTracks3D tracks;
  tracks.Visor = &e.visor;
  tracks.Modelo = &modelo;
  tracks.Dc = &e.vista;
  tracks.Jugando = [&] { return n.Jugando; };
  tracks.Tiempo_Animacion = [&](TVolGPS& t, double& s) {
    TTemps hora;
    if (!animacion.Tiempo_Track(t, hora) || hora.Es_Nulo()) return false;
    s = hora.Segundos();
    return true;
  };
  tracks.Regenera_Tracks_3D();
  n.Visor = &e.visor;
  n.Animacion = &animacion;
  n.Iniciado = true;
  // As the main window: the viewer's animator takes the step.
  n.Paso_Play = [&](int ms) { e.visor.Paso_Animacion(ms); };
  int repintados = 0;
  n.Repinta = [&](bool) {
    e.vista.Borra_Pantalla();
    if (!e.vista.Actualiza()) return;
    modelo.Pinta(e.vista);
    tracks.Pinta_Tracks_3D(e.vista);
    glFinish();
    ++repintados;
  };
  n.Play_Tracks();
  // Half-way along the track.
  TTemps medio = track->Punto(50000).Hora;
  animacion.Anima_Desde(medio, 0);
  for (auto _ : st) n.TimerPlayTimer();
  if (repintados < int(st.iterations())) st.SkipWithError("a tick did not repaint");
  st.counters["ticks_per_s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["vertices"] = modelo.capas->Num_Quads();
  Hilos(st);
}
BENCHMARK(BM_Tick_Play_Seguido)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// arg 0: tracks of 100,000 points; 1: 1 projects point by point.
void BM_Punto_Track_Cercano(benchmark::State& st) {
  static Escena e(300, 30, false);
  if (!e.ok) return st.SkipWithError("no EGL");
  e.visor.Vuelos.Vacia();
  for (int i = 0; i < st.range(0); ++i) e.visor.Vuelos.Anyade_Track(Track_Espiral(100000, i * 0.6), -1);
  TNucleo_Frame_3D n(e.vista, e.camara);
  n.Visor = &e.visor;
  if (st.range(1))
    n.Proyecta_Pantalla = [&](const TPuntoCoord& c, vector2D& w) {
      bool visible = false;
      e.vista.Coord_a_Pantalla(c, w, visible, true);
    };
  e.vista.Borra_Pantalla();
  e.vista.Actualiza();
  int punto = 0;
  for (auto _ : st) {
    const TNucleo_Frame_3D::TCercano c = n.Punto_Track_Cercano(640, 360);
    punto = c.Punto;
    benchmark::DoNotOptimize(punto);
  }
  st.counters["points"] = double(st.range(0)) * 100000;
  Hilos(st);
}
BENCHMARK(BM_Punto_Track_Cercano)->Args({10, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return Main_Bench_3D(argc, argv); }
