// The shared image lists: the command strip, the images built into the
// program, button images and element icons added from files.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>

#include "Arranque.h"
#include "Plat_folders.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_recursos.h"

namespace {

// A 24-bit BMP, bottom-up, of the colour function (x, y from the top left).
template <class F>
void Escribe_BMP(const std::string& fichero, int ancho, int alto, F color) {
  const int paso = (ancho * 3 + 3) & ~3;
  std::string d(size_t(54 + paso * alto), '\0');
  auto pon32 = [&d](size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[o + i] = char((v >> (8 * i)) & 0xFF);
  };
  d[0] = 'B';
  d[1] = 'M';
  pon32(2, uint32_t(d.size()));
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, uint32_t(ancho));
  pon32(22, uint32_t(alto));
  d[26] = 1;
  d[28] = 24;
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) {
      const uint32_t c = color(x, y);  // 0xRRGGBB
      const size_t o = 54 + size_t(alto - 1 - y) * paso + size_t(x) * 3;
      d[o] = char(c & 0xFF);
      d[o + 1] = char((c >> 8) & 0xFF);
      d[o + 2] = char((c >> 16) & 0xFF);
    }
  test::Write_File(fichero, d);
}

class Recursos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    // The image readers, as the start installs them.
    Arranque_Formatos_PlugIns();
  }
  void SetUp() override { TForm_Recursos::Global().Reinicia(); }
  void TearDown() override {
    plat::Set_Program_Folder(prueba::Prepara_Programa());
    TForm_Recursos::Global().Reinicia();
  }
  test::Temp_Dir dir;
};

