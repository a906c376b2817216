// The extended open dialog: its layout read from the widgets (with and
// without a recent list), the recent folder going into the file-name box, the
// option box writing the caller's flag, and the preview frame's polling and
// switch, with a painter that records what it was asked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Filethumbpaint.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_ini.h"
#include "Entorno_datos.h"
#include "Test_util.h"
#include "Unit_form_fileopendialog_vetra.h"
#include "Unit_frame_previsualizacion.h"

namespace {

// Paints a green square and answers as told.
class TPintorPrueba : public TFileThumbPaint {
 public:
  // The return value tells the preview frame whether the picture is finished: false keeps its
  // repaint timer running, true stops it. The arguments are kept so that a test can check which
  // file and area were requested.
  bool Pinta_Preview(const TRectIG& rect, IDC& dc, const TStringNomFitx& fichero) override {
    ++llamadas;
    ultimo = fichero.Texto();
    ultimo_rect = rect;
    dc.Set_Brocha(TColorIG::TColorIG_RGB(0, 200, 0));
    dc.Set_Pluma(TColorIG::TColorIG_RGB(0, 200, 0), 1);
    dc.Pinta_Rectangulo(rect);
    return final;
  }
  int llamadas = 0;
  bool final = false;
  std::string ultimo;
  TRectIG ultimo_rect{0, 0, 0, 0};
};

class DialogoVetra : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    fichero_ = dir_.File("gps.ini");
    plat::Ini_Forget(fichero_);
    // The list is separated by commas and has an empty entry in the middle, so the recent combo
    // has something to leave out.
    test::Write_File(fichero_, "[Files]\nRecent_Tracks=" + dir_.Path() + "/uno.trk,," + dir_.Path() + "/dos\n");
    cfg_ = std::make_unique<TConfig>(fichero_.c_str());
    config = cfg_.get();
  }
  // The global is restored before the configuration it pointed to is destroyed.
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
    plat::Ini_Forget(fichero_);
  }
  // Several passes are made because handling one event may post another, as showing and laying out
  // a dialog does. The fixed count keeps it from waiting for a timer.
  static void Bombea() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  test::Temp_Dir dir_;
  std::string fichero_;
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
};

TEST_F(DialogoVetra, TheLayoutGrowsByThePreviewAndTheRecentStrip) {
  struct Caso {
    bool recientes;
    int alto_extra;
  };
  for (const Caso& c : {Caso{false, 0}, Caso{true, 35}}) {
    SCOPED_TRACE(c.recientes);
    TVetraOpenDialog d;
    // The size given before showing is the dialog's own area. Showing it adds 240 to the width
    // and, with a recent list, 35 to the height, so 600 by 400 becomes 840 by 435. Recientes and
    // Opcion are therefore set before show().
    d.resize(600, 400);
    bool opcion = true;
    d.Recientes = c.recientes ? &config->Recent_Tracks : nullptr;
    d.Opcion = &opcion;
    d.show();
    Bombea();
    EXPECT_EQ(d.Ancho_Extra, 240);
    EXPECT_EQ(d.Alto_Extra, c.alto_extra);
    EXPECT_EQ(d.Rect_Cliente_Inicial.size(), QSize(600, 400));
    EXPECT_EQ(d.width(), 840);
    EXPECT_EQ(d.height(), 400 + c.alto_extra);
    // 840 - 240 = 600, so the preview begins exactly where the original area ended.
    EXPECT_EQ(d.PanelPreview->geometry(), QRect(840 - 240, 7, 230, 230));
    EXPECT_EQ(d.PanelOpcion->geometry(), QRect(840 - 240, 237, 230, 50));
    EXPECT_EQ(d.CheckOpcion->geometry().topLeft(), QPoint(6, 6));
    EXPECT_EQ(d.CheckOpcion->width(), 218);
    EXPECT_TRUE(d.CheckOpcion->isVisible());
    EXPECT_TRUE(d.CheckOpcion->isChecked());
    EXPECT_EQ(d.PanelInferior->geometry(), QRect(0, 401, 841, c.alto_extra));
    EXPECT_EQ(d.ComboRecientes->isVisible(), c.recientes);
    EXPECT_EQ(d.LabelRecientes->isVisible(), c.recientes);
    EXPECT_EQ(d.ComboRecientes->geometry().topLeft(), QPoint(69, 2));
    EXPECT_EQ(d.ComboRecientes->width(), 600 - 77);
    EXPECT_EQ(d.LabelRecientes->geometry().topLeft(), QPoint(6, 6));
    EXPECT_EQ(d.LabelRecientes->width(), 60);
    // The dialog's own controls stay in the first area.
    for (auto* campo : d.findChildren<QLineEdit*>("fileNameEdit")) {
      // The right end of the edit is converted to dialog coordinates, since its own position is
      // relative to its parent.
      const QPoint p = campo->mapTo(&d, QPoint(campo->width(), 0));
      EXPECT_LE(p.x(), 600);
    }
    // Anchored right: a wider dialog moves the preview along and stretches the combo.
    d.resize(900, d.height());
    Bombea();
    // The dialog is 60 pixels wider than 840, so the preview moves from 600 to 660 and the combo
    // grows from 523 to 583.
    EXPECT_EQ(d.PanelPreview->x(), 900 - 240);
    EXPECT_EQ(d.ComboRecientes->width(), 600 - 77 + 60);
    d.CheckOpcion->click();
    EXPECT_FALSE(opcion) << "the box writes the caller's flag";
    d.hide();
  }
}

