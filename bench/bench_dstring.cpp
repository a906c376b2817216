// Hot paths of the string class: appends, splitting, replacing, number appends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Dstring.h"

// Times four string operations: adding characters one by one, adding formatted reals, splitting a
// comma-separated line and replacing text. The loops pass their result to DoNotOptimize so the
// compiler keeps the work.
static void Append_Characters(benchmark::State& state) {
  for (auto _ : state) {
    DString s;
    for (int i = 0; i < state.range(0); ++i) s.Anade_Caracter('x');
    benchmark::DoNotOptimize(s.Texto());
  }
}
BENCHMARK(Append_Characters)->Arg(64)->Arg(1024);

static void Append_Reals(benchmark::State& state) {
  for (auto _ : state) {
    DString s;
    s.Pon_Decimales(6);
    for (int i = 0; i < 100; ++i) s.Anade_Real(i * 1.2345).Anade_Caracter(' ');
    benchmark::DoNotOptimize(s.Texto());
  }
}
BENCHMARK(Append_Reals);

static void Split_Line(benchmark::State& state) {
  DString linea("W,Waypoint 1,40.4165,-3.70256,650.0,,1,0,,,Madrid centre");
  std::vector<DString> campos;
  for (auto _ : state) {
    // The line has 11 fields, three of them empty. The vector lives outside the loop, so its
    // storage can serve again.
    linea.Trocea(",", campos, -1, true);
    benchmark::DoNotOptimize(campos.data());
  }
}
BENCHMARK(Split_Line);

static void Replace_All(benchmark::State& state) {
  std::string texto;
  for (int i = 0; i < state.range(0); ++i) texto += "a&b<c>";
  for (auto _ : state) {
    DString s(texto.c_str());
    // '&' goes first: done second, it would turn each new "&lt;" into "&amp;lt;".
    s.Sustituye("&", "&amp;");
    s.Sustituye("<", "&lt;");
    benchmark::DoNotOptimize(s.Texto());
  }
}
BENCHMARK(Replace_All)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
