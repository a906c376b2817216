// Colour values, colour arithmetic, the element palette and colour names.
#include <gtest/gtest.h>

#include "Angulos.h"
#include "Color_ig.h"

namespace {

// Each entry is the raw colour value in hexadecimal, with blue in the highest byte: "FF0000" is
// blue and "0000FF" red. The letters are capitals because the round-trip test compares the written
// text with this one.
const char* kPaleta_Defecto =
    "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777";

// Keeps the process-wide palette as a test found it.
class PaletaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The palette is saved as text and the index apart, since reading a palette back does not
    // touch the index.
    Escribe_Paleta_Colores(guardada_);
    indice_ = Indice_Color_Paleta;
  }
  void TearDown() override {
    Lee_Paleta_Colores(guardada_.Texto());
    Indice_Color_Paleta = indice_;
  }
  DString guardada_;
  int indice_ = 0;
};

TEST(ColorIG, ValueLayoutAndNamedColours) {
  TColorIG c = TColorIG::TColorIG_RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(c.valor, 0x563412u);
  EXPECT_EQ(c.GetR(), 0x12);
  EXPECT_EQ(c.GetG(), 0x34);
  EXPECT_EQ(c.GetB(), 0x56);
  EXPECT_EQ(TColorIG::Rojo().valor, 0x0000FFu);
  EXPECT_EQ(TColorIG::Azul().valor, 0xFF0000u);
  EXPECT_EQ(TColorIG::Amarillo().valor, 0x00FFFFu);
  EXPECT_EQ(TColorIG::Marron(), TColorIG::TColorIG_RGB(128, 64, 0));
  EXPECT_EQ(TColorIG::Cian_Oscuro(), TColorIG::TColorIG_RGB(0, 0x77, 0x77));
  c.valor = 0xAA112233;
  // Red and blue change places and the top byte is dropped: 0xAA112233 becomes 0x332211.
  c.Intercambia_RB();
  EXPECT_EQ(c.valor, 0x332211u);
  // The mean of the channels, 61 / 3 = 20.33, loses its fraction.
  EXPECT_EQ(TColorIG::TColorIG_RGB(10, 20, 31).Luminosidad(), 20);
}

TEST(ColorIG, ContrastColour) {
  EXPECT_EQ(TColorIG::Color_Contraste(TColorIG::Rojo()).valor, 0xFFFF00u);
  // The contrast is the inverse, 0xFFFFFF minus the value, as in 0x123456 to 0xEDCBA9. White and
  // black are exceptions and both give mid grey.
  EXPECT_EQ(TColorIG::Color_Contraste(TColorIG::Blanco()).valor, 0x777777u);
  EXPECT_EQ(TColorIG::Color_Contraste(TColorIG::Negro()).valor, 0x777777u);
  EXPECT_EQ(TColorIG::Color_Contraste(TColorIG(0x123456)).valor, 0xEDCBA9u);
}

TEST(ColorIG, ScaleClampsAndKeepsTopByte) {
  TColorIG c(0x808080);
  // 0x80 times 2.5 is 320, which must stop at 255 and not carry into the next channel.
  c.Escala(2.5);
  EXPECT_EQ(c.valor, 0xFFFFFFu);
  TColorIG d(0x5A808080);
  d.Escala(0.0);
  EXPECT_EQ(d.valor, 0x5A000000u);
  TColorIG e(0x00102030);
  e.Escala(0.5);
  EXPECT_EQ(e.valor, 0x00081018u);
}

TEST(ColorIG, ToleranceComparison) {
  TColorIG a = TColorIG::TColorIG_RGB(0x30, 0x20, 0x10), b = TColorIG::TColorIG_RGB(0x33, 0x22, 0x11);
  // The channels differ by 3, 2 and 1. Each is compared on its own, so a tolerance of 3 accepts
  // the pair although the differences add up to 6, and 2 refuses it because of red.
  EXPECT_TRUE(TColorIG::Parecido(a, b, 3));
  EXPECT_FALSE(TColorIG::Parecido(a, b, 2));
  EXPECT_FALSE(TColorIG::Parecido(a, b, 0));
  EXPECT_TRUE(TColorIG::Parecido(a, a, 0));
  // The top byte counts only without tolerance.
  TColorIG c(a.valor | 0x01000000);
  EXPECT_FALSE(TColorIG::Parecido(a, c, 0));
  EXPECT_TRUE(TColorIG::Parecido(a, c, 1));
}

TEST(ColorIG, RandomColoursNeverReach255) {
  // A fixed seed makes the run repeatable. Channels below 255 also mean that a random colour can't
  // be white.
  Inicia_Aleatorio(7);
  for (int i = 0; i < 2000; ++i) {
    TColorIG c = TColorIG::Aleatorio();
    ASSERT_LT(c.GetR(), 255);
    ASSERT_LT(c.GetG(), 255);
    ASSERT_LT(c.GetB(), 255);
    ASSERT_EQ(c.valor >> 24, 0u);
  }
}

TEST_F(PaletaTest, DefaultPaletteCyclesAndNoWhiteSkipsWhite) {
  Lee_Paleta_Colores(kPaleta_Defecto);
  ASSERT_EQ(Num_Colores_Paleta, 14);
  Indice_Color_Paleta = 0;
  EXPECT_EQ(TColorIG::Siguiente_Color(), TColorIG::Negro());
  EXPECT_EQ(TColorIG::Siguiente_Color(), TColorIG::Blanco());
  EXPECT_EQ(TColorIG::Siguiente_Color(), TColorIG::Azul());
  // Index 1 is white, so the call skips it, returns entry 2 and leaves the index at 3, ready for
  // the entry after.
  Indice_Color_Paleta = 1;
  EXPECT_EQ(TColorIG::Siguiente_Color_No_Blanco(), TColorIG::Azul());
  EXPECT_EQ(Indice_Color_Paleta, 3);
  // The index wraps after the last entry.
  Indice_Color_Paleta = 13;
  EXPECT_EQ(TColorIG::Siguiente_Color().valor, 0x007777u);
  EXPECT_EQ(Indice_Color_Paleta, 0);
}

