// What a right click in the 3D view costs: the search of the frame
// (TFrame_3D::Selecciona_Punto hands it to TEdicion_Frame_3D) over 10,000
// waypoints and 1,000,000 track points (ten tracks) at 1280 x 720, clicked
// where nothing lies, so that every search runs to its end: route points,
// waypoints raised over the ground, mobiles, track points. The camera's
// matrices are read once per search and points are projected on the
// processor, with no depth read. The ground under the waypoints is a smooth
// relief function standing for the terrain model's lookup.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Bench_datums.h"
#include "Config_gps.h"
#include "Edicion_frame_3d.h"
#include "Frame_3d_comandas.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"
#include "Bench_vista_3d.h"

namespace {

struct Escena {
  Vista2D dc2d;
  Visor_Bench visor{&dc2d};
  TProyeccion utm;
  IDC_3D_Coords dc;
  TCamara_Frame_3D camara{dc};
  TNucleo_Frame_3D nucleo{dc, camara};
  TEdicion_Frame_3D edicion{dc, camara, nucleo};

  Escena() {
    Carga_WGS84();
    if (!config) {
      config = new TConfig((std::filesystem::temp_directory_path() / "senderix-bench-seleccion-3d.ini").c_str());
      config->Datum.Set_Valor(0);
    }
    config->Proporcion_Z.Set_Valor(1.0);
    utm.Copia(dc2d.Get_Proyeccion());
    // 10,000 waypoints on a 100 x 100 grid of 100 m, 50 m over the ground.
    TBalizas& lista = visor.Balizas_Activas();
    for (int i = 0; i < 10000; ++i) {
      auto* b = new TBaliza(nullptr);
      b->Coord = Punto(-5000 + 100.0 * (i % 100), -5000 + 100.0 * (i / 100), 850);
      lista.Inserta_Baliza(b, -1, false);
    }
    // Ten flights of 100,000 points, spirals over the same area.
    for (int t = 0; t < 10; ++t) {
      auto* v = new TVolGPS(nullptr);
      for (int j = 0; j < 100000; ++j) {
        auto* p = new TPuntVol();
        const double a = j * 0.001 + t, r = 500 + j * 0.04;
        p->Coord = Punto(r * std::cos(a), r * std::sin(a), float(1000 + t * 50 + j * 0.01));
        v->Inserta_Punto(p, -1, false);
      }
      v->Calcula_Limites();
      visor.Vuelos.Anyade_Track(v, -1);
    }
    camara.Altura_Terreno = [](const TPuntoCoord& c, double) {
      return 800 + 300 * std::sin(c.Longitud * 50) * std::cos(c.Latitud * 40);
    };
    nucleo.Visor = &visor;
    dc.Proyeccion_Vista = dc.Proyeccion_Modelo = &utm;
    dc.Rect_Ventana = TRectIG(0, 0, 1280, 720);
    dc.Ancho_Ventana = 1280;
    dc.Alto_Ventana = 720;
    dc.Modo_Perspectiva();
    dc.Objetivo = Punto(0, 0, 800);
    dc.Inclinacion = 0.6;
    dc.Distancia = 6000;
    dc.Plano_Cercano = 1;
    dc.Plano_Lejano = 100000;
    dc.Calcula_Matriz_Vista();
    dc.Calcula_Matriz_Proyeccion();
  }
};

void BM_Selecciona_Punto(benchmark::State& st) {
  static Escena escena;
  // A corner of the window over the sky: nothing within 20 pixels.
  int encontrados = 0;
  for (auto _ : st) encontrados += escena.edicion.Selecciona_Punto(2, 2);
  st.counters["found"] = encontrados;
  st.counters["points"] = 1010000;
}
BENCHMARK(BM_Selecciona_Punto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Main_Bench_3D(argc, argv); }
