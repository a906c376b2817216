#pragma once
// The counter every benchmark drawn by Mesa's software renderer reports:
// LP_NUM_THREADS (unset: -1, one llvmpipe thread per core).
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void Hilos(benchmark::State& st) {
  const char* h = std::getenv("LP_NUM_THREADS");
  st.counters["LP_NUM_THREADS"] = h ? std::atof(h) : -1;
}

}  // namespace
