// The elevation filter (quantising, colour, shading, contours with the
// neighbouring tiles) and the transparent-colour filter.
#include <gtest/gtest.h>

#include <cstring>

#include "Color_variable.h"
#include "Filtros_dib.h"

namespace {

// A 16-bit tile of heights h(x, y), memory rows.
template <class F>
void Tile(TDibIG& d, int w, int h, F altura, bool nativo = true) {
  ASSERT_TRUE(d.Crea(w, h, 16));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t v = uint16_t(int16_t(altura(x, y)));
      uint8_t* p = d.Bits() + int64_t(y) * d.Bytes_Fila() + 2 * x;
      p[nativo ? 0 : 1] = uint8_t(v);
      p[nativo ? 1 : 0] = uint8_t(v >> 8);
    }
}

TColorIG Pixel(const TDibIG& d, int x, int y) { return d.Get_Pixel(x, y); }

TColorIG Escala(TColorIG c, int f) {
  return TColorIG::TColorIG_RGB(uint8_t(c.GetR() * f / 256), uint8_t(c.GetG() * f / 256), uint8_t(c.GetB() * f / 256));
}

}  // namespace

TEST(FiltroDem, CuantizaPorElSalto) {
  TFiltroDibDem f(true, 500, -32768);
  struct Caso {
    int h, s, q;
  };
  const Caso casos[] = {{1, 10, 2},  {5, 10, 2},     {12, 10, 10},   {20, 10, 20}, {0, 10, 0},
                        {-7, 10, 0}, {-32768, 10, -1}, {1, 1, 2},      {7, 1, 7},    {3, 0, 3}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.h << " / " << c.s);
    EXPECT_EQ(f.Cuantiza(c.h, c.s), c.q);
  }
}