TEST_F(Recursos, BuiltInImagesStandInUntilTheShippedStripLoads) {
  TForm_Recursos& r = TForm_Recursos::Global();
  EXPECT_EQ(r.DavavIdedUZA2020.Num(), 204);
  EXPECT_EQ(r.ImageListCampos16.Num(), 27);
  EXPECT_EQ(r.ImageListElementos.Num(), 24);
  EXPECT_EQ(r.CheckBoxImageList.Num(), 3);
  EXPECT_EQ(r.DavavIdedUZA2020disabled.Num(), 0);
  const QImage interna = r.DavavIdedUZA2020.Pixmap(17).toImage();
  // Before the strip was tried no button is added.
  const std::string boton = dir.File("b.bmp");
  Escribe_BMP(boton, 20, 20, [](int x, int) { return x < 10 ? 0xFF0000u : 0x0000FFu; });
  EXPECT_EQ(r.Anyade_Boton(boton.c_str()), -1);

  // The shipped strip: one icon per index of the command table, the first
  // 204 the same as the built-in ones.
  r.Carga_Botones();
  ASSERT_EQ(r.DavavIdedUZA2020.Num(), 280);
  EXPECT_EQ(r.DavavIdedUZA2020.Pixmap(17).toImage(), interna);
  // Magenta is transparent.
  const QImage separador = r.DavavIdedUZA2020.Pixmap(60).toImage();
  EXPECT_EQ(qAlpha(separador.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(separador.pixel(10, 10)), 255);
  EXPECT_EQ(r.Anyade_Boton(boton.c_str()), 280);
  // Tried once: a second load changes nothing.
  r.Carga_Botones();
  EXPECT_EQ(r.DavavIdedUZA2020.Num(), 281);
}

TEST_F(Recursos, WithoutTheStripTheBuiltInImagesStay) {
  plat::Set_Program_Folder(dir.Path());
  TForm_Recursos& r = TForm_Recursos::Global();
  r.Carga_Botones();
  EXPECT_TRUE(r.Botones_Cargados());
  EXPECT_EQ(r.DavavIdedUZA2020.Num(), 204);
  const std::string boton = dir.File("b.bmp");
  Escribe_BMP(boton, 20, 20, [](int, int) { return 0x00FF00u; });
  EXPECT_EQ(r.Anyade_Boton(boton.c_str()), 204);
}

TEST_F(Recursos, ButtonImagesAreCentredOrScaledAndAddedOnce) {
  TForm_Recursos& r = TForm_Recursos::Global();
  r.Carga_Botones();
  const int base = r.DavavIdedUZA2020.Num();
  struct Caso {
    const char* nombre;
    int ancho, alto;
    bool centrada;
  } casos[] = {{"a16.bmp", 16, 16, true}, {"a15.bmp", 15, 15, true}, {"a32.bmp", 32, 32, false},
               {"a16x24.bmp", 16, 24, false}};
  int n = base;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = dir.File(c.nombre);
    // Blue with a white top-right corner, whose colour a bitmap's transparency takes.
    const int w = c.ancho;
    Escribe_BMP(f, c.ancho, c.alto, [w](int x, int y) { return x >= w - 4 && y < 4 ? 0xFFFFFFu : 0x0000FFu; });
    ASSERT_EQ(r.Anyade_Boton(f.c_str()), n);
    const QImage i = r.DavavIdedUZA2020.Pixmap(n).toImage();
    ASSERT_EQ(i.size(), QSize(20, 20));
    if (c.centrada) {
      // At ((20 - w) / 2, (20 - h) / 2) = (2, 2) on a transparent magenta square.
      EXPECT_EQ(qAlpha(i.pixel(0, 0)), 0);
      EXPECT_EQ(qAlpha(i.pixel(1, 1)), 0);
      EXPECT_EQ(i.pixel(2, 2), qRgb(0, 0, 255));
      EXPECT_EQ(i.pixel(1 + w, 2), qRgb(255, 255, 255));
      EXPECT_EQ(qAlpha(i.pixel(2 + w, 10)), 0);
      EXPECT_EQ(i.pixel(1 + w, 10), qRgb(0, 0, 255));
    } else {
      // Scaled onto the whole square; the corner's colour stays transparent.
      EXPECT_EQ(i.pixel(0, 19), qRgb(0, 0, 255));
      EXPECT_EQ(i.pixel(10, 10), qRgb(0, 0, 255));
      EXPECT_EQ(qAlpha(i.pixel(19, 0)), 0);
    }
    ++n;
  }
  // The same file again, even from another folder: the first index.
  test::Temp_Dir otra;
  const std::string copia = otra.File("a16.bmp");
  Escribe_BMP(copia, 16, 16, [](int, int) { return 0x00FF00u; });
  EXPECT_EQ(r.Anyade_Boton(copia.c_str()), base);
  EXPECT_EQ(r.Anyade_Boton(dir.File("a16.bmp").c_str()), base);
  // A name alone is looked for beside the base name.
  EXPECT_EQ(r.Anyade_Boton("a15.bmp", dir.File("x.sxp").c_str()), base + 1);
  Escribe_BMP(dir.File("nuevo.bmp"), 20, 20, [](int, int) { return 0x123456u; });
  EXPECT_EQ(r.Anyade_Boton("nuevo.bmp", dir.File("x.sxp").c_str()), n);
  ++n;
  // Missing: -1 and nothing added.
  EXPECT_EQ(r.Anyade_Boton(dir.File("no.bmp").c_str()), -1);
  EXPECT_EQ(r.DavavIdedUZA2020.Num(), n);
}

TEST_F(Recursos, ElementIconsAreKeyedByTheFullName) {
  TForm_Recursos& r = TForm_Recursos::Global();
  test::Temp_Dir otra;
  const std::string a = dir.File("e.bmp"), b = otra.File("e.bmp"), g = dir.File("g.bmp");
  Escribe_BMP(a, 12, 12, [](int, int) { return 0xFF0000u; });
  Escribe_BMP(b, 12, 12, [](int, int) { return 0x00FF00u; });
  Escribe_BMP(g, 32, 32, [](int x, int) { return x < 16 ? 0xFF0000u : 0x0000FFu; });
  EXPECT_EQ(r.Anyade_Icono_Elemento(a.c_str()), 24);
  EXPECT_EQ(r.Anyade_Icono_Elemento(a.c_str()), 24);
  EXPECT_EQ(r.Anyade_Icono_Elemento(b.c_str()), 25);
  EXPECT_EQ(r.Anyade_Icono_Elemento(g.c_str()), 26);
  const QImage i = r.ImageListElementos.Pixmap(26).toImage();
  ASSERT_EQ(i.size(), QSize(16, 16));
  EXPECT_EQ(i.pixel(2, 8), qRgb(255, 0, 0));
  // The colour of the top-right corner is transparent.
  EXPECT_EQ(qAlpha(i.pixel(13, 8)), 0);
  EXPECT_EQ(r.Anyade_Icono_Elemento(dir.File("no.bmp").c_str()), -1);
  EXPECT_EQ(r.ImageListElementos.Num(), 27);
}

}  // namespace
