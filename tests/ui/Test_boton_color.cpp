// The colour button: its swatch (a white outline for black), the palette
// menu, the transparency box, and the colour dialog with the palette as its
// custom colours, written back to gps.ini.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>

#include <memory>
#include <string>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Entorno_datos.h"
#include "Plat_ini.h"
#include "Idioma_gps.h"
#include "Test_util.h"
#include "Unit_frame_boton_color.h"

namespace {

// Drives the colour button frame through its public widgets and methods, checking swatch pixels,
// layout, menu entries, transparency and the colour dialog. The fixture builds a fresh gps.ini and
// TConfig for each test and points the global config at it, then loads the palette from that
// config. The palette is shared outside the config, so it has to be put back after each test.
// Colours passed to the frame are BBGGRR while pixels read back are RRGGBB, so an expected pixel
// has its red and blue bytes swapped. This string is the default palette, used both to restore it
// and to show it unchanged.
constexpr const char* kPaleta =
    "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777";

class BotonColor : public ::testing::Test {
 protected:
  // The file is written before TConfig is built from its path, and config is switched before the
  // palette is read through it. The ini text has no Basic_Colors entry, so the palette loaded is
  // the configuration's default.
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    plat::Ini_Forget(fichero_);
    test::Write_File(fichero_, "[Colores]\n");
    cfg_ = std::make_unique<TConfig>(fichero_.c_str());
    config = cfg_.get();
    Lee_Paleta_Colores(config->Basic_Colors.Copia().Texto());
  }
  // The global goes back to the earlier configuration before this one is destroyed, so config
  // never points at a deleted object. Reloading kPaleta matters after the custom colour test,
  // which leaves 16 colours in the palette instead of 14.
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
    Lee_Paleta_Colores(kPaleta);
  }
  // Answers the colour dialog once it opens.
  void Responde_Dialogo(std::function<void(QColorDialog&)> respuesta) {
    // Call this before opening the dialog. The zero timer fires in the next event loop to run,
    // which is the modal dialog's own, while the test is blocked inside the call that opened it.
    // When the active modal widget is not a colour dialog nothing is counted, so tests check
    // dialogos to know the answer was given.
    QTimer::singleShot(0, [this, respuesta] {
      auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      ++dialogos;
      respuesta(*d);
    });
  }
  test::Temp_Dir dir_;
  std::string fichero_;
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
  int dialogos = 0;
};

// The mask drops the alpha byte so that colours compare as plain RRGGBB. A missing image yields
// 0x123456, which equals none of the expected colours, so the check fails instead of reading
// through null.
QRgb Pixel(const QImage* im, int x, int y) { return im ? im->pixel(x, y) & 0xFFFFFF : 0x123456; }

TEST_F(BotonColor, TheSwatchShowsTheColourWithAWhiteOutlineForBlack) {
  TFrame_Boton_Color f;
  f.Inicializa(0x0000FF, false, "Colour", true);  // red in BBGGRR
  EXPECT_EQ(f.LabelColor->text(), "Colour");
  EXPECT_FALSE(f.LabelColor->isHidden());
  EXPECT_FALSE(f.CheckBoxTranspa->isHidden());
  EXPECT_EQ(f.CheckBoxTranspa->text().toStdString(), Idioma_DorodEDE.Texto(54));
  EXPECT_TRUE(f.BotColor->text().isEmpty());
  const QImage* g = f.Glifo();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->width(), f.BotColor->height() - 6);
  EXPECT_EQ(g->height(), g->width());
  EXPECT_EQ(Pixel(g, 0, 0), 0x000000u);
  EXPECT_EQ(Pixel(g, g->width() / 2, g->height() / 2), 0xFF0000u);
  EXPECT_EQ(f.Color(), 0x0000FFu);

  // The same frame is initialised again, so the label, box and button position of the first call
  // must be undone: without a label the button moves to x 3.
  f.Inicializa(0, false, nullptr, false);
  EXPECT_TRUE(f.LabelColor->isHidden());
  EXPECT_EQ(f.BotColor->x(), 3);
  EXPECT_TRUE(f.CheckBoxTranspa->isHidden());
  g = f.Glifo();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Pixel(g, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel(g, g->width() - 1, g->height() / 2), 0xFFFFFFu);
  EXPECT_EQ(Pixel(g, g->width() / 2, g->height() / 2), 0x000000u);
}