TEST(FiltroDem, ColorYSombreadoEnTerrenoLlano) {
  Colores_Hipsometricos.Set_Rango(0, 4000);
  const TColorIG c = Colores_Hipsometricos.Get_Color(1000);
  for (bool sombreado : {true, false}) {
    for (int alto : {1, 2, 6}) {
      SCOPED_TRACE(testing::Message() << sombreado << " rows " << alto);
      TDibIG t, d;
      Tile(t, 5, alto, [](int, int) { return 1000; }, false);
      TFiltroDibDem f(false, 500, -32768);  // heights stored big-endian
      TAjustesFiltroDem aj;
      aj.salto = 0;
      aj.sombreado = sombreado;
      ASSERT_TRUE(f.Aplica_Con(aj, t, d, nullptr));
      ASSERT_EQ(d.Bits_Por_Pixel(), 24);
      ASSERT_EQ(d.Alto_Con_Signo(), alto);
      for (int y = 0; y < alto; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(Pixel(d, x, y), Escala(c, sombreado ? 156 : 230)) << x << "," << y;
    }
  }
  // A slope: the rows on either side differ by 100, so u = 100 x 256 / 500 +
  // 100 = 151 and f = 105 in the middle rows.
  TDibIG t, d;
  Tile(t, 3, 4, [](int, int y) { return 1000 - 50 * y; });
  TFiltroDibDem f(true, 500, -32768);
  TAjustesFiltroDem aj;
  ASSERT_TRUE(f.Aplica_Con(aj, t, d, nullptr));
  EXPECT_EQ(Pixel(d, 1, 1), Escala(Colores_Hipsometricos.Get_Color(950), 256 - ((1000 - 900) * 256 / 500 + 100)));
}

TEST(FiltroDem, CurvasSoloEnElLadoAltoYConVecinos) {
  Colores_Hipsometricos.Set_Rango(0, 4000);
  TAjustesFiltroDem aj;
  aj.salto = 10;
  aj.sombreado = false;
  aj.curvas = true;
  TFiltroDibDem f(true, 500, -32768);
  // Left half 100, right half 200: the boundary darkens the higher side.
  TDibIG t, d;
  Tile(t, 8, 6, [](int x, int) { return x < 4 ? 100 : 200; });
  ASSERT_TRUE(f.Aplica_Con(aj, t, d, nullptr));
  const TColorIG bajo = Escala(Colores_Hipsometricos.Get_Color(100), 230);
  const TColorIG alto = Escala(Colores_Hipsometricos.Get_Color(200), 230);
  const TColorIG oscuro = TColorIG::TColorIG_RGB(uint8_t(alto.GetR() >> 1), uint8_t(alto.GetG() >> 1), uint8_t(alto.GetB() >> 1));
  for (int y = 1; y < 5; ++y) {
    EXPECT_EQ(Pixel(d, 3, y), bajo);
    EXPECT_EQ(Pixel(d, 4, y), oscuro);
    EXPECT_EQ(Pixel(d, 5, y), alto);
  }
  // Without neighbours the outermost rows are never darkened.
  EXPECT_EQ(Pixel(d, 4, 0), alto);
  EXPECT_EQ(Pixel(d, 4, 5), alto);
  // A step of 5 or less draws no contours at all.
  aj.salto = 5;
  aj.curvas = false;
  TDibIG e;
  ASSERT_TRUE(f.Aplica_Con(aj, t, e, nullptr));
  EXPECT_EQ(Pixel(e, 4, 2), Escala(Colores_Hipsometricos.Get_Color(200), 230));

  // Neighbours: a higher tile after the last row darkens nothing of this one
  // (its side is the high one); a lower one before the first row darkens this
  // tile's first row. Narrower and shorter side tiles are read within their
  // own size.
  aj.salto = 10;
  aj.curvas = true;
  TDibIG plano, r;
  Tile(plano, 8, 6, [](int, int) { return 300; });
  VectorP<TDibIG> vecinos(4, 4, true);
  auto* antes = new TDibIG;
  Tile(*antes, 8, 3, [](int, int) { return 100; });
  vecinos.Inserta(antes, 0);
  auto* despues = new TDibIG;
  Tile(*despues, 8, 3, [](int, int) { return 900; });
  vecinos.Inserta(despues, 1);
  auto* derecha = new TDibIG;
  Tile(*derecha, 2, 3, [](int, int) { return 100; });
  vecinos.Inserta(derecha, 3);
  ASSERT_TRUE(f.Aplica_Con(aj, plano, r, &vecinos));
  const TColorIG p = Escala(Colores_Hipsometricos.Get_Color(300), 230);
  const TColorIG po = TColorIG::TColorIG_RGB(uint8_t(p.GetR() >> 1), uint8_t(p.GetG() >> 1), uint8_t(p.GetB() >> 1));
  EXPECT_EQ(Pixel(r, 3, 0), po);   // beside the lower tile before row 0
  EXPECT_EQ(Pixel(r, 3, 5), p);    // beside the higher tile after the last row
  EXPECT_EQ(Pixel(r, 7, 1), po);   // beside the lower tile on the right, within its 3 rows
  EXPECT_EQ(Pixel(r, 7, 4), p);    // below that tile's rows the image's own edge
  EXPECT_EQ(Pixel(r, 3, 3), p);
}

TEST(FiltroColorTransp, ImagenDe32BitsConElColorTransparente) {
  TDibIG d;
  ASSERT_TRUE(d.Crea(4, 2, 8));
  d.Pon_Color_Paleta(1, TColorIG::Magenta());
  d.Pon_Indice(2, 1, 1);
  TFiltroDibColorTransp f(TColorIG::Magenta(), 0);
  d.Aplica_Filtro(&f);
  ASSERT_EQ(d.Bits_Por_Pixel(), 32);
  const uint8_t* p = d.Bits() + d.Bytes_Fila() + 8;
  EXPECT_EQ(p[3], 0);
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(d.Bits()[3], 0xFF);
}
