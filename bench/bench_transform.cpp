// The world-to-pixel transform that every painter runs for each point: ten
// million track points through the inline path (affine and tilted) and
// through the virtual conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "Idc_vector.h"

namespace {

constexpr int kPuntos = 10'000'000;

class Transformacion : public TInterfaceGraficoCVAR {
 public:
  // Both cases share the same shift, scale and rotation; the tilted one multiplies one more matrix
  // in front and sets the projective flag.
  explicit Transformacion(bool tilt) {
    TMatriz3 m = TMatriz3::Producto(TMatriz3::Traslacion({400, 300}),
                                    TMatriz3::Producto(TMatriz3::Escala(0.02), TMatriz3::Rotacion(0.3)));
    if (tilt) {
      TMatriz3 p;
      p.m[7] = -0.0005;
      m = TMatriz3::Producto(p, m);
      Pon_Proyectiva(true);
    }
    Asigna_Matriz(m);
  }
  // Has to agree with the scale factor built into the matrix above.
  double Escala() const override { return 0.02; }
};

const std::vector<vector2D>& Track() {
  static const std::vector<vector2D> v = [] {
    std::vector<vector2D> r(kPuntos);
    double x = 430000, y = 4580000;
    for (int i = 0; i < kPuntos; ++i) {
      // The steps in x cancel out every 7 points and those in y every 5, so the track stays within
      // 430000 - 6 to 430000 and 4580000 - 3 to 4580000 however long it gets.
      x += (i % 7) - 3;
      y += (i % 5) - 2;
      r[i] = {x, y};
    }
    return r;
  }();
  return v;
}

void Mapea(benchmark::State& st, bool tilt, bool virtual_) {
  // The first caller builds the track here, before the timed loop; later benchmarks reuse it.
  const auto& p = Track();
  Transformacion t(tilt);
  const TInterfaceGraficoCVAR& iface = t;
  std::vector<TPointIG> out(kPuntos);
  for (auto _ : st) {
    int visibles = 0;
    // The path is chosen once per pass, outside the point loops, so the test adds nothing per
    // point.
    if (virtual_)
      for (int i = 0; i < kPuntos; ++i) visibles += iface.Vector2D_a_Pixel(p[i], out[i]);
    else
      for (int i = 0; i < kPuntos; ++i) visibles += t.Transforma_Pixel(p[i], out[i]);
    benchmark::DoNotOptimize(visibles);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kPuntos);
}

void BM_Transforma_Pixel_Afin(benchmark::State& st) { Mapea(st, false, false); }
void BM_Transforma_Pixel_Inclinado(benchmark::State& st) { Mapea(st, true, false); }
// Uses the untilted matrix, so its time compares directly with the affine inline run.
void BM_Vector2D_a_Pixel_Virtual(benchmark::State& st) { Mapea(st, false, true); }

BENCHMARK(BM_Transforma_Pixel_Afin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transforma_Pixel_Inclinado)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector2D_a_Pixel_Virtual)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