TEST_F(BotonColor, ALongLabelWidensAndMovesTheButtonAlong) {
  struct Caso {
    const char* etiqueta;
    bool transparencia;
  };
  // One frame takes all the cases in turn. Ending with a short label after two long ones shows
  // that the layout shrinks again and keeps no width from the previous call.
  const Caso casos[] = {{"C", false}, {"A rather long label for a colour button", false},
                        {"Another long label for the colour button", true}, {"C", true}};
  TFrame_Boton_Color f;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.etiqueta);
    f.Inicializa(0x00FF00, false, c.etiqueta, c.transparencia);
    // The width is measured with the label's own font, so the expectations hold whatever font is
    // installed. A text 150 pixels wide gives a label of 154 and a button at 158; one of 60 stays
    // at 100 and 104.
    const int texto = f.LabelColor->fontMetrics().horizontalAdvance(f.LabelColor->text());
    // Short texts keep the usual 100-pixel label and the button at 104.
    EXPECT_EQ(f.LabelColor->width(), std::max(100, texto + 4));
    EXPECT_EQ(f.BotColor->x(), f.LabelColor->width() + 4);
    // QRect::right() is the last column inside the widget, so adding 5 leaves a gap of 4 pixels.
    // For a button whose last column is 133 the box starts at 138. For the same reason the minimum
    // width below adds 1.
    EXPECT_EQ(f.CheckBoxTranspa->x(), f.BotColor->geometry().right() + 5);
    const QWidget* ultimo = c.transparencia ? static_cast<QWidget*>(f.CheckBoxTranspa) : f.BotColor;
    EXPECT_EQ(f.minimumWidth(), ultimo->geometry().right() + 1);
  }
  f.Inicializa(0, false, nullptr, false);
  EXPECT_EQ(f.BotColor->x(), 3);
  EXPECT_EQ(f.minimumWidth(), f.BotColor->geometry().right() + 1);
}

