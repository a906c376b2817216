// The moving map's handling of one live fix apart from its paint: the mobile
// takes the fix and the view follows it (mode 3, which scrolls on every fix),
// as at ten fixes a second; the repaint it asks for only posts a request.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "Bench_datums.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"
#include "Bench_visor.h"

namespace {

TPuntoCoord Punto(double este, double norte) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
  return c;
}

void BM_Nuevo_Punto_Moving_Map(benchmark::State& state) {
  Carga_WGS84();
  IDC_Senderix dc;
  dc.Pon_Rect(TRectIG(0, 0, 1000, 800));
  dc.W.m[4] = -1;
  TProyeccion p;
  p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  dc.Set_Proyeccion(p);
  dc.Calcula_Transformacion();
  dc.Zoom_Escala_Centro(Punto(0, 0), 1.0 / 10);
  Visor_Bench visor(&dc);
  auto* m = new TMapa(nullptr);
  if (!m->Calibra_Rectangulo(TRectCoord(Punto(-50000, -50000), Punto(50000, 50000)), 10000, 10000,
                             dc.Get_Proyeccion()))
    std::abort();
  DString error;
  visor.Charts.Anyade_Mapa(m, error);
  const int i = visor.Flota.Busca_o_Crea_Movil(0, "");
  TTempsUTC hora;
  hora.Pon_Ahora();
  hora.Suma(TDifTemps(-3600.0));
  int k = 0;
  for (auto _ : state) {
    TDatosGPSActual d;
    d.Coord = Punto(3.0 * (k % 10000), 1.0 * (k % 10000));
    hora.Suma(TDifTemps(0.1));
    d.Hora = hora;
    d.Fix = true;
    d.Estado_Enlace = ENLACE_DATOS;
    benchmark::DoNotOptimize(visor.Nuevo_Punto_Moving_Map(i, d, true));
    ++k;
  }
}
BENCHMARK(BM_Nuevo_Punto_Moving_Map)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (config) config->GravarTrack_MovingMap.Set_Valor(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
