// Rebuilding the waypoint-track proximity table for a document with many
// waypoints and long tracks: 20 tracks of 20 000 points wandering over the
// same valley and 20 000 waypoints spread over it.
#include <benchmark/benchmark.h>

#include <random>

#include "Bench_datums.h"
#include "Cjtos_elementos.h"
#include "Tabla_proximidad_wpts_tracks.h"

namespace {

// Stands in for the viewer as the table's source: the table reaches the tracks and waypoint lists
// through these two overrides.
struct Documento : TFuenteProximidad {
  TVecVuelos vuelos;
  TVecBalizas listas;
  TVecVuelos* Vec_Vuelos() override { return &vuelos; }
  TVecBalizas* Vec_Balizas() override { return &listas; }
};

void Llena(Documento& d, int tracks, int puntos, int balizas) {
  std::mt19937_64 r(99);
  std::normal_distribution<double> paso(0, 1e-4);
  for (int t = 0; t < tracks; ++t) {
    auto* v = new TVolGPS(nullptr);
    v->Puntos.Reserva(puntos, true);
    TPuntoCoord c(2.0 + 0.01 * t, 42.5, 1000);
    for (int i = 0; i < puntos; ++i) {
      c.Longitud += paso(r);
      c.Latitud += paso(r);
      v->Puntos.Nuevo_Elem().Coord = c;
    }
    v->Recalculate(false);
    d.vuelos.Anyade_Track(v, -1);
  }
  std::uniform_real_distribution<double> lon(1.9, 2.3), lat(42.3, 42.7);
  for (int l = 0; l < 4; ++l) {
    auto* lista = new TBalizas(nullptr);
    // The waypoints are split over four lists, 5,000 in each for 20,000; a count that is not a
    // multiple of four loses its remainder. One in three gets a radius of 50, the others 0.
    for (int i = 0; i < balizas / 4; ++i) {
      auto* b = new TBaliza(lista);
      b->Coord = TPuntoCoord(lon(r), lat(r), 0);
      b->Radio = float(i % 3 == 0 ? 50 : 0);
      lista->Inserta_Baliza(b, -1, false);
    }
    lista->Marca_Modificado();
    d.listas.Anyade_Elemento(lista, 0);
  }
}

void BM_Recalcula_Tabla(benchmark::State& state) {
  Carga_WGS84();
  Documento d;
  Llena(d, 20, 20000, int(state.range(0)));
  TTablaProximidades tabla;
  tabla.Visor = &d;
  for (auto _ : state) {
    // The same table is rebuilt over an unchanged document, so iterations after the first start
    // from a filled table.
    tabla.Recalcula();
    benchmark::DoNotOptimize(tabla.Entradas.Num_Elems());
  }
  state.counters["waypoints"] = double(state.range(0));
}
BENCHMARK(BM_Recalcula_Tabla)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