// A palette item as the menu shows it: the button face, and 2 pixels in a
// black-outlined box of the item's colour.
TEST_F(BotonColor, PaletteItemPixels) {
  TFrame_Boton_Color f;
  f.Inicializa(0x000000, false, "C", false);
  f.BotColorClick();
  const auto acciones = f.PopupMenuColores->actions();
  ASSERT_GE(acciones.size(), 3);
  auto* accion = qobject_cast<QWidgetAction*>(acciones[2]);
  ASSERT_TRUE(accion);
  // The palette holds colours in Windows order (blue in the high byte).
  const uint32_t c = uint32_t(accion->data().toULongLong());
  // The low byte is red, so the third palette entry, FF0000, unpacks to red 0, green 0, blue 255
  // and is compared as 0x0000FF. It must not be black, or the fill could not be told from the
  // outline.
  const QRgb color = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)) & 0xFFFFFF;
  ASSERT_NE(color, 0u);
  QWidget* item = accion->defaultWidget();
  ASSERT_TRUE(item);
  // With 80 by 18 pixels and a margin of 2, the box runs from column 2 to 77 and from row 2 to 15,
  // which are the outline positions probed below.
  item->resize(80, 18);
  const QImage im = item->grab().toImage();
  const QRgb cara = item->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
  EXPECT_EQ(im.pixel(0, 0) & 0xFFFFFF, cara);
  EXPECT_EQ(im.pixel(79, 17) & 0xFFFFFF, cara);
  EXPECT_EQ(im.pixel(1, 9) & 0xFFFFFF, cara);
  EXPECT_EQ(im.pixel(2, 9) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(im.pixel(77, 9) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(im.pixel(78, 9) & 0xFFFFFF, cara);
  EXPECT_EQ(im.pixel(40, 2) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(im.pixel(40, 15) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(im.pixel(40, 9) & 0xFFFFFF, color);
  f.PopupMenuColores->close();
}

TEST_F(BotonColor, TheMenuHoldsThePaletteAndTheDialogEntryAndChoosingUnticksTransparency) {
  TFrame_Boton_Color f;
  int avisos = 0;
  f.OnCambio = [&](TFrame_Boton_Color* b) {
    EXPECT_EQ(b, &f);
    ++avisos;
  };
  f.Inicializa(0x00FF00, true, "C", true);
  EXPECT_EQ(f.Glifo(), nullptr);  // transparent: no glyph
  EXPECT_TRUE(f.CheckBoxTranspa->isChecked());
  f.BotColorClick();
  const auto acciones = f.PopupMenuColores->actions();
  // Fourteen palette colours and the dialog entry, which comes last at index 14.
  ASSERT_EQ(acciones.size(), 15);
  EXPECT_EQ(acciones[0]->text(), QString::fromUtf8("\xC2\xAC") + "0");
  EXPECT_EQ(acciones[2]->text(), QString::fromUtf8("\xC2\xAC") + QString::number(0xFF0000));
  EXPECT_EQ(acciones[14]->text().toStdString(), Idioma_DorodEDE.Texto(119));
  f.PopupMenuColores->close();
  // The index counts from 0 in menu order, so 4 picks the fifth palette entry, 0000FF. The call
  // works with the menu already closed.
  f.Elige_Item_Menu(4);
  EXPECT_EQ(f.Color(), 0x0000FFu);
  EXPECT_FALSE(f.Transparente());
  EXPECT_FALSE(f.CheckBoxTranspa->isChecked());
  EXPECT_NE(f.Glifo(), nullptr);
  EXPECT_EQ(avisos, 1);
  // The box switches the glyph without a notification.
  f.CheckBoxTranspa->click();
  EXPECT_TRUE(f.Transparente());
  EXPECT_EQ(f.Glifo(), nullptr);
  f.CheckBoxTranspa->click();
  EXPECT_FALSE(f.Transparente());
  EXPECT_NE(f.Glifo(), nullptr);
  EXPECT_EQ(avisos, 1);
}

TEST_F(BotonColor, ACancelledDialogKeepsTheColourUnticksTransparencyAndDoesNotNotify) {
  TFrame_Boton_Color f;
  int avisos = 0;
  f.OnCambio = [&](TFrame_Boton_Color*) { ++avisos; };
  f.Inicializa(0x123456, true, "C", true);
  Responde_Dialogo([](QColorDialog& d) {
    // Yellow is selected before the rejection so that a colour leaking out of a cancelled dialog
    // would show in Color().
    d.setCurrentColor(Qt::yellow);
    d.reject();
  });
  f.Elige_Item_Menu(14);  // the last entry: the dialog
  EXPECT_EQ(dialogos, 1);
  EXPECT_EQ(f.Color(), 0x123456u);
  EXPECT_FALSE(f.Transparente());
  EXPECT_FALSE(f.CheckBoxTranspa->isChecked());
  EXPECT_EQ(avisos, 0);
  EXPECT_STREQ(config->Basic_Colors.Copia().Texto(), kPaleta);
}

TEST_F(BotonColor, CustomColoursOfTheDialogBecomeThePaletteAndGoToGpsIni) {
  TFrame_Boton_Color f;
  int avisos = 0;
  f.OnCambio = [&](TFrame_Boton_Color*) { ++avisos; };
  f.Inicializa(0x000000, false, "C", false);
  std::vector<QColor> vistos;
  Responde_Dialogo([&](QColorDialog& d) {
    // The custom colours are static in QColorDialog. Reading them while the dialog is open shows
    // that the palette was copied there beforehand.
    for (int i = 0; i < 16; ++i) vistos.push_back(QColorDialog::customColor(i));
    EXPECT_EQ(d.currentColor(), QColor(Qt::black));
    QColorDialog::setCustomColor(1, QColor(0x10, 0x20, 0x30));
    QColorDialog::setCustomColor(15, QColor(0xAA, 0xBB, 0xCC));
    d.setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
    d.accept();
  });
  f.Dialogo_Color();
  ASSERT_EQ(dialogos, 1);
  ASSERT_EQ(vistos.size(), 16u);
  EXPECT_EQ(vistos[2], QColor(0, 0, 255));     // "FF0000" is blue in BBGGRR
  EXPECT_EQ(vistos[8], QColor(0, 0, 0x77));    // "770000"
  EXPECT_EQ(vistos[14], QColor(Qt::white));    // past the palette
  EXPECT_EQ(f.Color(), 0xCCBBAAu);
  EXPECT_EQ(avisos, 1);
  // All 16 custom slots are written back: slot 1 now holds RGB 10,20,30 as 302010, slot 14 is the
  // white filler that was past the old palette, and slot 15 is the new CCBBAA.
  const std::string esperado =
      "000000,302010,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777,FFFFFF,"
      "CCBBAA";
  EXPECT_EQ(config->Basic_Colors.Copia().Texto(), esperado);
  EXPECT_NE(test::Read_File(fichero_).find("Basic_Colors=" + esperado), std::string::npos);
  // The menu shows the new palette (16 colours at most) the next time.
  f.BotColorClick();
  EXPECT_EQ(f.PopupMenuColores->actions().size(), 17);
  EXPECT_EQ(f.PopupMenuColores->actions()[15]->text(), QString::fromUtf8("\xC2\xAC") + QString::number(0xCCBBAA));
  f.PopupMenuColores->close();
}

}  // namespace
