#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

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
