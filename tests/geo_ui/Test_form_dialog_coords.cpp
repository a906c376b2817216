#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <string>

#include "Ui_util.h"
#include "Unit_form_dialog_coords.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_coordenadas.h"
#include "Unit_frame_geocodes.h"

namespace {

using geo_ui_test::Con_Modal;
using geo_ui_test::Entorno;

class Form_Dialog_Coords : public Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Config().Modo_Grados_Min_Seg.Set_Valor(0);
  }
};

TEST_F(Form_Dialog_Coords, OkReturnsTheTypedPositionAndAWrongEntryKeepsTheDialogOpen) {
  TForm_Dialog_Coords d;
  TPuntoCoord p(2.5, 41.5, 100);
  DString extra("untouched");
  Con_Modal<TForm_Dialog_Coords>([this](TForm_Dialog_Coords* d) {
    EXPECT_EQ(d->LabelPunto->text(), "Place to Go?");
    EXPECT_TRUE(d->windowTitle().isEmpty());
    EXPECT_FALSE(d->LabelPk->isVisible());
    EXPECT_FALSE(d->EditPk->isVisible());
    EXPECT_TRUE(d->BotGeoCodeToCoords->isVisible());
    EXPECT_EQ(d->BotOk->text(), "&OK");
    EXPECT_GE(d->width(), d->PanelSize->width());
    EXPECT_GE(d->height(), d->PanelSize->height());
    TFrame_Coordenada_Angular* lat = d->Frame_Coordenadas1->Frame_Coordenada_X_o_lat;
    EXPECT_EQ(lat->Texto_Numero(), "41.5000000");
    lat->EditGr2->clear();
    d->BotOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Mensaje(), "Type a value for the Y coordinate");
    lat->EditGr2->setPlainText("43.25s");
    d->BotOk->click();
  });
  ASSERT_TRUE(d.Ejecuta(p, "Place to Go?", false, -1, nullptr, &extra));
  EXPECT_NEAR(p.Latitud, -43.25, 1e-12);
  EXPECT_NEAR(p.Longitud, 2.5, 1e-12);
  EXPECT_FLOAT_EQ(p.Altitud, 100);
  EXPECT_EQ(extra, "untouched");
}

TEST_F(Form_Dialog_Coords, ExtraFieldAndCancel) {
  TForm_Dialog_Coords d;
  TPuntoCoord p(2.5, 41.5);
  DString extra("12.5");
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    EXPECT_TRUE(d->EditPk->isVisible());
    EXPECT_EQ(d->LabelPk->text(), "Km");
    EXPECT_EQ(d->EditPk->text(), "12.5");
    d->EditPk->setText("13");
    d->BotOk->click();
  });
  ASSERT_TRUE(d.Ejecuta(p, "Point", false, -1, "Km", &extra));
  EXPECT_EQ(extra, "13");

  TForm_Dialog_Coords e;
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    d->Frame_Coordenadas1->Frame_Coordenada_X_o_lat->EditGr2->setPlainText("10n");
    d->EditPk->setText("99");
    d->BotCancel->click();
  });
  EXPECT_FALSE(e.Ejecuta(p, "Point", false, -1, "Km", &extra));
  EXPECT_EQ(extra, "13");
  EXPECT_EQ(p.Latitud, 41.5);
}

TEST_F(Form_Dialog_Coords, PlaceNameLookupFillsThePosition) {
  std::string buscado;
  auto anterior = TFrame_GeoCodes::Pon_Buscador(
      [&buscado](const char* texto, QWidget*, std::vector<TGeoCode>& lugares) {
        buscado = texto;
        TGeoCode a;
        a.Coord = TPuntoCoord(-3.7038, 40.4168);
        a.Localidad = "Madrid";
        TGeoCode b;
        b.Coord = TPuntoCoord(2.1734, 41.3851);
        b.Pais = "Spain";
        b.Localidad = "Barcelona";
        lugares = {a, b};
        return true;
      });
  TForm_Dialog_Coords d;
  TPuntoCoord p;
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    Con_Modal<TFrame_GeoCodes>([](TFrame_GeoCodes* g) {
      EXPECT_EQ(g->windowTitle(), "Senderix TERRA");  // the product caption, line 1 of DorodEDE
      g->EditLugar->setText("  bar ");
      g->BotBuscar->click();
      ASSERT_EQ(g->ListaLugares->count(), 2);
      EXPECT_EQ(g->ListaLugares->item(1)->text(), "Spain  Barcelona  ");
      g->ListaLugares->setCurrentRow(1);
      g->BotOk->click();
    });
    d->BotGeoCodeToCoords->click();
    EXPECT_EQ(d->Frame_Coordenadas1->Frame_Coordenada_X_o_lat->Texto_Numero(), "41.3851000");
    d->BotOk->click();
  });
  ASSERT_TRUE(d.Ejecuta(p, "Place to Go?", false, -1));
  EXPECT_EQ(buscado, "bar");
  EXPECT_NEAR(p.Latitud, 41.3851, 1e-9);
  EXPECT_NEAR(p.Longitud, 2.1734, 1e-9);

  // Cancelling the chooser leaves the position alone.
  TForm_Dialog_Coords e;
  TPuntoCoord q(1, 2);
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    Con_Modal<TFrame_GeoCodes>([](TFrame_GeoCodes* g) { g->BotCancel->click(); });
    d->BotGeoCodeToCoords->click();
    d->BotOk->click();
  });
  ASSERT_TRUE(e.Ejecuta(q, "x", false, -1));
  EXPECT_NEAR(q.Latitud, 2, 1e-9);
  TFrame_GeoCodes::Pon_Buscador(anterior);
}

}  // namespace
