// The route editor refreshed for a route of 500 waypoints (aim 100 ms), as
// every edit of a waypoint refreshes it: the route marked modified, the
// waypoint table refilled with its totals line, the current row set, the map
// view the editor asks to repaint drawn whole (base image rebuilt, the route
// with its waypoints on it, 1000 × 800) and the editor painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <cstdlib>
#include <memory>

#include "Baliza.h"
#include "Bench_datums.h"
#include "Bench_programa.h"
#include "Bench_widgets.h"
#include "Config_gps.h"
#include "Dib_ig.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Ruta.h"
#include "Unit_frame_edit_ruta.h"
#include "Unit_frame_tabla_rutas.h"
#include "Bench_visor.h"

namespace {

constexpr int kBalizas = 500;

TPuntoCoord Punto(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
  return c;
}

// A view that remembers the repaint asked for, so the benchmark draws it as
// the map frame would when its request comes through the queue.
class Vista : public IDC_Senderix {
 public:
  Vista(int ancho, int alto) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
  }
  void Pide_Repintado(const TOpcionesRepintado*) override { ++peticiones; }
  int peticiones = 0;

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

void BM_Refresca_Editor_Ruta_500(benchmark::State& state) {
  Carga_WGS84();
  if (!config) TConfig::Crea();
  Carpeta_Programa_Bench(SENDERIX_SOURCE_DIR);
  Vista dc(1000, 800);
  Visor_Bench visor(&dc);
  auto* ruta = new TRuta(&visor.Rutas);
  visor.Rutas.Anyade_Ruta(ruta, -1);
  // A zigzag of 500 waypoints about 200 m apart, with altitudes.
  for (int i = 0; i < kBalizas; ++i) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = DString("W").Anade_Entero(1000 + i);
    b->Descripcion = DString("Waypoint ").Anade_Entero(i);
    b->Coord = Punto(200.0 * (i % 50), 400.0 * (i / 50) + 150.0 * (i % 2));
    b->Coord.Altitud = float(300 + (i * 37) % 500);
    ruta->Inserta_Baliza(b, -1, false);
  }
  TRectCoord limites;
  ruta->Anyade_Limites(limites);
  dc.Zoom_Rect_Coord(limites, true);
  visor.Pinta_Vista();

  TFrame_Edit_Ruta editor;
  editor.resize(TFrame_Edit_Ruta::Ancho_Tabla + TFrame_Edit_Ruta::Ancho_Panel_Derecho, 400);
  editor.show();
  editor.Activa(ruta, &visor, 0);
  QCoreApplication::processEvents();
  QPixmap pintura(editor.size());
  int k = 0, repintados = 0;
  for (auto _ : state) {
    const int antes = dc.peticiones;
    editor.Refresca(k++ % kBalizas);
    if (dc.peticiones != antes) {
      dc.Redibujado_Total = true;
      visor.Pinta_Vista();
      ++repintados;
    }
    editor.render(&pintura);
    benchmark::DoNotOptimize(pintura.cacheKey());
  }
  state.counters["filas"] = double(editor.Frame_Tabla_Rutas1->Num_Filas());
  state.counters["mapas"] = double(repintados);
}
BENCHMARK(BM_Refresca_Editor_Ruta_500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