TEST_F(PaletaTest, ShorterPaletteRestartsAnIndexPastItsEnd) {
  // Reading a palette leaves the index alone; one past the new end starts
  // over instead of walking out of the palette.
  Lee_Paleta_Colores(kPaleta_Defecto);
  Indice_Color_Paleta = 10;
  Lee_Paleta_Colores("FF0000,00FF00");
  // Index 10 is past the two entries left, so entry 0 is returned and the index moves to 1; the
  // next call takes entry 1 and wraps to 0.
  EXPECT_EQ(TColorIG::Siguiente_Color(), TColorIG::Azul());
  EXPECT_EQ(Indice_Color_Paleta, 1);
  EXPECT_EQ(TColorIG::Siguiente_Color(), TColorIG::Verde());
  EXPECT_EQ(Indice_Color_Paleta, 0);
}

TEST_F(PaletaTest, EmptyPaletteGivesRandomColours) {
  // With no entries there is nothing to index, so colours come from the random generator and keep
  // its limit below 255.
  Lee_Paleta_Colores("");
  EXPECT_EQ(Num_Colores_Paleta, 0);
  for (int i = 0; i < 500; ++i) {
    TColorIG c = TColorIG::Siguiente_Color();
    ASSERT_LT(c.GetR(), 255);
    ASSERT_LT(c.GetG(), 255);
    ASSERT_LT(c.GetB(), 255);
  }
}

TEST_F(PaletaTest, TextFormRoundTrip) {
  // Empty pieces between commas are skipped, small letters come back as capitals, and short
  // numbers are padded to six digits. Text that is not hexadecimal reads as 0. Of the twenty
  // numbers only the first sixteen, up to 10, are kept.
  struct Caso {
    const char* texto;
    int num;
    const char* escrito;
  } casos[] = {
      {"", 0, ""},
      {"FF0000", 1, "FF0000"},
      {"ff0000,,00ff00,", 2, "FF0000,00FF00"},
      {"1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14", 16,
       "000001,000002,000003,000004,000005,000006,000007,000008,000009,00000A,00000B,00000C,00000D,00000E,"
       "00000F,000010"},
      {"zz,123", 2, "000000,000123"},
  };
  for (const Caso& c : casos) {
    Indice_Color_Paleta = 5;
    Lee_Paleta_Colores(c.texto);
    EXPECT_EQ(Num_Colores_Paleta, c.num) << c.texto;
    EXPECT_EQ(Indice_Color_Paleta, 5);
    // Starts with old text to show that writing replaces it, even when the palette is empty.
    DString s("old");
    Escribe_Paleta_Colores(s);
    EXPECT_STREQ(s.Texto(), c.escrito) << c.texto;
  }
  Lee_Paleta_Colores(kPaleta_Defecto);
  DString s;
  Escribe_Paleta_Colores(s);
  EXPECT_STREQ(s.Texto(), kPaleta_Defecto);
}

TEST_F(PaletaTest, ColourDialogExchange) {
  Lee_Paleta_Colores("FF0000,00FF00");
  Vector<DString> lineas;
  lineas.Inserta(DString("ColorZ=123456"));
  // The palette is added after the lines already there, lettered from A whatever those contain.
  Paleta_a_Dialogo_Color(lineas);
  ASSERT_EQ(lineas.Num_Elems(), 3);
  EXPECT_STREQ(lineas.Elem(1).Texto(), "ColorA=FF0000");
  EXPECT_STREQ(lineas.Elem(2).Texto(), "ColorB=00FF00");
  // Back from the dialog: every line from its eighth character.
  Paleta_de_Dialogo_Color(lineas);
  // "ColorZ=" is seven characters long and its letter is not looked at: the order of the lines
  // sets the index, so 123456 becomes entry 0.
  ASSERT_EQ(Num_Colores_Paleta, 3);
  EXPECT_EQ(Paleta_Colores[0].valor, 0x123456u);
  EXPECT_EQ(Paleta_Colores[1].valor, 0xFF0000u);
  EXPECT_EQ(Paleta_Colores[2].valor, 0x00FF00u);
  Vector<DString> muchas;
  for (int i = 0; i < 20; ++i) muchas.Inserta(DString("ColorA=000001"));
  Paleta_de_Dialogo_Color(muchas);
  // Twenty lines are cut to the sixteen a palette can hold.
  EXPECT_EQ(Num_Colores_Paleta, 16);
}

TEST(ColorIG, ColourNames) {
  TColorIG c(0x424242);
  EXPECT_TRUE(Color_Por_Nombre("BLACK", c));
  EXPECT_EQ(c, TColorIG::Negro());
  EXPECT_TRUE(Color_Por_Nombre("dark blue", c));
  EXPECT_EQ(c.valor, 0x770000u);
  EXPECT_TRUE(Color_Por_Nombre("Cyan", c));
  EXPECT_EQ(c.valor, 0xFFFF00u);
  EXPECT_TRUE(Color_Por_Nombre("Dark Magenta", c));
  EXPECT_EQ(c.valor, 0x770077u);
  // A name that is unknown or null must return false and leave the caller's colour as it was, so a
  // distinctive value is set first.
  c = TColorIG(0x424242);
  EXPECT_FALSE(Color_Por_Nombre("Purple", c));
  EXPECT_FALSE(Color_Por_Nombre(nullptr, c));
  EXPECT_EQ(c.valor, 0x424242u);
}

}  // namespace
