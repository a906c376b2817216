#pragma once
// A loop over [0, n) whose steps are independent, split among the
// processor's cores. Ranges below `minimo` steps per thread stay on the
// calling thread: starting a thread costs more than a short range takes.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace plat {

// f(desde, hasta) is called once per piece, pieces in no given order and at
// once; the first exception thrown by any piece is thrown again here after
// every piece has ended.
template <class F>
void Reparte(int64_t n, int64_t minimo, F&& f) {
  if (n <= 0) return;
  const int64_t nucleos = std::max<int64_t>(1, std::thread::hardware_concurrency());
  const int64_t hilos = std::clamp<int64_t>(n / std::max<int64_t>(minimo, 1), 1, nucleos);
  if (hilos == 1) {
    f(int64_t(0), n);
    return;
  }
  const int64_t trozo = (n + hilos - 1) / hilos;
  std::vector<std::exception_ptr> fallos;
  fallos.resize(size_t(hilos));
  auto pieza = [&](int64_t k) {
    try {
      f(k * trozo, std::min(n, (k + 1) * trozo));
    } catch (...) {
      fallos[size_t(k)] = std::current_exception();
    }
  };
  std::vector<std::thread> otros;
  otros.reserve(size_t(hilos - 1));
  int64_t k = 1;
  for (; k < hilos && k * trozo < n; ++k) {
    try {
      otros.emplace_back(pieza, k);
    } catch (...) {
      break;  // no thread to be had: the rest runs here
    }
  }
  for (; k < hilos && k * trozo < n; ++k) pieza(k);
  pieza(0);
  for (auto& t : otros) t.join();
  for (auto& e : fallos)
    if (e) std::rethrow_exception(e);
}

}  // namespace plat
