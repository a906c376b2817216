// The wind estimator takes every live fix of every mobile (the target is at
// most 10 us a call): fixes of a paraglider circling in a steady wind, a
// new course sector on most calls, so the least-squares fit runs each time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Polar.h"
#include "Viento.h"

namespace {

void BM_Calcula_Viento(benchmark::State& state) {
  constexpr double pi = std::numbers::pi;
  struct Fix {
    double vel, rumbo;
  };
  std::vector<Fix> fixes;
  for (int i = 0; i < 1000; ++i) {
    const double h = i * 17.0 * pi / 180;  // 17 degrees a second
    const double x = 10 * std::cos(h) + 3, y = 10 * std::sin(h);
    fixes.push_back({std::hypot(x, y), std::atan2(y, x)});
  }
  TCalcVientoDir calc;
  TTemps t = TTemps::TTemps_Fecha(2026, 12, 10, 12, 0, 0);
  double vel = 0, dir = 0;
  size_t i = 0;
  for (auto _ : state) {
    const Fix& f = fixes[i++ % fixes.size()];
    t.Suma(TDifTemps(1));
    calc.Calcula_Viento(f.vel, f.rumbo, vel, dir, t);
    benchmark::DoNotOptimize(vel);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Calcula_Viento);

void BM_Polar_Velocidad(benchmark::State& state) {
  TPolar p;
  for (int v = 25; v <= 55; v += 10) p.Puntos.Inserta(TPuntPolar{-0.002 * v * v + 0.14 * v - 3.451, double(v), false});
  p.Ajusta_Formula();
  double lift = -2;
  for (auto _ : state) {
    lift = lift > 3 ? -2 : lift + 0.01;
    benchmark::DoNotOptimize(p.Velocidad(lift, 1.0, 4.0, 2.5));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Polar_Velocidad);

}  // namespace

BENCHMARK_MAIN();
