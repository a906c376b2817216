// The stretch properties dialog on a real track: which point it edits, what
// OK writes (colour, comment without edge line breaks, line type, width,
// attachments), and a cancelled dialog that leaves the track as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <string>

#include "Color_ig.h"
#include "Contenedor.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Punt_vol.h"
#include "Unit_form_propiedades_tramo.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_contenedor.h"
#include "Vol_gps.h"

namespace {

// Checks the stretch dialog end to end on a ten-point track whose only stretch record sits on
// point 4. Each test hands Edita a lambda that plays the user inside the modal dialog, then reads
// the records back from the track's points once the dialog has closed. The dialog's result and the
// index of the point it really edited come back through the return value and primero.
class Tramos : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    // The palette must be loaded before a dialog opens, because the first test picks a colour by
    // its position in the menu.
    Lee_Paleta_Colores(config->Basic_Colors.Copia().Texto());
    track = new TVolGPS(nullptr);
    for (int i = 0; i < 10; ++i) track->Puntos.Nuevo_Elem().Coord = mapa_test::En_Metros(100.0 * i, 0);
    track->Color = TColorIG(0x00AA00);
    visor.Vuelos.Anyade_Track(track, -1);
    // A stretch from point 4 on.
    auto* d = new TDatosTramoTrack;
    // Differs from the track's own 0x00AA00, so a test can tell which of the two colours the
    // dialog shows.
    d->Color = 0x0000FF;
    d->Nombre = "Climb";
    d->Estilo = 1;
    d->Ancho = 3;
    track->Punto(4).Datos_Tramo = d;
    // Comes last, after the setup's own changes, so that a modified flag seen later can only come
    // from the dialog.
    track->Desmarca_Modificado();
  }
  // Runs the dialog with what the user does once it shows.
  bool Edita(int punto, std::function<void(TForm_Propiedades_Tramo&)> usuario) {
    TForm_Propiedades_Tramo f;
    bool visto = false;
    // Queued before the blocking call below, so it fires in the dialog's own event loop. If
    // another modal widget is active, usuario is not run and visto stays false, which fails the
    // check after the call.
    QTimer::singleShot(0, [&] {
      if (QApplication::activeModalWidget() != &f) return;
      visto = true;
      usuario(f);
    });
    const bool r = f.Edita(track, punto);
    EXPECT_TRUE(visto);
    // Copied into the fixture because the dialog is a local that ends with this function.
    primero = f.Primer_Punto();
    return r;
  }
  TVolGPS* track = nullptr;
  int primero = -1;
};

TEST_F(Tramos, APointInsideAStretchEditsItsFirstPointAndOkWritesEverything) {
  test::Temp_Dir d;
  const std::string foto = d.File("cim.jpg");
  test::Write_File(foto, "jpeg");
  const bool ok = Edita(7, [&](TForm_Propiedades_Tramo& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Vuelos.Texto(210));
    EXPECT_EQ(f.PageControl1->tabText(1).toStdString(), Idioma_DorodEDE.Texto(124));
    EXPECT_EQ(f.Frame_Boton_Color1->Color(), 0x0000FFu);
    EXPECT_TRUE(f.Frame_Boton_Color1->CheckBoxTranspa->isHidden());
    EXPECT_EQ(f.MemoComentarioTramo->toPlainText(), "Climb");
    EXPECT_EQ(f.ComboBoxTipoLinea->count(), 5);
    EXPECT_EQ(f.ComboBoxTipoLinea->currentIndex(), 1);
    EXPECT_EQ(f.EditGrosor->text(), "3");
    f.Frame_Boton_Color1->Elige_Item_Menu(2);  // "FF0000" of the palette
    // Only the breaks at the two ends go; the one between the two lines of text must survive.
    f.MemoComentarioTramo->setPlainText("\r\n\nSteep part\nwith rocks\n\r\n");
    // Type 0 leaves the width, type 2 sets it to 1.
    f.EditGrosor->setText("5");
    // The width typed as 5 survives type 0 and becomes 1 with type 2, so the stored width of 1
    // comes from the type rule, neither from the typed 5 nor from the original 3.
    f.ComboBoxTipoLinea->setCurrentIndex(0);
    f.ComboBoxTipoLineaChange();
    EXPECT_EQ(f.EditGrosor->text(), "5");
    f.ComboBoxTipoLinea->setCurrentIndex(2);
    f.ComboBoxTipoLineaChange();
    EXPECT_EQ(f.EditGrosor->text(), "1");
    f.Frame_Contenedor->Anyade_Fichero(foto.c_str());
    f.BotOk->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(primero, 4);
  const TDatosTramoTrack* t = track->Punto(4).Datos_Tramo;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Color, 0xFF0000u);
  EXPECT_EQ(t->Nombre, "Steep part\nwith rocks");
  EXPECT_EQ(t->Estilo, 2);
  EXPECT_EQ(t->Ancho, 1);
  ASSERT_NE(t->Adjuntos, nullptr);
  ASSERT_EQ(t->Adjuntos->Num_Elems(), 1);
  EXPECT_NE(t->Adjuntos->Busca_Fichero(foto.c_str()), nullptr);
  EXPECT_TRUE(track->Esta_Modificado());
  // Point 7, where the dialog was opened, must not gain a record of its own.
  for (int i = 0; i < 10; ++i)
    if (i != 4) EXPECT_EQ(track->Punto(i).Datos_Tramo, nullptr) << i;
}

