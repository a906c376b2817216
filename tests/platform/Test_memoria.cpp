#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Plat_hilos.h"
#include "Plat_memoria.h"

TEST(PlatMemoria, LargeAndSmallVectorsKeepTheirContents) {
  // Across the threshold both ways, growing and shrinking, as the reducer's buffers do.
  for (std::size_t n : {std::size_t(10), std::size_t(300000), std::size_t(3000000)}) {
    plat::Vector_Grande<int64_t> v(n);
    std::iota(v.begin(), v.end(), int64_t(7));
    v.resize(n * 2 + 1, -1);
    for (std::size_t i = 0; i < n; i += 997) ASSERT_EQ(v[i], int64_t(i) + 7);
    EXPECT_EQ(v.back(), -1);
    v.resize(5);
    v.shrink_to_fit();
    EXPECT_EQ(v[4], 11);
    const auto a = reinterpret_cast<std::uintptr_t>(plat::Vector_Grande<char>(plat::Bytes_Bloque_Grande).data());
    EXPECT_EQ(a % plat::Bytes_Bloque_Grande, 0u);
  }
}

// A loop split among threads: every step once, short ranges on the caller,
// and the first exception of a piece thrown back once every piece has ended.
TEST(Reparte, EveryStepOnceAndExceptionsComeBack) {
  for (const int64_t n : {int64_t(0), int64_t(1), int64_t(999), int64_t(1000000)}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> vistos(size_t(n > 0 ? n : 1));
    std::atomic<int> piezas = 0;
    plat::Reparte(n, 1000, [&](int64_t desde, int64_t hasta) {
      ++piezas;
      for (int64_t i = desde; i < hasta; ++i) ++vistos[size_t(i)];
    });
    for (int64_t i = 0; i < n; ++i) ASSERT_EQ(vistos[size_t(i)], 1) << i;
    if (n < 2000) EXPECT_LE(piezas, 1);
  }
  const auto principal = std::this_thread::get_id();
  plat::Reparte(1999, 1000, [&](int64_t, int64_t) { EXPECT_EQ(std::this_thread::get_id(), principal); });
  std::atomic<int> acabadas = 0;
  EXPECT_THROW(plat::Reparte(int64_t(1) << 20, 1,
                             [&](int64_t, int64_t hasta) {
                               ++acabadas;
                               if (hasta == int64_t(1) << 20) throw std::runtime_error("piece");
                             }),
               std::runtime_error);
  EXPECT_EQ(acabadas, std::clamp<int>(int(std::thread::hardware_concurrency()), 1, 1 << 20));
}
