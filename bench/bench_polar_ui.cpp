// The polar editor's chart redrawn with a track of 10,000 descending points
// over the polar's points and curve (rebuilding its series and painting it
// into an offscreen picture); the yardstick is QPainter drawing the same
// 10,000 circles, 8 marks and curve straight into the same picture.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Bench_widgets.h"
#include "Polar.h"
#include "Unit_form_edit_polar.h"
#include "Vol_gps.h"

namespace {

// Test data that both benchmarks draw, so the chart and the plain QPainter version work on
// identical track points.
struct Datos {
  Datos() {
    const std::pair<double, double> puntos[] = {{25.0, 1.35}, {30.0, 1.15}, {35.0, 1.1}, {40.0, 1.25},
                                                {45.0, 1.55}, {50.0, 2.0},  {55.0, 2.5}, {60.0, 3.1}};
    // The pairs hold speed first and sink second, while TPuntPolar takes them the other way round:
    // {25.0, 1.35} goes in as {1.35, 25.0, true}.
    for (const auto& [v, s] : puntos) polar.Puntos.Inserta(TPuntPolar{s, v, true});
    polar.Ajusta_Formula();
    for (int i = 0; i < 10000; ++i) {
      auto* p = new TPuntVol(&track);
      // The fractional part of i times an irrational-looking step scatters the speeds over 7 to 17
      // without a random generator, so each run gets the same points; i = 1 gives about 13.18.
      p->Velocidad = float(7 + 10 * std::fmod(i * 0.6180339887, 1.0));
      // A different step keeps sink from following speed; values run from -0.8 down to about -2.8,
      // never positive, so each point descends.
      p->Vario = float(-0.8 - 2.0 * std::fmod(i * 0.4142135623, 1.0));
      track.Inserta_Punto(p, -1, false);
    }
  }
  TPolar polar;
  TVolGPS track{nullptr};
};

Datos& D() {
  static Datos d;
  return d;
}

void BM_Grafica_Polar_Track_10000(benchmark::State& state) {
  TGraficaPolar g;
  g.resize(300, 320);
  QImage img(g.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    g.Dibuja(D().polar, &D().track);
    g.render(&img);
  }
  state.counters["puntos"] = double(g.Serie_Track.size());
}
BENCHMARK(BM_Grafica_Polar_Track_10000)->Unit(benchmark::kMillisecond);

void BM_QPainter_Mismos_Puntos(benchmark::State& state) {
  QImage img(300, 320, QImage::Format_ARGB32_Premultiplied);
  std::vector<QPointF> puntos, curva;
  // Speed takes 3 pixels per km/h (10 m/s lands at x = 160) and sink 80 pixels per m/s (-1 lands
  // at y = 104), which keeps every circle inside the 300 x 320 picture.
  for (int i = 0; i < D().track.Num_Puntos(); ++i)
    puntos.emplace_back(52 + D().track.Velocidad_Punto(i) * 3.6 * 3, 24 + -D().track.Vario_Punto(i) * 80);
  for (int k = 0; k < 400; ++k) curva.emplace_back(52 + k * 0.6, 24 + 100 + 40 * std::sin(k * 0.01));
  for (auto _ : state) {
    // Scoped to one iteration: the painter must end before the next one opens on the same image.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(img.rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::red);
    for (const QPointF& q : puntos) p.drawEllipse(q, 2.5, 2.5);
    QPainterPath camino(curva[0]);
    for (const QPointF& q : curva) camino.lineTo(q);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // Without this the red brush would also fill the area enclosed by the open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(camino);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::yellow);
    for (int i = 0; i < 8; ++i) p.drawEllipse(QPointF(60 + 25 * i, 150), 4, 4);
  }
}
BENCHMARK(BM_QPainter_Mismos_Puntos)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return Ejecuta_Bench_Widgets(argc, argv); }
