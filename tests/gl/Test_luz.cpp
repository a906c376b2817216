// The program's own lighting with the configuration's defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "Luz.h"

namespace {

TEST(Luz, FactorsOfTheDefaultLightAndTwoSidedSurfaces) {
  TLuzIG luz;  // ambient 0.2, maximum 1.2, from straight above
  struct Caso {
    const char* nombre;
    vector3D normal;
    bool dos_caras;
    uint32_t base, esperado;
  };
  // Keeps the slanted normals at unit length, so their cosine is 0.7071 and 1.2 times it the
  // 0.8485 below.
  const double s = std::sqrt(0.5);
  const Caso casos[] = {
      {"facing the light: 1.16", {0, 0, 1}, false, 0xFF6533F0, 0xFF753BFF},  // 240 -> 255 (capped), 51 -> 59, 101 -> 117
      {"at right angles: 0.2", {1, 0, 0}, false, 0x00C86432, 0x0028140A},
      {"facing away, one-sided: 0", {0, 0, -1}, false, 0x00C86432, 0x00000000},
      {"facing away, two-sided: 1.16", {0, 0, -1}, true, 0x00C96533, 0x00E9753B},
      {"at 45 degrees, one-sided away: 0.2 - 0.68 < 0", {s, 0, -s}, false, 0x00FFFFFF, 0x00000000},
      {"at 45 degrees: 0.2 + 0.8485 * 0.8 = 0.8788", {s, 0, s}, false, 0x00646464, 0x00575757},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TColorIG color(c.base);
    Luz_Normal(luz, color, c.normal, c.dos_caras);
    EXPECT_EQ(color.valor, c.esperado) << std::hex << color.valor;
  }
}

}  // namespace