// Point 2 lies before the stretch at point 4, so the edit falls back to point 0.
TEST_F(Tramos, WithoutAnEarlierStretchPointZeroIsEditedAndCancelLeavesNothing) {
  const bool ok = Edita(2, [](TForm_Propiedades_Tramo& f) {
    // A new record: the track's colour, no comment, type 0, no width.
    EXPECT_EQ(f.Frame_Boton_Color1->Color(), 0x00AA00u);
    EXPECT_EQ(f.MemoComentarioTramo->toPlainText(), "");
    EXPECT_EQ(f.ComboBoxTipoLinea->currentIndex(), 0);
    EXPECT_EQ(f.EditGrosor->text(), "");
    f.MemoComentarioTramo->setPlainText("lost");
    f.BotCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(primero, 0);
  EXPECT_EQ(track->Punto(0).Datos_Tramo, nullptr);
  EXPECT_FALSE(track->Esta_Modificado());
  // Cancel on an existing stretch keeps it untouched.
  Edita(4, [](TForm_Propiedades_Tramo& f) {
    f.MemoComentarioTramo->setPlainText("lost");
    f.reject();
  });
  ASSERT_NE(track->Punto(4).Datos_Tramo, nullptr);
  EXPECT_EQ(track->Punto(4).Datos_Tramo->Nombre, "Climb");
  EXPECT_FALSE(track->Esta_Modificado());
}

TEST_F(Tramos, AnEmptyOrWrongWidthIsZeroAndAColourOfMinusOneShowsTheTracks) {
  track->Punto(4).Datos_Tramo->Color = 0xFFFFFFFFu;
  Edita(5, [](TForm_Propiedades_Tramo& f) {
    EXPECT_EQ(f.Frame_Boton_Color1->Color(), 0x00AA00u);
    f.EditGrosor->setText("");
    f.BotOk->click();
  });
  EXPECT_EQ(track->Punto(4).Datos_Tramo->Ancho, 0);
  EXPECT_EQ(track->Punto(4).Datos_Tramo->Color, 0x00AA00u);
  // A stored colour of zero also counts as unset and shows the track's colour.
  track->Punto(4).Datos_Tramo->Color = 0;
  Edita(4, [](TForm_Propiedades_Tramo& f) {
    EXPECT_EQ(f.Frame_Boton_Color1->Color(), 0x00AA00u);
    f.EditGrosor->setText("wide");
    f.BotOk->click();
  });
  EXPECT_EQ(track->Punto(4).Datos_Tramo->Ancho, 0);
  // Without stretch data at all, OK keeps the new record on point 0.
  Edita(3, [](TForm_Propiedades_Tramo& f) { f.BotOk->click(); });
  // The stretch at point 4 starts after point 3 and so plays no part here.
  ASSERT_NE(track->Punto(0).Datos_Tramo, nullptr);
  EXPECT_EQ(track->Punto(0).Datos_Tramo->Estilo, 0);
}

}  // namespace
