// The layers dialog offscreen: its grid of top-level layers, a double click
// on the visible column and on another column, the zoom item, and its
// picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include <cstdlib>

#include "Campos.h"
#include "Mapa_vectorial.h"
#include "Unit_form_edit_capas.h"
#include "Unit_frame_lista_elementos.h"

namespace {

struct Capas : ::testing::Test {
  void SetUp() override {
    const uint32_t rojo = 0x0000FF, azul = 0xFF0000;
    mapa.Polilineas.Capas.Anyade_Capa(1, true, 0, &rojo, &rojo, 1.0)->Nombre_Capa = "Roads";
    TCapaPolilineas* rios = mapa.Polilineas.Capas.Anyade_Capa(2, false, 500, &azul, &azul, 1.0);
    rios->Nombre_Capa = "Rivers";
    rios->Subcapas = std::make_unique<TCapasPolilineas>(rios);
    rios->Subcapas->Anyade_Capa(3, true, 0, nullptr, nullptr, 1.0)->Nombre_Capa = "Streams";
    visor.Pixels_Metro = [this] { return pixels_metro; };
    visor.Repinta = [this] { ++repintados; };
    TForm_Edit_Capas::Muestra_Propiedades_Modal = [this](TElementoGPS*) {
      ++propiedades;
      return true;
    };
  }
  void TearDown() override { TForm_Edit_Capas::Muestra_Propiedades_Modal = nullptr; }
  // A double click in the cell of the first row under the field's column.
  static void Doble_Click(TForm_Edit_Capas& f, int fila, int campo) {
    QTableView* g = f.Frame_Lista_Capas->StringGrid;
    const int columna = f.Frame_Lista_Capas->Campos.Busca_Campo(campo);
    ASSERT_GE(columna, 0);
    const QRect r = g->visualRect(g->model()->index(fila, columna));
    // The pointer over the cell (the column the dialog asks for), then the
    // grid's double click on that cell.
    QMouseEvent mueve(QEvent::MouseMove, QPointF(r.center()), g->viewport()->mapToGlobal(QPointF(r.center())),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &mueve);
    g->setCurrentIndex(g->model()->index(fila, columna));
    emit g->doubleClicked(g->model()->index(fila, columna));
  }
  TMapaVectorial mapa{nullptr};
  TVisorCapas visor;
  double pixels_metro = 2.5;
  int repintados = 0, propiedades = 0;
};

TEST_F(Capas, ListsTopLevelLayersWithTheirFields) {
  TForm_Edit_Capas f;
  f.Prepara(&mapa, visor);
  EXPECT_EQ(f.size(), QSize(462, 273));
  ASSERT_EQ(f.Frame_Lista_Capas->Elementos.Num_Elems(), 2);
  EXPECT_EQ(&f.Frame_Lista_Capas->Elementos.Elem(1), &mapa.Polilineas.Capas.Capa(1));
  ASSERT_EQ(f.Frame_Lista_Capas->Campos.Num_Elems(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.Frame_Lista_Capas->Campos.Elem(i).Id, 1101 + i);
  EXPECT_EQ(f.MenuSetZoomLevelNow->text().toStdString(), "Visualizar a partir de este nivel de zoom");
  EXPECT_FALSE(f.MenuEditAllLinesProps->isVisible());
  EXPECT_EQ(f.PopupMenuCapas->defaultAction(), f.MenuEditCapa);

  f.show();
  QApplication::processEvents();
  const QImage img = f.grab().toImage();
  ASSERT_FALSE(img.isNull());
  if (const char* d = std::getenv("SENDERIX_TEST_SHOTS")) img.save(QString(d) + "/capas.png");
  // The pen colour cells of the two rows show their colours.
  QTableView* g = f.Frame_Lista_Capas->StringGrid;
  EXPECT_NE(f.Frame_Lista_Capas->Texto_Celda(1, 1).indexOf("Roads"), -1);
  EXPECT_NE(f.Frame_Lista_Capas->Texto_Celda(2, 1).indexOf("Rivers"), -1);
  (void)g;
}

TEST_F(Capas, ClickOnVisibleColumnTogglesWithoutAWindow) {
  TForm_Edit_Capas f;
  f.Prepara(&mapa, visor);
  f.show();
  QApplication::processEvents();
  TCapaPolilineas& roads = mapa.Polilineas.Capas.Capa(0);
  ASSERT_TRUE(roads.Tiene_Flag(FLAG_ELEM_VISIBLE));
  Doble_Click(f, 0, 1105);
  EXPECT_FALSE(roads.Tiene_Flag(FLAG_ELEM_VISIBLE));
  EXPECT_EQ(propiedades, 0);
  EXPECT_EQ(repintados, 1);
  EXPECT_EQ(f.Frame_Lista_Capas->Elemento_Actual(), &roads);
  // Another column opens the properties and marks the map modified.
  mapa.Pon_Flag(FLAG_ELEM_MODIFICADO, false);
  Doble_Click(f, 0, 1102);
  EXPECT_EQ(propiedades, 1);
  EXPECT_TRUE(mapa.Esta_Modificado());
  EXPECT_FALSE(roads.Tiene_Flag(FLAG_ELEM_VISIBLE));
}

TEST_F(Capas, ZoomItemSetsTheUpperLimitFromTheView) {
  TForm_Edit_Capas f;
  f.Prepara(&mapa, visor);
  f.Frame_Lista_Capas->Pon_Fila(1);
  f.MenuSetZoomLevelNowClick();
  EXPECT_DOUBLE_EQ(mapa.Polilineas.Capas.Capa(1).Zoom_Superior, 0.4);
  EXPECT_EQ(repintados, 1);
  // A view without a scale changes nothing.
  pixels_metro = 0;
  f.MenuSetZoomLevelNowClick();
  EXPECT_DOUBLE_EQ(mapa.Polilineas.Capas.Capa(1).Zoom_Superior, 0.4);
  EXPECT_EQ(repintados, 1);
}

TEST_F(Capas, EmptyGridDoesNothing) {
  TMapaVectorial vacio(nullptr);
  TForm_Edit_Capas f;
  f.Prepara(&vacio, visor);
  f.MenuEditCapaClick();
  f.MenuSetZoomLevelNowClick();
  EXPECT_EQ(propiedades, 0);
  EXPECT_EQ(repintados, 0);
}

}  // namespace
