// The raster undo of the DEM brush and the memory plan of the map merge.
// A brush stroke of 200 dabs of 33 x 33 cells across a 20000 x 20000 grid is
// recorded cell by cell (bytes_held: the tiles made; a block of the whole
// grid would hold 1.6 GB), and the strips and tiles a 30000 x 30000 merge is
// painted in give its peak pixel memory for a whole-image writer and for the
// RMAP writer's row blocks (peak_bytes: one strip of 24-bit pixels plus the
// off-screen tile of 32-bit pixels; the writer's own block comes on top).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Raster_undo.h"
#include "Visor_senderix_unir_mapas.h"

namespace {

class TRegistroBench : public TRasterUndo {
 public:
  TRegistroBench() : TRasterUndo(nullptr) {
    Ancho_Grid = Alto_Grid = 20000;
    Marcador = 0x7fff;
  }
};

void BM_Brush_Stroke_20000(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    TRegistroBench r;
    for (int d = 0; d < 200; ++d) {
      const int cx = 2000 + d * 40, cy = 9000 + (d % 20) * 10;
      for (int f = cy - 16; f <= cy + 16; ++f)
        for (int c = cx - 16; c <= cx + 16; ++c) r.Guarda_Valor(c, f, (c + f) & 0x3ff);
    }
    bytes = r.Bytes_Celdas();
    if (bytes == 0) state.SkipWithError("no tiles recorded");
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes_held"] = double(bytes);
  state.counters["whole_grid_bytes"] = 20000.0 * 20000.0 * 4.0;
  state.SetItemsProcessed(state.iterations() * 200 * 33 * 33);
}
BENCHMARK(BM_Brush_Stroke_20000)->Unit(benchmark::kMillisecond);

void BM_Merge_Plan_30000(benchmark::State& state) {
  const int bloque = int(state.range(0));
  unir_mapas::TPlan p;
  for (auto _ : state) {
    p = unir_mapas::Planifica(30000, 30000, bloque, bloque);
    benchmark::DoNotOptimize(p);
  }
  const double franja = 30000.0 * 3 * p.Alto_Franja;
  const double tesela = 4.0 * p.Ancho_Tesela * p.Alto_Franja;
  state.counters["strips"] = p.Franjas;
  state.counters["tiles"] = p.Teselas;
  state.counters["peak_bytes"] = franja + tesela;
}
BENCHMARK(BM_Merge_Plan_30000)->Arg(-1)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
