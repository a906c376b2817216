// Polygon clipping speed: two rings of 10,000 vertices each.
//
// Where the time goes: the clipper sweeps scan beams (one per distinct vertex
// height, 20,000 here) and every beam walks all its active edges: the
// bundling of coincident edges, the boundary walk, the removal of ended edges,
// the crossing search and the hand-over to successor edges. That is
// beams x active edges whatever is done per edge; the spiky pair keeps about
// 1,050 edges active on average (21 million edge visits per pass, plus about
// 260,000 crossings), the smooth pair a handful. The sweep now makes one
// pass per beam where it made four, which roughly halves the spiky
// intersection and union; going further needs a sweep that skips edges
// without events, which this algorithm does not have (a Vatti clipper such
// as Clipper walks its active edges per beam as well).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Gpc.h"

namespace {

// A ring of n vertices around (cx, cy) with radii drawn from [rmin, rmax].
ClipPolygon Anillo(std::mt19937& g, int n, double cx, double cy, double rmin, double rmax) {
  std::uniform_real_distribution<double> r(rmin, rmax);
  ClipPolygon p{1, nullptr, static_cast<ClipContour*>(std::malloc(sizeof(ClipContour)))};
  p.contour[0].num_vertices = n;
  p.contour[0].vertex = static_cast<ClipVertex*>(std::malloc(n * sizeof(ClipVertex)));
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    const double rr = r(g);
    p.contour[0].vertex[i] = {cx + rr * std::cos(t), cy + rr * std::sin(t)};
  }
  return p;
}

void Clip(benchmark::State& st, double rmin) {
  std::mt19937 g(42);
  ClipPolygon a = Anillo(g, 10000, 0, 0, rmin, 1.0);
  ClipPolygon b = Anillo(g, 10000, 0.4, 0.3, rmin, 1.0);
  const int op = static_cast<int>(st.range(0));
  long contornos = 0;
  for (auto _ : st) {
    ClipPolygon r;
    Clip_Polygons(op, &a, &b, &r);
    contornos = r.num_contours;
    Free_Polygon(&r);
  }
  st.counters["contours"] = static_cast<double>(contornos);
  Free_Polygon(&a);
  Free_Polygon(&b);
}

// Outlines like those of maps: little noise, few crossings.
void BM_Clip_Rings_10k(benchmark::State& st) { Clip(st, 0.99); }
// Spiky rings: hundreds of edges in every beam and thousands of crossings.
void BM_Clip_Spiky_10k(benchmark::State& st) { Clip(st, 0.5); }

}  // namespace

BENCHMARK(BM_Clip_Rings_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clip_Spiky_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
