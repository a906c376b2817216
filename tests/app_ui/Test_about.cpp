// The about box: the edition's picture with the version and date, its size
// without the layered display, the distributor's link for language 5 only,
// dragging by the picture, and its pixels as shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Programa_prueba.h"
#include "Unit_form_yo_about.h"
#include "Version_programa.h"

namespace {

class About : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove(plat::Program_Folder() + "/noblend.dat", ec);
    config->num_idioma.Set_Valor(idioma_);
  }
  int idioma_ = config ? config->num_idioma.Valor() : 0;
};

TEST_F(About, WithoutLayeringTheBoxTakesThePicturesSizeAndShowsIt) {
  std::ofstream(plat::Program_Folder() + "/noblend.dat") << "";
  TForm_YoAbout a(nullptr);
  a.show();
  ASSERT_NE(a.Imagen(), nullptr);
  EXPECT_FALSE(a.Blend_Activo());
  EXPECT_GE(a.Imagen()->width(), 201);
  EXPECT_EQ(a.size(), a.Imagen()->size());
  EXPECT_FALSE(a.LabelError->isVisible());
  EXPECT_TRUE(a.LabelVersion->text().endsWith(QString(" ") + Version_Texto));
  EXPECT_EQ(a.LabelFecha->text(), "01-02-2007");
  EXPECT_EQ(a.ButtonBlend->text(), "Blend");
  EXPECT_EQ(a.BotOk->geometry(), QRect(400, 416, 100, 25));
  // The picture is drawn over white: the grab holds more than one colour.
  const QImage g = a.grab().toImage();
  int distintos = 0;
  for (int y = 10; y < g.height(); y += 37)
    for (int x = 10; x < g.width(); x += 41) distintos += g.pixel(x, y) != g.pixel(10, 10);
  EXPECT_GT(distintos, 20);
  // The "Blend" button cannot layer it offscreen either.
  a.ButtonBlendClick();
  EXPECT_FALSE(a.Blend_Activo());
}

TEST_F(About, TheDistributorLinkOnlyForLanguageFiveAndDraggingByThePicture) {
  struct Caso {
    int idioma;
    bool visible;
  } casos[] = {{5, true}, {0, false}, {1, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    config->num_idioma.Set_Valor(c.idioma);
    TForm_YoAbout a(nullptr);
    a.show();
    EXPECT_EQ(a.Label_WEB_JP->isVisible(), c.visible);
  }
  TForm_YoAbout a(nullptr);
  a.show();
  EXPECT_TRUE(a.Arrastra_En(QPoint(300, 100)));
  EXPECT_FALSE(a.Arrastra_En(a.Label_WEB->geometry().center()));
  EXPECT_FALSE(a.Arrastra_En(a.BotOk->geometry().center()));
}

}  // namespace
