// Polygon clipping speed: two rings of 10,000 vertices each. Where Clipper
// (Debian's libpolyclipping-dev) is installed, each benchmark clips the same
// rings with it in the same run: "ratio" is our best processor time over
// Clipper's (aim: at most 3), and BM_Clipper_* give its own lines.
//
// Where the time goes: the clipper sweeps scan beams (one per distinct vertex
// height, 20,000 here) and every beam walks all its active edges: the
// hand-over to successor edges, the bundling of coincident edges, the
// boundary walk, the removal of ended edges, the x at the beam top and the
// sorted edge table that finds the crossings, all in one pass per beam. That
// is beams x active edges whatever is done per edge; the spiky pair keeps
// about 1,050 edges active on average (21 million edge visits per clip, plus
// about 260,000 crossings), the smooth pair a handful. Profile of the spiky
// intersection and union (perf, one core): the pass over the active edges
// takes about 83 % of a clip, the entry of new bounds into the active edge
// table 4 %, the crossings (sorted table walk-back, sort, exchanges) 3 %,
// the output contours and their 64,000 allocations about 9 %. The crossing
// search is an insertion sort of the beam's edges by x at the beam top (one
// step back per crossing), so it is linear where nothing crosses, and the
// pass runs at some 15 ns per edge visit: what is left is the visit itself.
// Clipper walks its active edges per beam as well (its profile on this pair:
// the intersection list, a bubble sort of all active edges, 16 %; the edges at
// the top of each beam 12 %; hole states of the result 11 %), and ours takes
// 0.37-0.44 of its time on the spiky intersection and union (about 0.5 while
// the boundary walk and the sorted table were calls per edge), 0.5 on the
// exclusive-or.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "Gpc.h"

#ifdef SENDERIX_CON_CLIPPER
#include <clipper.hpp>
#endif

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

// The pair of rings every benchmark of one shape clips.
struct Par {
  explicit Par(double rmin) {
    std::mt19937 g(42);
    a = Anillo(g, 10000, 0, 0, rmin, 1.0);
    b = Anillo(g, 10000, 0.4, 0.3, rmin, 1.0);
  }
  ~Par() {
    Free_Polygon(&a);
    Free_Polygon(&b);
  }
  Par(const Par&) = delete;
  Par& operator=(const Par&) = delete;
  ClipPolygon a, b;
};

// The thread's processor time in seconds: on a loaded machine the ratio of
// two clippers is steadier in it than in wall time.
double Segundos_Cpu() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

#ifdef SENDERIX_CON_CLIPPER
// Clipper works on integers: the rings (|x|, |y| < 1.5) are scaled by 2^29,
// which keeps them inside its fast 64-bit range, and its result is scaled
// back, so that both clippers take and give doubles.
constexpr double kEscalaClipper = 536870912.0;

ClipperLib::Path Camino(const ClipContour& k) {
  ClipperLib::Path c;
  c.reserve(static_cast<size_t>(k.num_vertices));
  for (int i = 0; i < k.num_vertices; ++i)
    c.emplace_back(std::llround(k.vertex[i].x * kEscalaClipper),
                   std::llround(k.vertex[i].y * kEscalaClipper));
  return c;
}

ClipperLib::ClipType Operacion_Clipper(int op) {
  switch (op) {
    case CLIP_DIFFERENCE: return ClipperLib::ctDifference;
    case CLIP_INTERSECTION: return ClipperLib::ctIntersection;
    case CLIP_XOR: return ClipperLib::ctXor;
    default: return ClipperLib::ctUnion;
  }
}

// One clip by Clipper, doubles in and out, even-odd as ours; answers the contour count.
long Clip_Clipper(int op, const ClipPolygon& a, const ClipPolygon& b,
                  std::vector<std::vector<ClipVertex>>& salida) {
  ClipperLib::Clipper c;
  c.AddPath(Camino(a.contour[0]), ClipperLib::ptSubject, true);
  c.AddPath(Camino(b.contour[0]), ClipperLib::ptClip, true);
  ClipperLib::Paths r;
  c.Execute(Operacion_Clipper(op), r, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  salida.resize(r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    salida[i].resize(r[i].size());
    for (size_t j = 0; j < r[i].size(); ++j)
      salida[i][j] = {static_cast<double>(r[i][j].X) / kEscalaClipper,
                      static_cast<double>(r[i][j].Y) / kEscalaClipper};
  }
  return static_cast<long>(r.size());
}

// Clipper's time for one clip in seconds: the best of a few runs.
double Tiempo_Clipper(int op, const ClipPolygon& a, const ClipPolygon& b) {
  std::vector<std::vector<ClipVertex>> salida;
  double mejor = HUGE_VAL;
  for (int i = 0; i < 3; ++i) {
    const double t0 = Segundos_Cpu();
    Clip_Clipper(op, a, b, salida);
    mejor = std::min(mejor, Segundos_Cpu() - t0);
  }
  return mejor;
}
#endif

// Our clipper; where Clipper is at hand it clips the same rings in the same
// run, "clipper_ms" is its best processor time and "ratio" our best over it.
void Clip(benchmark::State& st, double rmin) {
  const Par par(rmin);
  const int op = static_cast<int>(st.range(0));
#ifdef SENDERIX_CON_CLIPPER
  const double clipper = Tiempo_Clipper(op, par.a, par.b);
#endif
  long contornos = 0;
  double mejor = HUGE_VAL;
  for (auto _ : st) {
    const double t0 = Segundos_Cpu();
    ClipPolygon r;
    Clip_Polygons(op, const_cast<ClipPolygon*>(&par.a), const_cast<ClipPolygon*>(&par.b), &r);
    contornos = r.num_contours;
    Free_Polygon(&r);
    mejor = std::min(mejor, Segundos_Cpu() - t0);
  }
  st.counters["contours"] = static_cast<double>(contornos);
  st.counters["best_ms"] = mejor * 1e3;
#ifdef SENDERIX_CON_CLIPPER
  st.counters["clipper_ms"] = clipper * 1e3;
  st.counters["ratio"] = mejor / clipper;  // best against best
#endif
}

// Outlines like those of maps: little noise, few crossings.
void BM_Clip_Rings_10k(benchmark::State& st) { Clip(st, 0.99); }
// Spiky rings: hundreds of edges in every beam and thousands of crossings.
void BM_Clip_Spiky_10k(benchmark::State& st) { Clip(st, 0.5); }

#ifdef SENDERIX_CON_CLIPPER
// Clipper alone on the same rings, for its own line in the table.
void Clipper(benchmark::State& st, double rmin) {
  const Par par(rmin);
  const int op = static_cast<int>(st.range(0));
  std::vector<std::vector<ClipVertex>> salida;
  long contornos = 0;
  for (auto _ : st) contornos = Clip_Clipper(op, par.a, par.b, salida);
  st.counters["contours"] = static_cast<double>(contornos);
}
void BM_Clipper_Rings_10k(benchmark::State& st) { Clipper(st, 0.99); }
void BM_Clipper_Spiky_10k(benchmark::State& st) { Clipper(st, 0.5); }
#endif

}  // namespace

BENCHMARK(BM_Clip_Rings_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clip_Spiky_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);
#ifdef SENDERIX_CON_CLIPPER
BENCHMARK(BM_Clipper_Rings_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clipper_Spiky_10k)
    ->Arg(CLIP_DIFFERENCE)->Arg(CLIP_INTERSECTION)->Arg(CLIP_XOR)->Arg(CLIP_UNION)
    ->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_MAIN();