TEST_F(DialogoVetra, ARecentEntryGoesIntoTheFileNameBoxOnly) {
  TVetraOpenDialog d;
  d.setDirectory(QString::fromStdString(dir_.Path()));
  d.Recientes = &config->Recent_Tracks;
  TPintorPrueba pintor;
  // The preview frame takes no file name without a painter, so one is needed for the check on
  // FramePreview below.
  d.Pintor = &pintor;
  d.show();
  Bombea();
  // Empty entries are left out.
  ASSERT_EQ(d.ComboRecientes->count(), 2);
  // Indices count only the entries kept: the folder was third in the file and is second here.
  EXPECT_EQ(d.ComboRecientes->itemText(1).toStdString(), dir_.Path() + "/dos");
  // The entry chosen is a folder path, so the directory is noted first to show that choosing it
  // only fills in the name and does not navigate.
  const QString antes = d.directory().absolutePath();
  d.Elige_Reciente(1);
  Bombea();
  auto* campo = d.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(campo, nullptr);
  EXPECT_EQ(campo->text().toStdString(), dir_.Path() + "/dos");
  EXPECT_EQ(d.directory().absolutePath(), antes);
  EXPECT_EQ(d.FramePreview->Fichero.Texto(), dir_.Path() + "/dos");
  d.hide();
}

TEST_F(DialogoVetra, ThePreviewPollsEvery200msUntilFinalAndCanBeSwitchedOff) {
  TFrame_PreVisualizacion f;
  f.resize(250, 268);
  f.show();
  Bombea();
  EXPECT_EQ(f.PrevisualizationGroup->title().toStdString(), Idioma_DorodEDE.Texto(183));
  EXPECT_EQ(f.TimerRepaint->interval(), 200);
  EXPECT_FALSE(f.TimerRepaint->isActive());
  // Without a painter a name is not taken.
  f.Pon_Fichero(TStringNomFitx("/tmp/a.trk"));
  EXPECT_TRUE(f.Fichero.Es_Vacio());

  TPintorPrueba pintor;
  f.Pon_Pintor(&pintor);
  f.Pon_Fichero(TStringNomFitx("/tmp/a.trk"));
  // repaint() paints before returning, unlike update(), so the painter's count and the timer can
  // be checked on the next lines.
  f.PaintBox->repaint();
  EXPECT_GE(pintor.llamadas, 1);
  EXPECT_EQ(pintor.ultimo, "/tmp/a.trk");
  EXPECT_EQ(pintor.ultimo_rect.Ancho(), f.PaintBox->width());
  EXPECT_TRUE(f.TimerRepaint->isActive()) << "unfinished: polled";
  pintor.final = true;
  f.PaintBox->repaint();
  EXPECT_FALSE(f.TimerRepaint->isActive()) << "final: the polling stops";

  // Switched off: the button face, the mode buttons disabled, written at once.
  EXPECT_TRUE(f.ToolButtonPrev->isChecked());
  EXPECT_TRUE(f.ToolButton2D->isEnabled());
  const int antes = pintor.llamadas;
  // From here on the painter must not be asked. Its count is compared before grab(), which renders
  // the widget again and must find only the button face.
  f.ToolButtonPrev->click();
  EXPECT_FALSE(config->Preview_in_FileOpen.Valor());
  // Reading the setting back right after the click shows that it does not wait for the
  // configuration to be closed.
  EXPECT_EQ(plat::Ini_Read(fichero_, "General", "Preview_in_FileOpen").value_or(""), "0");
  EXPECT_FALSE(f.ToolButtonPrev->isChecked());
  for (QToolButton* b : {f.ToolButton2D, f.ToolButtonGrafica, f.ToolButtonProps}) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(pintor.llamadas, antes);
  const QImage imagen = f.PaintBox->grab().toImage();
  const TColorIG cara = TColorIG::Color_Boton();
  EXPECT_EQ(imagen.pixel(10, 10) & 0xFFFFFF,
            qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF) & 0xFFFFFF);
  f.ToolButtonPrev->click();
  EXPECT_GT(pintor.llamadas, antes) << "switched on, repainted at once";
  // The mode buttons.
  f.ToolButtonGrafica->click();
  // Modo follows the button pressed, 1 for the graph and 2 for the properties, and pressing one
  // releases the other.
  EXPECT_EQ(f.Modo, 1);
  EXPECT_TRUE(f.ToolButtonGrafica->isChecked());
  EXPECT_FALSE(f.ToolButton2D->isChecked());
  f.ToolButtonProps->click();
  EXPECT_EQ(f.Modo, 2);
}

}  // namespace
