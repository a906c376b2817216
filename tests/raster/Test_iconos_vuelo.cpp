// The shipped default flight icons read through the program's icon reader:
// 32 x 32, the wing's colour where it is opaque, transparent around it.
#include <gtest/gtest.h>

#include <string>

#include "Icono_ig.h"

namespace {

TEST(IconosVuelo, TheShippedDefaultsReadWithTheirMask) {
  struct Caso {
    const char* nombre;
    uint8_t r, g, b;  // the wing
  } casos[] = {{"parapente.ico", 250, 140, 10}, {"caido.ico", 10, 150, 230}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TIconIG i;
    const std::string f = std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/IconsPlay/" + c.nombre;
    ASSERT_TRUE(i.Lee(f.c_str())) << i.Error().Texto();
    ASSERT_TRUE(i.Extrae_Bitmaps());
    ASSERT_NE(i.Color(), nullptr);
    ASSERT_NE(i.Mascara(), nullptr);
    EXPECT_EQ(i.Color()->Ancho(), 32);
    EXPECT_EQ(i.Color()->Alto(), 32);
    int ala = 0, transparentes = 0, opacos = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool transparente = i.Mascara()->Get_Indice(x, y) != 0;
        transparentes += transparente;
        opacos += !transparente;
        const TColorIG p = i.Color()->Get_Pixel(x, y);
        if (!transparente && p.GetR() == c.r && p.GetG() == c.g && p.GetB() == c.b) ++ala;
      }
    EXPECT_GT(ala, 40);
    EXPECT_GT(transparentes, 400);
    EXPECT_GT(opacos, 100);
    // The corners show the map.
    EXPECT_NE(i.Mascara()->Get_Indice(0, 0), 0);
    EXPECT_NE(i.Mascara()->Get_Indice(31, 0), 0);
  }
}

}  // namespace
