/*
 * Drives the coordinate entry dialog, and the address search frame it owns, through their real
 * widgets. Ejecuta returns once its dialog has closed, so each test first queues with Con_Modal
 * what to do while the dialog is open, then calls Ejecuta and checks the position and the extra
 * text it wrote back. The address search opens a second modal window from inside the first, and
 * Con_Busqueda waits for that one. No real search is made: Pon_Buscador installs a function that
 * answers with fixed places and hands back the previous one, which the tests put back at the end.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QTextEdit>

#include <cstdlib>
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
    // Format 0 writes an angle as one decimal number with a hemisphere, and texts used below such
    // as "41.5000000" and "43.25s" depend on it.
    Config().Modo_Grados_Min_Seg.Set_Valor(0);
  }
};

TEST_F(Form_Dialog_Coords, OkReturnsTheTypedPositionAndAWrongEntryKeepsTheDialogOpen) {
  TForm_Dialog_Coords d;
  // Longitude comes first: 2.5 is read back as Longitud and 41.5 as Latitud.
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
    // With the number empty OK must refuse, name the coordinate and leave the dialog open, so the
    // same callback can correct the entry and press OK again. The second press is what lets
    // Ejecuta return.
    lat->EditGr2->clear();
    d->BotOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Mensaje(), "Type a value for the Y coordinate");
    // The final letter selects the south, so 43.25 comes back as a latitude of -43.25 while the
    // longitude stays at 2.5.
    lat->EditGr2->setPlainText("43.25s");
    d->BotOk->click();
  });
  // A null label hides the extra field, and then extra must come back as it went in even though OK
  // was pressed.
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
  // Giving a label shows the extra field. The same string supplies its first text, "12.5", and
  // receives the edited one, "13".
  ASSERT_TRUE(d.Ejecuta(p, "Point", false, -1, "Km", &extra));
  EXPECT_EQ(extra, "13");

  TForm_Dialog_Coords e;
  // Both fields are edited before Cancel, so a leak of either would show: extra must still be the
  // 13 of the first run and the latitude 41.5, not 99 and 10.
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    d->Frame_Coordenadas1->Frame_Coordenada_X_o_lat->EditGr2->setPlainText("10n");
    d->EditPk->setText("99");
    d->BotCancel->click();
  });
  EXPECT_FALSE(e.Ejecuta(p, "Point", false, -1, "Km", &extra));
  EXPECT_EQ(extra, "13");
  EXPECT_EQ(p.Latitud, 41.5);
}

// Runs accion on the address search frame once its window is the modal one.
void Con_Busqueda(std::function<void(TFrame_GeoCodes*)> accion) {
  // Has to be called before the click that opens the search, because that click does not return
  // until the search window closes. The timer keeps firing inside the window's own event loop, and
  // the lambda holds copies because this function has returned by then.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, accion] {
    QWidget* m = QApplication::activeModalWidget();
    auto* f = m ? m->findChild<TFrame_GeoCodes*>() : nullptr;
    // The frame is normally a child of the coordinate dialog, so findChild also finds it while
    // that dialog is the modal one. Only when Ventana() is the modal widget has the search window
    // really opened.
    if (f && f->Ventana() == m) {
      // Stopped before accion so that it runs once. The deletion is deferred because this code
      // runs inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      accion(f);
    }
  });
  timer->start();
}

// A place of the stand-in search: "<city> <n>" in the street given.
TGeoCode Lugar(const char* ciudad, int n, double lon, double lat) {
  TGeoCode g;
  g.Coord = TPuntoCoord(lon, lat);
  g.Localidad = ciudad;
  g.Calle = ("Street " + std::to_string(n)).c_str();
  return g;
}

TEST_F(Form_Dialog_Coords, AddressSearchFillsThePosition) {
  std::vector<TGeoCode> consultas;
  QWidget* visor_visto = nullptr;
  // The lambda refers to locals of this test, so the previous search has to be back in place
  // before they go out of scope.
  auto anterior = TFrame_GeoCodes::Pon_Buscador(
      [&](const TGeoCode& q, QWidget* visor, std::vector<TGeoCode>& lugares, int maximo, DString& mensaje) {
        consultas.push_back(q);
        visor_visto = visor;
        EXPECT_EQ(maximo, 20);
        lugares = {Lugar("Madrid", 1, -3.7038, 40.4168), Lugar("Barcelona", 2, 2.1734, 41.3851)};
        mensaje = "BCN";
        return true;
      });
  QWidget visor;
  TForm_Dialog_Coords d;
  // Must be set before Ejecuta; the dialog passes it on to the search function, which records it
  // in visor_visto.
  d.Visor = &visor;
  TPuntoCoord p;
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    Con_Busqueda([](TFrame_GeoCodes* g) {
      QWidget* w = g->Ventana();
      EXPECT_EQ(w->windowTitle(), "Senderix TERRA");  // the product caption, line 1 of DorodEDE
      EXPECT_EQ(w->size(), QSize(424, 458));
      EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
      EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
      EXPECT_EQ(g->LabelPais->text(), "Country");
      EXPECT_EQ(g->Etiqueta(g->EditRegion)->text(), "Region");
      EXPECT_EQ(g->Etiqueta(g->EditCity)->text(), "City");
      EXPECT_EQ(g->Etiqueta(g->EditPostCode)->text(), "Post Code");
      EXPECT_EQ(g->Etiqueta(g->EditStreetName)->text(), "Street Name");
      EXPECT_EQ(g->Etiqueta(g->EditNumber)->text(), "Street Number");
      EXPECT_EQ(g->LabelServerToFind->text(), "Available Servers");
      EXPECT_EQ(g->LabelResults->text(), "Search Results");
      EXPECT_EQ(g->BotCalculaSitios->text(), "Search");
      ASSERT_EQ(g->ComboBoxPais->count(), 1);
      EXPECT_EQ(g->ComboBoxPais->currentText(), QString::fromUtf8("España"));
      EXPECT_EQ(g->ComboBoxServidores->count(), 0);
      EXPECT_EQ(g->ListViewResults->headerItem()->text(0), "Place");
      EXPECT_EQ(g->ListViewResults->headerItem()->text(1), "Coordinates");
      EXPECT_EQ(g->ListViewResults->columnWidth(0), 250);
      EXPECT_EQ(g->ListViewResults->columnWidth(1), 100);
      EXPECT_FALSE(g->BotOk->isEnabled());
      // These three fields start no search, so they are filled first. The number is then already
      // there when the street triggers the last query, which expects 12.
      g->EditRegion->setText("Catalunya");
      g->EditPostCode->setText("08001");
      g->EditNumber->setText("12");
      g->EditCity->insert("b");  // typed a key at a time
      g->EditCity->insert("a");
      g->EditStreetName->setText("Rambla");
      EXPECT_EQ(g->LabelKeyboardPDA->text(), "BCN");
      // Three searches of two places each have run by now; a count of 2 shows that each search
      // replaces the list instead of adding to it.
      ASSERT_EQ(g->ListViewResults->topLevelItemCount(), 2);
      EXPECT_EQ(g->ListViewResults->topLevelItem(0)->isSelected(), true);
      EXPECT_TRUE(g->BotOk->isEnabled());
      EXPECT_TRUE(g->ListViewResults->topLevelItem(1)->text(0).startsWith("Barcelona  Street 2    "));
      // Only when the variable is set is a picture of the window written to the folder it names.
      if (const char* carpeta = std::getenv("SENDERIX_IDC_PNG")) w->grab().save(QString(carpeta) + "/geocodes.png");
      // The first place is selected by default, so taking the second proves that OK copies the
      // chosen row, latitude 41.3851, and not simply the first.
      g->ListViewResults->setCurrentItem(g->ListViewResults->topLevelItem(1));
      g->BotOk->click();
    });
    d->BotGeoCodeToCoords->click();
    EXPECT_EQ(d->Frame_Coordenadas1->Frame_Coordenada_X_o_lat->Texto_Numero(), "41.3851000");
    // The window made for the search is gone; the frame stays with the dialog.
    EXPECT_EQ(d->Frame_GeoCodes1->Ventana(), nullptr);
    EXPECT_EQ(d->Frame_GeoCodes1->parentWidget(), d);
    EXPECT_TRUE(d->findChildren<QDialog*>().isEmpty());
    d->BotOk->click();
  });
  ASSERT_TRUE(d.Ejecuta(p, "Place to Go?", false, -1));
  EXPECT_NEAR(p.Latitud, 41.3851, 1e-9);
  EXPECT_NEAR(p.Longitud, 2.1734, 1e-9);
  EXPECT_EQ(visor_visto, &visor);
  // Each key in the city and the street searched again; region and post code did not.
  ASSERT_EQ(consultas.size(), 3u);
  EXPECT_EQ(std::string(consultas[0].Localidad.Texto()), "b");
  EXPECT_EQ(std::string(consultas[1].Localidad.Texto()), "ba");
  const TGeoCode& q = consultas[2];
  EXPECT_EQ(std::string(q.Pais.Texto()), "España");
  EXPECT_EQ(std::string(q.Localidad.Texto()), "ba");
  EXPECT_EQ(std::string(q.Calle.Texto()), "Rambla");
  EXPECT_EQ(q.Numero, 12);
  EXPECT_TRUE(q.Texto_Extra.Es_Vacia());

  // Closing the window without a choice leaves the position alone.
  TForm_Dialog_Coords e;
  TPuntoCoord r(1, 2);
  Con_Modal<TForm_Dialog_Coords>([](TForm_Dialog_Coords* d) {
    Con_Busqueda([](TFrame_GeoCodes* g) { g->Ventana()->reject(); });
    d->BotGeoCodeToCoords->click();
    // A rejected search does not cancel the outer dialog: OK still accepts and the latitude stays
    // 2.
    d->BotOk->click();
  });
  ASSERT_TRUE(e.Ejecuta(r, "x", false, -1));
  EXPECT_NEAR(r.Latitud, 2, 1e-9);
  TFrame_GeoCodes::Pon_Buscador(anterior);
}

// The frame alone: at most 20 of the places found, none, and a number that is
// not one.
TEST_F(Form_Dialog_Coords, AddressSearchListsAtMostTwentyPlaces) {
  struct Caso {
    int hallados;
    const char* numero;
    int listados;
    int32_t numero_pedido;
  };
  // 25 places are cut to 20, and exactly 20 all stay. An empty number and "x" are both asked for
  // as 0. With nothing found the search returns false, and its message is still shown.
  const Caso casos[] = {{25, "7", 20, 7}, {20, "", 20, 0}, {3, "x", 3, 0}, {0, "5", 0, 5}};
  for (const Caso& c : casos) {
    // No case expects -9, so a search that never ran would be noticed.
    int32_t pedido = -9;
    auto anterior = TFrame_GeoCodes::Pon_Buscador(
        [&](const TGeoCode& q, QWidget*, std::vector<TGeoCode>& lugares, int, DString& mensaje) {
          pedido = q.Numero;
          for (int i = 0; i < c.hallados; ++i) lugares.push_back(Lugar("Vic", i, 2.25, 41.93));
          mensaje = c.hallados ? "" : "No street";
          return c.hallados > 0;
        });
    TFrame_GeoCodes g;
    g.EditNumber->setText(c.numero);
    // Enabled by hand so that the case with no places proves the search switches it off.
    g.BotOk->setEnabled(true);
    g.BotCalculaSitiosClick();
    EXPECT_EQ(pedido, c.numero_pedido) << c.numero;
    EXPECT_EQ(int(g.Resultados().size()), c.listados) << c.hallados;
    EXPECT_EQ(g.ListViewResults->topLevelItemCount(), c.listados) << c.hallados;
    EXPECT_EQ(g.BotOk->isEnabled(), c.listados > 0) << c.hallados;
    EXPECT_EQ(g.LabelKeyboardPDA->text(), c.hallados ? "" : "No street");
    if (c.listados) EXPECT_TRUE(g.ListViewResults->topLevelItem(0)->isSelected());
    // OK outside a search run only copies nothing and closes nothing.
    g.BotOkClick();
    TFrame_GeoCodes::Pon_Buscador(anterior);
  }
  // Without a search installed nothing is searched and nothing listed.
  auto anterior = TFrame_GeoCodes::Pon_Buscador(nullptr);
  TFrame_GeoCodes g;
  // A change of city normally starts a search, so this also covers typing while none is installed.
  g.EditCity->setText("Vic");
  EXPECT_EQ(g.ListViewResults->topLevelItemCount(), 0);
  TFrame_GeoCodes::Pon_Buscador(anterior);
}

}  // namespace
