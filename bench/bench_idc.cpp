// Drawing into an off-screen picture: the line path every painter uses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Angulos.h"
#include "Objetos_idc.h"

namespace {

class IDC_Imagen : public IDC {
 public:
  IDC_Imagen(int w, int h) : canvas_(nullptr) {
    imagen_.Crea(w, h);
    canvas_ = TCanvasIG(imagen_.Get_HDC());
    Set_Canvas(&canvas_);
  }
  void Tamanyo(int& w, int& h) const override {
    w = imagen_.Ancho();
    h = imagen_.Alto();
  }

 private:
  TImagenIG imagen_;
  TCanvasIG canvas_;
};

struct Segmento {
  int x1, y1, x2, y2;
};

// Segments of 50 pixels in random directions, starting anywhere in the picture.
std::vector<Segmento> Segmentos(int n, int w, int h) {
  Inicia_Aleatorio(12345);
  std::vector<Segmento> v(static_cast<size_t>(n));
  for (Segmento& s : v) {
    s.x1 = Aleatorio(w);
    s.y1 = Aleatorio(h);
    double a = Aleatorio(3600) * M_PI / 1800.0;
    s.x2 = s.x1 + int(std::lround(50 * std::cos(a)));
    s.y2 = s.y1 + int(std::lround(50 * std::sin(a)));
  }
  return v;
}

// 100,000 segments of 50 px, width 1, into a 1920 x 1080 picture.
void BM_Idc_Lineas(benchmark::State& state) {
  IDC_Imagen dc(1920, 1080);
  std::vector<Segmento> v = Segmentos(100000, 1920, 1080);
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  for (auto _ : state) {
    for (const Segmento& s : v) dc.Pinta_Linea(s.x1, s.y1, s.x2, s.y2);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(v.size()));
}
BENCHMARK(BM_Idc_Lineas)->Unit(benchmark::kMillisecond);

// The same through polylines of 20 segments with the double own style.
void BM_Idc_Polilineas_Doble(benchmark::State& state) {
  IDC_Imagen dc(1920, 1080);
  std::vector<Segmento> v = Segmentos(21 * 1000, 1920, 1080);
  std::vector<TPointIG> p(v.size());
  // Chains of 50-pixel steps.
  for (size_t i = 0; i < v.size(); ++i)
    p[i] = i % 21 == 0 ? TPointIG(v[i].x1, v[i].y1)
                       : p[i - 1] + TPointIG(v[i].x2 - v[i].x1, v[i].y2 - v[i].y1);
  dc.Set_Brocha(TColorIG::Amarillo());
  for (auto _ : state) {
    for (size_t i = 0; i + 21 <= p.size(); i += 21) {
      dc.Set_Pluma(TColorIG::Negro(), 5, ESTILO_DOBLE);
      dc.Pinta_Polilinea(&p[i], 21, nullptr, 5);
    }
  }
}
BENCHMARK(BM_Idc_Polilineas_Doble)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
