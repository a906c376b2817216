// The viewer's searches that run on every mouse move: the waypoint under
// the pointer over 100,000 waypoints of one visible list, and the nearest
// track point over a visible track of 1,000,000 points (screen positions as
// the last paint stored them).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "Bench_datums.h"
#include "Idc_senderix.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Visor_senderix.h"

namespace {

class Visor_Bench : public TVisor_Senderix {
 public:
  using TVisor_Senderix::TVisor_Senderix;
  void Pide_Repintado(const TOpcionesRepintado*) override {}
  void Actualiza_Estado_Comandas() override {}
  void Pinta_Vista() override {}
};

// A 1000 x 800 view over UTM zone 31 at 20 m per pixel.
class Vista : public IDC_Senderix {
 public:
  Vista() {
    Pon_Rect(TRectIG(0, 0, 1000, 800));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(Punto(0, 0), 1.0 / 20);
  }
  static TPuntoCoord Punto(double este, double norte) {
    TPuntoCoord c;
    c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0));
    return c;
  }
};

void BM_Baliza_En_Pixel(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* l = new TBalizas(nullptr, 0);
  std::mt19937_64 r(3);
  std::uniform_real_distribution<double> u(-10000, 10000);
  for (int i = 0; i < 100000; ++i) {
    auto* b = new TBaliza(nullptr);
    b->Coord = Vista::Punto(u(r), u(r));
    l->Inserta_Baliza(b, -1, false);
  }
  l->Fichero.Asigna("/bench/lista.wpt");
  visor.Anyade_Balizas(l);
  const TPointIG p(503, 397);
  TPuntoCoord c;
  dc.Pixel_a_Coord(p, c);
  for (auto _ : state) {
    double mejor = 0;
    benchmark::DoNotOptimize(visor.Baliza_En_Pixel(p, c, mejor, dc));
  }
}
BENCHMARK(BM_Baliza_En_Pixel)->Unit(benchmark::kMillisecond);

void BM_Busca_Punto_Track_Cercano(benchmark::State& state) {
  Carga_WGS84();
  Vista dc;
  Visor_Bench visor(&dc);
  auto* t = new TVolGPS(nullptr);
  t->Puntos.Reserva(1000000, true);  // as the track readers keep points
  for (int i = 0; i < 1000000; ++i) {
    TPuntVol& p = t->Puntos.Nuevo_Elem();
    p.Pos_Pantalla[0] = i % 1000;
    p.Pos_Pantalla[1] = (i / 1000) % 800;
  }
  visor.Vuelos.Anyade_Track(t, -1);
  for (auto _ : state) {
    double d = 0;
    int track = 0, punto = 0;
    visor.Busca_Punto_Track_Cercano(TPointIG(2000, 2000), d, track, punto);
    benchmark::DoNotOptimize(punto);
  }
}
BENCHMARK(BM_Busca_Punto_Track_Cercano)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
