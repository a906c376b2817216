/*
 * Checks the panel that edits a projection with its datum, and the two dialogs built around it.
 * Inicializa prepares an edited copy of the holder's projection and creates fields for its
 * parameters, so these can be looked up only afterwards. Aplica validates the fields, and on
 * success it writes the holder and the datum and stores the projection as the default; a refusal
 * leaves the holder as it was. Dialog tests hand their script to Con_Modal before the blocking
 * call, because the script runs inside that dialog's event loop.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <string>

#include "Datums.h"
#include "Proy_britanica.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Ui_util.h"
#include "Unit_form_proyeccion.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_proyecciones.h"

namespace {

using geo_ui_test::Con_Modal;
using geo_ui_test::Entorno;

// Field names are made of a kind and the parameter's position from 0: "EditInt80" is EditInt8 for
// the first parameter, "EditInt84" is EditInt8 for the fifth. A missing child is reported here but
// still returned as null, since a function with a result cannot use ASSERT.
template <class T>
T* Hijo(QWidget* w, const char* nombre) {
  T* h = w->findChild<T*>(nombre);
  EXPECT_NE(h, nullptr) << nombre;
  return h;
}

// A projection with one parameter of every kind; its constants cannot be
// worked out for a count of 13.
class TProyeccionParametros : public geo_test::TProyeccionPlana {
 public:
  TProyeccionParametros() : TProyeccionPlana(50, "Params", "Parameter test") {}
  int32_t Cuenta = 5;
  double Factor = 1.5;
  double Latitud = 40.5;
  uint8_t Norte = 1;
  uint8_t Banda = 7;
  // The frame works on a copy, so the clone has to be of the derived type to keep the five values
  // and the casts in the test valid.
  TProyeccionVirtual* Clona() const override { return new TProyeccionParametros(*this); }
  // Each entry points at a member of this object, so a value written through the list changes the
  // object itself, and the list must not be used once the object is gone. The order of insertion
  // gives the field numbers the test looks up.
  void Parametros(TParamsProy& params, uint8_t) override {
    auto* e = new TParamProy;
    e->Tipo = TParamProy::Entero;
    e->Valor_Entero = &Cuenta;
    e->Titulo = "&Count";
    params.Inserta(e);
    params.Anyade_Real(&Factor, "Factor");
    params.Anyade_Angulo(&Latitud, "Origin Lat:", 1);
    params.Anyade_Byte(&Norte, "Hemisphere");
    params.Anyade_Rango(&Banda, "Band", 1, 20);
  }
  bool Precalcula() override { return Cuenta != 13; }
};

class Frame_Proyecciones : public Entorno {
 protected:
  TFrame_Proyecciones f;
};

TEST_F(Frame_Proyecciones, UtmZoneLimitsAndApply) {
  TProyeccion h;
  h.Asigna_Tipo(0);
  // With true as the last argument the automatic projection is left out of the list and the units
  // button is shown.
  f.Inicializa(&h, -1, true);
  EXPECT_EQ(f.ComboBoxProyecciones->currentData().toInt(), 0);
  EXPECT_EQ(f.LabelProyeccion->text(), "Projection");
  EXPECT_EQ(f.LabelDatum->text(), "Datum");
  EXPECT_TRUE(f.PanelOpcionesProys->isVisibleTo(&f));
  EXPECT_TRUE(f.BotUnidades->isVisibleTo(&f));
  EXPECT_TRUE(f.BotUnidades->isEnabled());
  auto* zona = Hijo<QLineEdit>(&f, "EditInt80");
  auto* etiqueta = Hijo<QLabel>(&f, "LabelInt80");
  auto* ns = Hijo<QComboBox>(&f, "ComboBoxNS1");
  ASSERT_TRUE(zona && etiqueta && ns);
  EXPECT_EQ(zona->text(), "0");
  EXPECT_EQ(etiqueta->text(), "&Zone");
  EXPECT_EQ(etiqueta->geometry(), QRect(2, 8, 90, 16));
  EXPECT_EQ(zona->geometry(), QRect(95, 4, 70, 18));
  EXPECT_EQ(ns->geometry(), QRect(95, 28, 60, 18));
  EXPECT_EQ(ns->currentText(), "N");

  // Not a datum index, so that a write by the refused Aplica would show.
  int datum = -5;
  // One above the last UTM zone. The message names the field without the ampersand of its label.
  zona->setText("61");
  EXPECT_FALSE(f.Aplica(datum));
  EXPECT_EQ(Mensaje(), "Wrong value for Zone");
  EXPECT_EQ(datum, -5);
  EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Proyeccion())->Numero_Zona, 0);  // untouched

  zona->setText("31");
  ns->setCurrentIndex(1);
  ASSERT_TRUE(f.Aplica(datum));
  EXPECT_EQ(Mensaje(), "");
  EXPECT_EQ(datum, 0);
  auto* utm = static_cast<TProyeccionUTM*>(h.Proyeccion());
  EXPECT_EQ(utm->Numero_Zona, 31);
  EXPECT_EQ(utm->Norte, 0);
  // The edited projection follows the hemisphere in its zone letter, so it
  // converts with the southern false northing too.
  for (const TProyeccion* p : {&h, &f.Proyeccion_Editada()}) {
    TZonaUTM z;
    p->Zona(z);
    EXPECT_TRUE(z.Es_Sur());
    vector3D xyz;
    ASSERT_TRUE(p->Grados_a_Proyeccion(TPuntoCoord(3, -30), xyz, 0));
    // On zone 31's central meridian, 30 degrees south: 10000000 - 3318785.353 m. A stale northern
    // letter would leave out the 10000000.
    EXPECT_NEAR(xyz.y, 6681214.647, 0.0005);
  }
  DString texto;
  h.Escribe_Texto(texto);
  EXPECT_EQ(std::string(Config().Default_Projection.Valor()), texto.Texto());

  // A later frame on an empty holder starts from the stored projection.
  TProyeccion vacia;
  TFrame_Proyecciones g;
  g.Inicializa(&vacia, -1, true);
  EXPECT_TRUE(vacia.Esta_Vacia());
  EXPECT_EQ(g.Proyeccion_Editada().Tipo(), 0);
  EXPECT_EQ(Hijo<QLineEdit>(&g, "EditInt80")->text(), "31");
  EXPECT_EQ(Hijo<QComboBox>(&g, "ComboBoxNS1")->currentText(), "S");
}

TEST_F(Frame_Proyecciones, EmptyHolderFallsBackToUtmWhenTheDefaultCannotBeOffered) {
  // The automatic projection is not offered when a projection is to be kept.
  TProyeccion h;
  f.Inicializa(&h, -1, true);
  EXPECT_EQ(f.Proyeccion_Editada().Tipo(), 0);
  TFrame_Proyecciones g;
  // The same empty holder, but here 19 may be offered, so the default is taken as it is; f had to
  // replace it with 0.
  g.Inicializa(&h, -1, false);
  EXPECT_EQ(g.Proyeccion_Editada().Tipo(), 19);
  EXPECT_FALSE(g.BotUnidades->isVisibleTo(&g));
  EXPECT_GE(g.ComboBoxProyecciones->findData(19), 0);
  EXPECT_LT(f.ComboBoxProyecciones->findData(19), 0);
}

TEST_F(Frame_Proyecciones, GeographicHasNoParametersNorUnits) {
  TProyeccion h;
  h.Asigna_Tipo(1);
  f.Inicializa(&h, 0, true);
  EXPECT_FALSE(f.PanelOpcionesProys->isVisibleTo(&f));
  EXPECT_FALSE(f.BotUnidades->isEnabled());
  // Switching to a national grid with a datum of its own selects that datum.
  int osgb = Lista_Datums.Busca_Nombre("Ord Srvy Grt Britn");
  ASSERT_GE(osgb, 0);
  f.ComboBoxProyecciones->setCurrentIndex(f.ComboBoxProyecciones->findData(TProyeccion_TM_BNG::Numero_Proyeccion));
  f.ComboBoxProyeccionesChange();
  EXPECT_EQ(f.ComboBoxDatums->currentText().toStdString(), Lista_Datums.Nombre_Datum(osgb).Texto());
  EXPECT_TRUE(f.BotUnidades->isEnabled());
  // Starts at 0 so that the datum Aplica writes can be told apart: it is the grid's own, not the 0
  // given to Inicializa.
  int datum = 0;
  ASSERT_TRUE(f.Aplica(datum));
  EXPECT_EQ(datum, osgb);
  EXPECT_EQ(h.Tipo(), TProyeccion_TM_BNG::Numero_Proyeccion);
}

TEST_F(Frame_Proyecciones, EveryParameterKindIsReadIntoTheProjection) {
  TProyeccion h;
  h.Asigna_Proyeccion(new TProyeccionParametros);
  f.Inicializa(&h, 0, false);
  auto* cuenta = Hijo<QLineEdit>(&f, "EditInt80");
  auto* factor = Hijo<QLineEdit>(&f, "EditDouble1");
  auto* angulo = Hijo<TFrame_Coordenada_Angular>(&f, "FrameCoords2");
  auto* ns = Hijo<QComboBox>(&f, "ComboBoxNS3");
  auto* banda = Hijo<QLineEdit>(&f, "EditInt84");
  ASSERT_TRUE(cuenta && factor && angulo && ns && banda);
  EXPECT_EQ(factor->text(), "1.500000");
  EXPECT_EQ(angulo->St->text(), "Origin Lat:");
  EXPECT_EQ(angulo->x(), 2);
  EXPECT_EQ(factor->y(), 28);
  EXPECT_EQ(angulo->y(), 52);
  // The field after the angle is placed from the angle frame's height plus 5, not by the step of
  // 24 that gives 28 and 52 above.
  EXPECT_EQ(ns->y(), 52 + angulo->height() + 5);
  EXPECT_EQ(f.PanelOpcionesProys->height(), banda->y() + 24 + 5);

  cuenta->setText("-123456");  // no limits: anything goes
  factor->setText("2.25");
  ns->setCurrentIndex(1);
  banda->setText("20");
  Config().Modo_Grados_Min_Seg.Set_Valor(0);
  angulo->Muestra_Valor(true, -12.75, true, 1);
  int datum = 0;
  ASSERT_TRUE(f.Aplica(datum));
  auto* p = static_cast<TProyeccionParametros*>(h.Proyeccion());
  EXPECT_EQ(p->Cuenta, -123456);
  EXPECT_EQ(p->Factor, 2.25);
  EXPECT_NEAR(p->Latitud, -12.75, 1e-9);
  EXPECT_EQ(p->Norte, 0);
  EXPECT_EQ(p->Banda, 20);

  banda->setText("21");
  EXPECT_FALSE(f.Aplica(datum));
  EXPECT_EQ(Mensaje(), "Wrong value for Band");
  // Back inside 1 to 20; otherwise the band would be refused again and hide the failure of
  // Precalcula that a count of 13 causes.
  banda->setText("3");
  cuenta->setText("13");
  EXPECT_FALSE(f.Aplica(datum));
  EXPECT_EQ(Mensaje(), "Error in the Projection calculations.");
  EXPECT_EQ(static_cast<TProyeccionParametros*>(h.Proyeccion())->Cuenta, -123456);
  // An angle that cannot be read is reported by its own field, once.
  cuenta->setText("1");
  angulo->EditGr2->clear();
  EXPECT_FALSE(f.Aplica(datum));
  // Mensaje also fails when more than one box was recorded, so this checks that Aplica adds no
  // message of its own.
  EXPECT_EQ(Mensaje(), "Type a value for the Y coordinate");
}

TEST_F(Frame_Proyecciones, UnitsAndOffsetsEditTheCopyUntilApplied) {
  TProyeccion h;
  h.Asigna_Tipo(0);
  f.Inicializa(&h, 0, true);
  Con_Modal<TForm_Importar_Unidades_Offsets>([](TForm_Importar_Unidades_Offsets* d) {
    EXPECT_EQ(d->LabelOffsetX->text(), "X offset");
    EXPECT_EQ(d->windowTitle(), "Units and offsets");
    EXPECT_EQ(d->EditOffsetX->text(), "0");
    d->EditOffsetX->setText("100.5");
    // Not a number: this offset stays 0 and the other two are still taken.
    d->EditOffsetY->setText("abc");
    d->EditOffsetZ->setText("-3");
    d->ComboBoxUnidadesXY->setCurrentIndex(d->ComboBoxUnidadesXY->count() - 1);
    d->BotOk->click();
  });
  f.BotUnidadesClick();
  EXPECT_EQ(f.Proyeccion_Editada().Offset.x, 100.5);
  EXPECT_EQ(f.Proyeccion_Editada().Offset.y, 0);
  EXPECT_EQ(f.Proyeccion_Editada().Offset.z, -3);
  EXPECT_NE(f.Proyeccion_Editada().Unidad_XY, TProyeccion::Unidad_Metros);
  EXPECT_EQ(h.Offset.x, 0);
  // A new UTM projection has zone 0, which Aplica refuses, so a valid zone is needed before the
  // offsets can reach the holder.
  Hijo<QLineEdit>(&f, "EditInt80")->setText("30");
  int datum = 0;
  ASSERT_TRUE(f.Aplica(datum));
  EXPECT_EQ(h.Offset.x, 100.5);
  EXPECT_EQ(h.Unidad_XY, f.Proyeccion_Editada().Unidad_XY);
}

// ---------------------------------------------------------------- dialogs

using Form_Proyeccion = Entorno;

TEST_F(Form_Proyeccion, CancelLeavesHolderAndDatumAsTheyWere) {
  TProyeccion h;
  h.Asigna_Tipo(0);
  h.Asigna_Zona(TZonaUTM(30, 'T'));
  int datum = 3;
  {
    TForm_Proyeccion d;
    // The script changes zone, hemisphere and datum before cancelling, so a value written too
    // early to the holder or the datum would be seen below.
    Con_Modal<TForm_Proyeccion>([](TForm_Proyeccion* d) {
      EXPECT_EQ(d->windowTitle(), "Senderix TERRA");  // the product caption, line 1 of DorodEDE
      d->findChild<QLineEdit*>("EditInt80")->setText("12");
      d->findChild<QComboBox*>("ComboBoxNS1")->setCurrentIndex(1);
      d->Frame_Proyecciones->ComboBoxDatums->setCurrentIndex(0);
      d->BotCancel->click();
    });
    EXPECT_FALSE(d.Ejecuta(h, &datum));
  }
  auto* utm = static_cast<TProyeccionUTM*>(h.Proyeccion());
  EXPECT_EQ(utm->Numero_Zona, 30);
  EXPECT_EQ(utm->Norte, 1);
  EXPECT_EQ(datum, 3);
  {
    TForm_Proyeccion d;
    Con_Modal<TForm_Proyeccion>([](TForm_Proyeccion* d) {
      d->findChild<QLineEdit*>("EditInt80")->setText("12");
      d->BotOk->click();
    });
    EXPECT_TRUE(d.Ejecuta(h, &datum));
  }
  EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Proyeccion())->Numero_Zona, 12);
  EXPECT_EQ(datum, 3);
  {
    // A wrong value: its message is shown and nothing changes.
    TForm_Proyeccion d;
    Con_Modal<TForm_Proyeccion>([](TForm_Proyeccion* d) {
      d->findChild<QLineEdit*>("EditInt80")->setText("0");
      d->BotOk->click();
    });
    // The datum pointer may be null. The script clicks OK once, so a return of false means that a
    // refused value ends the dialog instead of keeping it open for correction.
    EXPECT_FALSE(d.Ejecuta(h, nullptr));
    EXPECT_EQ(Mensaje(), "Wrong value for Zone");
  }
  EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Proyeccion())->Numero_Zona, 12);
}

using Form_Proyeccion_Datum = Entorno;

TEST_F(Form_Proyeccion_Datum, RemembersTheDatumAndReturnsTheBoxes) {
  int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  // Stored before Ejecuta: with datum -1 the dialog opens on this remembered one, which the script
  // checks, and OK stores the new choice here.
  Config().Datum_Import.Set_Valor(ed50);
  TProyeccion h;
  h.Asigna_Tipo(0);
  h.Asigna_Zona(TZonaUTM(31, 'T'));
  int datum = -1;
  // Results only: the boxes start unchecked although these are true. Two clicks on the folder box
  // give false, one click on the second box gives true, and the untouched third gives false.
  bool carpeta = true, uno = true, capa = true;
  TExtensionFichero ext{4600000, 4500000, 400000, 500000};
  TForm_Proyeccion_Datum d;
  Con_Modal<TForm_Proyeccion_Datum>([ed50](TForm_Proyeccion_Datum* d) {
    EXPECT_EQ(d->windowTitle(), "Import map");
    EXPECT_EQ(d->EditTop->text(), "4600000");
    EXPECT_EQ(d->EditLeft->text(), "400000");
    EXPECT_FALSE(d->EditTop->isEnabled());
    EXPECT_EQ(d->Frame_Proyecciones1->ComboBoxDatums->currentText().toStdString(),
              Lista_Datums.Nombre_Datum(ed50).Texto());
    EXPECT_EQ(d->CheckBoxImportWholeDir->text(), "Import every file of the folder C:\\maps\\north");
    // The dialog is really open while the script runs, so isVisible can be used. The boxes form a
    // chain: the folder box reveals the second, and the second reveals the third.
    EXPECT_TRUE(d->CheckBoxImportWholeDir->isVisible());
    EXPECT_FALSE(d->CheckBoxAllFilesInOne->isVisible());
    EXPECT_FALSE(d->CheckBoxCreateLayerForFile->isVisible());
    d->CheckBoxImportWholeDir->click();
    EXPECT_TRUE(d->CheckBoxAllFilesInOne->isVisible());
    EXPECT_FALSE(d->CheckBoxCreateLayerForFile->isVisible());
    d->CheckBoxAllFilesInOne->click();
    EXPECT_TRUE(d->CheckBoxCreateLayerForFile->isVisible());
    d->CheckBoxImportWholeDir->click();  // hidden boxes keep their state
    EXPECT_FALSE(d->CheckBoxAllFilesInOne->isVisible());
    d->Frame_Proyecciones1->ComboBoxDatums->setCurrentIndex(
        d->Frame_Proyecciones1->ComboBoxDatums->findText(QString::fromUtf8(Lista_Datums.Nombre_Datum(0).Texto())));
    d->BotOk->click();
  });
  // The folder named in the box's text is this path without its file name.
  ASSERT_TRUE(d.Ejecuta(h, datum, "Import map", ext, true, "C:\\maps\\north\\a.map", carpeta, uno, capa, true));
  EXPECT_EQ(datum, 0);
  EXPECT_EQ(Config().Datum_Import.Valor(), 0);
  EXPECT_FALSE(carpeta);
  EXPECT_TRUE(uno);
  EXPECT_FALSE(capa);

  // Without a folder there is no whole-folder box; cancelling keeps the datum.
  TForm_Proyeccion_Datum e;
  int datum2 = -1;
  Con_Modal<TForm_Proyeccion_Datum>([](TForm_Proyeccion_Datum* d) {
    EXPECT_FALSE(d->CheckBoxImportWholeDir->isVisible());
    EXPECT_FALSE(d->CheckBoxAllFilesInOne->isVisible());
    d->BotCancel->click();
  });
  EXPECT_FALSE(e.Ejecuta(h, datum2, "t", ext, false, "a.map", carpeta, uno, capa, true));
  EXPECT_EQ(datum2, -1);
}

}  // namespace
