// The track point table on a real track under European 1950: the position
// columns of each coordinate system, the map marks of the selected rows,
// deletion from the highest point (undone again), the roadbook's rows and
// the points they stand for, the column-width rule and the web page; rows
// that follow an undo, the editor opened by a double click, and column
// titles that fit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QItemSelectionModel>
#include <QTableView>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Pagina_tabla_util.h"
#include "Plat_shell.h"
#include "Punt_vol.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_frame_lista_puntos.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

class ListaPuntos : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    ed50 = test::Indice("European 1950");
    ASSERT_GE(ed50, 0);
    config->Datum.Set_Valor(ed50);
    config->Sistema.Set_Valor(0);
    config->Lista_Puntos.Set_Valor("15,1,2,24,6,3,");
    config->_Roadbook.Set_Valor("15,24,97,");
    const std::string f = dir.File("ridge.trk");
    fs::copy_file(test::Fixture("trk_ridge.trk"), f);
    track = visor.Anyadir_Vuelo_GPS(f.c_str(), nullptr);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->Num_Puntos(), 12);
    for (int i = 0; i < track->Num_Puntos(); ++i) horas.push_back(track->Punto(i).Hora.Segundos());
  }
  void TearDown() override {
    config->Datum.Set_Valor(0);
    config->Sistema.Set_Valor(0);
    datos_test::Entorno::TearDown();
  }
  std::vector<std::string> Titulos(const TFrame_Lista_Puntos& f) {
    std::vector<std::string> t;
    for (const auto& c : f.Columnas()) t.push_back(c.Titulo);
    return t;
  }
  // Selects the rows as a user would (the first one current).
  void Selecciona(TFrame_Lista_Puntos& f, std::initializer_list<int> filas) {
    QItemSelectionModel* s = f.StringGridPuntos->selectionModel();
    s->clearSelection();
    bool primera = true;
    for (int r : filas) {
      const QModelIndex i = f.StringGridPuntos->model()->index(r, 0);
      if (primera) s->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
      s->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      primera = false;
    }
  }
  // A column of the Part's or the field's width: that width when its title
  // fits in it (drawn in bold with the header's margins), else no narrower
  // than the title.
  void Ancho_Columna(const TFrame_Lista_Puntos& f, int c, int ancho) {
    QFont negrita = f.StringGridPuntos->horizontalHeader()->font();
    negrita.setBold(true);
    const int titulo = QFontMetrics(negrita).horizontalAdvance(QString::fromStdString(f.Columnas()[size_t(c)].Titulo)) +
                       2 * f.StringGridPuntos->style()->pixelMetric(QStyle::PM_HeaderMargin);
    if (titulo <= ancho)
      EXPECT_EQ(f.StringGridPuntos->columnWidth(c), ancho) << c;
    else
      EXPECT_GE(f.StringGridPuntos->columnWidth(c), titulo) << c;
  }
  std::vector<double> Horas() {
    std::vector<double> h;
    for (int i = 0; i < track->Num_Puntos(); ++i) h.push_back(track->Punto(i).Hora.Segundos());
    return h;
  }
  int ed50 = -1;
  test::Temp_Dir dir;
  TVolGPS* track = nullptr;
  std::vector<double> horas;
};

TEST_F(ListaPuntos, ThePositionFieldFollowsTheCoordinateSystem) {
  struct Caso {
    int sistema;
    bool zona;
    std::vector<std::string> posicion;
  };
  const std::string zona = QString::fromUtf8(Idioma_DorodEDE.Texto(12)).remove('&').toStdString();
  for (const Caso& c : {Caso{0, true, {zona, "x", "y"}}, Caso{1, false, {"LAT", "LON"}}}) {
    SCOPED_TRACE(c.sistema);
    config->Sistema.Set_Valor(c.sistema);
    TFrame_Lista_Puntos f;
    f.Muestra(track, &visor, true, 4, false);
    EXPECT_EQ(f.Columna_Zona(), c.zona);
    EXPECT_TRUE(f.Campo_Posicion_Listado());
    std::vector<std::string> t = Titulos(f);
    ASSERT_EQ(t.size(), 5 + c.posicion.size());
    EXPECT_EQ(std::vector<std::string>(t.begin() + 3, t.begin() + 3 + long(c.posicion.size())), c.posicion);
    EXPECT_EQ(f.StringGridPuntos->model()->columnCount(), int(t.size()));
    Ancho_Columna(f, 3, c.zona ? 37 : 70);
    Ancho_Columna(f, 4, 70);
    ASSERT_EQ(f.Num_Filas_Datos(), 12);
    // The row of point 4 is current; its position cells are the parts of
    // the coordinate's text in the configured system and datum.
    EXPECT_EQ(f.Fila_Actual(), 4);
    DString texto;
    track->Punto(4).Coord.Texto(texto, true);
    std::string unido;
    for (size_t k = 0; k < c.posicion.size(); ++k) unido += (k ? "\t" : "") + f.Texto_Celda(4, 3 + int(k));
    EXPECT_EQ(unido, texto.Texto());
    EXPECT_FALSE(f.Texto_Celda(4, 3).empty());
  }
}

TEST_F(ListaPuntos, SelectedRowsMarkTheirPointsOnTheMap) {
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, false);
  const int antes = visor.repintados;
  Selecciona(f, {2, 5, 6});
  std::vector<int> marcados;
  for (int i = 0; i < track->Num_Puntos(); ++i)
    if (track->Punto(i).Estado & 0x20) marcados.push_back(i);
  EXPECT_EQ(marcados, (std::vector<int>{2, 5, 6}));
  EXPECT_GT(visor.repintados, antes);
  Selecciona(f, {9});
  marcados.clear();
  for (int i = 0; i < track->Num_Puntos(); ++i)
    if (track->Punto(i).Estado & 0x20) marcados.push_back(i);
  EXPECT_EQ(marcados, (std::vector<int>{9}));
}

TEST_F(ListaPuntos, DeletingRemovesTheSelectedPointsAndUndoBringsThemBack) {
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, false);
  Selecciona(f, {8, 3, 7});
  f.PopupPuntsDeleteClick();
  std::vector<double> esperado = horas;
  esperado.erase(esperado.begin() + 8);
  esperado.erase(esperado.begin() + 7);
  esperado.erase(esperado.begin() + 3);
  EXPECT_EQ(Horas(), esperado);
  EXPECT_EQ(f.Num_Filas_Datos(), 9);
  EXPECT_EQ(f.Fila_Actual(), 3);
  EXPECT_TRUE(track->Tiene_Flag(FLAG_ELEM_MODIFICADO));
  ASSERT_EQ(visor.Undo_Elementos.Num_Pasos(), 3);
  while (visor.Undo_Elementos.Num_Pasos() > 0) ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(Horas(), horas);

  // The last rows gone, the new last row is selected.
  f.Carga_Filas();
  Selecciona(f, {10, 11});
  f.PopupPuntsDeleteClick();
  EXPECT_EQ(track->Num_Puntos(), 10);
  EXPECT_EQ(f.Fila_Actual(), 9);
  EXPECT_EQ(f.Puntos_Seleccionados(), std::vector<int>{9});

  // Every point gone: one blank row remains.
  Selecciona(f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  f.PopupPuntsDeleteClick();
  EXPECT_EQ(track->Num_Puntos(), 0);
  EXPECT_EQ(f.Num_Filas_Datos(), 0);
  EXPECT_EQ(f.StringGridPuntos->model()->rowCount(), 1);
  EXPECT_EQ(f.Texto_Celda(0, 0), "");
}

TEST_F(ListaPuntos, TheRoadbookListsOnlyPointsWithAttachmentsAndActsOnThem) {
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, true);
  EXPECT_TRUE(f.Roadbook());
  EXPECT_EQ(f.Num_Filas_Datos(), 0);
  EXPECT_EQ(f.StringGridPuntos->model()->rowCount(), 1);

  track->Punto(2).Pon_Icono("", "Bridge");
  track->Punto(5).Pon_Icono("", "Hut\tnorth side");
  track->Punto(9).Pon_Icono("", "Pass");
  f.Carga_Filas();
  ASSERT_EQ(f.Num_Filas_Datos(), 3);
  EXPECT_EQ(f.Punto_Fila(1), 5);
  EXPECT_EQ(f.StringGridPuntos->verticalHeader()->defaultSectionSize(), 54);
  EXPECT_EQ(f.Texto_Celda(0, int(f.Columnas().size()) - 1), "Bridge");

  // Row 1 stands for point 5: marks and deletion act on it.
  Selecciona(f, {1});
  EXPECT_TRUE(track->Punto(5).Estado & 0x20);
  EXPECT_FALSE(track->Punto(1).Estado & 0x20);
  f.PopupPuntsDeleteClick();
  std::vector<double> esperado = horas;
  esperado.erase(esperado.begin() + 5);
  EXPECT_EQ(Horas(), esperado);
  ASSERT_EQ(f.Num_Filas_Datos(), 2);
  EXPECT_EQ(f.Punto_Fila(1), 8);  // the old point 9

  // Selecting a point that is not listed takes the nearest row after it.
  f.Selecciona_Punto(4);
  EXPECT_EQ(f.Fila_Actual(), 1);

  // Back to the table: 18-pixel rows and every point.
  f.PopupPuntsRoadbookClick();
  EXPECT_FALSE(f.Roadbook());
  EXPECT_EQ(f.StringGridPuntos->verticalHeader()->defaultSectionSize(), 18);
  EXPECT_EQ(f.Num_Filas_Datos(), 11);
}

TEST_F(ListaPuntos, ColumnWidthsAreStoredOnlyWithoutThePositionField) {
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, false);
  // Missing widths show the fields' defaults.
  Ancho_Columna(f, 0, Ancho_Columna_Campo(15));
  Ancho_Columna(f, 1, Ancho_Columna_Campo(1));
  f.StringGridPuntos->horizontalHeader()->resizeSection(1, 133);
  EXPECT_STREQ(config->Lista_Puntos.Copia().Texto(), "15,1,2,24,6,3,");

  config->Lista_Puntos.Set_Valor("15,1,2:90,");
  f.Muestra(track, &visor, false, -1, false);
  EXPECT_FALSE(f.Campo_Posicion_Listado());
  Ancho_Columna(f, 2, 90);
  f.StringGridPuntos->horizontalHeader()->resizeSection(1, 133);
  const std::string esperado = "15:" + std::to_string(Ancho_Columna_Campo(15)) + ",1:133,2:90,";
  EXPECT_EQ(std::string(config->Lista_Puntos.Copia().Texto()), esperado);
  // The roadbook keeps its own list.
  EXPECT_STREQ(config->_Roadbook.Copia().Texto(), "15,24,97,");
}

TEST_F(ListaPuntos, TheWebPageListsEveryPointEvenFromTheRoadbook) {
  track->Punto(5).Pon_Icono("", "Hut\t<north>");
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, true);
  ASSERT_EQ(f.Num_Filas_Datos(), 1);
  const std::string fichero = dir.File("points.html");
  std::vector<std::string> abiertos;
  auto anterior = plat::Set_Shell_Open_Handler([&](const std::string& p) {
    abiertos.push_back(p);
    return true;
  });
  guion.guion->Confirma(fichero, -1);
  f.PopupPuntsExportCSVClick();
  plat::Set_Shell_Open_Handler(anterior);
  ASSERT_EQ(abiertos, std::vector<std::string>{fichero});
  // The table page "Track Points": the roadbook's fields (15, 24, 97) weighted
  // by their default widths, a row for each of the 12 points, texts escaped
  // and a tab inside a value a blank.
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(fichero));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "Track Points");
  const int a15 = Ancho_Columna_Campo(15), a24 = Ancho_Columna_Campo(24), a97 = Ancho_Columna_Campo(97);
  const int total = a15 + a24 + a97;
  EXPECT_EQ(p.anchos, (std::vector<int>{a15 * 100 / total, a24 * 100 / total, a97 * 100 / total}));
  ASSERT_EQ(p.filas.size(), 13u);
  EXPECT_EQ(p.filas[0], (std::vector<std::string>{Titulo_Columna_Campo(15), Titulo_Columna_Campo(24),
                                                   Titulo_Columna_Campo(97)}));
  for (int i = 0; i < 12; ++i) {
    TValCampo v;
    track->Retorna_Val_Campo_Punto(15, i, v, false, false);
    ASSERT_EQ(p.filas[size_t(i) + 1].size(), 3u);
    EXPECT_EQ(test::Desescapa_Html(p.filas[size_t(i) + 1][0]), v.Texto.Texto()) << i;
  }
  EXPECT_EQ(p.filas[6][2], "Hut &lt;north&gt;");
}

}  // namespace

namespace {

// A docked table goes while it is shown: its view hides the header as the
// frame's base closes it, after the frame's own members are gone (this read
// freed memory under the address checker).
TEST_F(ListaPuntos, AShownTableIsDestroyedWithoutReadingItsColumns) {
  auto f = std::make_unique<TFrame_Lista_Puntos>();
  f->resize(600, 300);
  f->show();
  f->Muestra(track, &visor, true, 4, false);
  QCoreApplication::processEvents();
  ASSERT_EQ(f->StringGridPuntos->model()->columnCount(), int(f->Columnas().size()));
  f.reset();
  EXPECT_EQ(track->Num_Puntos(), 12) << "the table's track stays whole";
}

}  // namespace

namespace {

// Points put back by undos elsewhere get their rows again, in the track's
// order with their times (the fixture's fixes one minute apart from 12:00),
// and the row that was current stays on its point.
TEST_F(ListaPuntos, RowsFollowPointsAnUndoPutsBack) {
  TFrame_Lista_Puntos f;
  f.Muestra(track, &visor, false, -1, false);
  Selecciona(f, {2, 3, 4, 9});
  f.PopupPuntsDeleteClick();
  ASSERT_EQ(f.Num_Filas_Datos(), 8);
  Selecciona(f, {5});  // the fix of 12:08
  ASSERT_EQ(f.Punto_Fila(f.Fila_Actual()), 5);
  ASSERT_EQ(visor.Undo_Elementos.Num_Pasos(), 4);
  while (visor.Undo_Elementos.Num_Pasos() > 0) ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  f.Refresca();
  ASSERT_EQ(f.Num_Filas_Datos(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(f.Punto_Fila(i), i);
    const TTemps& h = track->Punto(i).Hora;
    EXPECT_EQ(h.Hora * 3600 + h.Minuto * 60 + int(h.Segundo), 12 * 3600 + i * 60) << i;
  }
  EXPECT_EQ(f.Fila_Actual(), 8);
  // Nothing changed in the points: the rows and the current row stay.
  f.Refresca();
  EXPECT_EQ(f.Fila_Actual(), 8);
  EXPECT_EQ(f.Num_Filas_Datos(), 12);
}

// A double click on a row opens the point editor on that row's point (its
// time in the fixture: 12:05:00 for the sixth fix).
TEST_F(ListaPuntos, ADoubleClickOnARowEditsItsPoint) {
  TFrame_Lista_Puntos f;
  f.resize(700, 320);
  f.show();
  f.Muestra(track, &visor, false, -1, false);
  QCoreApplication::processEvents();
  QTime hora;
  bool abierto = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TForm_Edit_PuntTrack*>(QApplication::activeModalWidget());
    if (!d) return;
    abierto = true;
    hora = d->PickerHora->time();
    d->BotCerrar->click();
  });
  const QRect fila = f.StringGridPuntos->visualRect(f.StringGridPuntos->model()->index(5, 1));
  ASSERT_TRUE(fila.isValid());
  // As the system sends it: a press and a release, then the second press
  // as a double click.
  QTest::mouseClick(f.StringGridPuntos->viewport(), Qt::LeftButton, {}, fila.center());
  QTest::mouseDClick(f.StringGridPuntos->viewport(), Qt::LeftButton, {}, fila.center());
  EXPECT_TRUE(abierto);
  EXPECT_EQ(hora, QTime(12, 5, 0));
  EXPECT_EQ(f.Fila_Actual(), 5);
}

// Column titles are not cut: each column is at least as wide as its title
// drawn in bold with the header's margins; a title that fits keeps the
// Part's or the field's own width.
TEST_F(ListaPuntos, ColumnsAreAtLeastAsWideAsTheirTitles) {
  for (int sistema : {0, 1}) {
    SCOPED_TRACE(sistema);
    config->Sistema.Set_Valor(sistema);
    TFrame_Lista_Puntos f;
    f.Muestra(track, &visor, false, -1, false);
    QFont negrita = f.StringGridPuntos->horizontalHeader()->font();
    negrita.setBold(true);
    const int margen = 2 * f.StringGridPuntos->style()->pixelMetric(QStyle::PM_HeaderMargin);
    const auto& columnas = f.Columnas();
    for (size_t c = 0; c < columnas.size(); ++c) {
      const QString titulo = QString::fromStdString(columnas[c].Titulo);
      SCOPED_TRACE(columnas[c].Titulo);
      const int texto = QFontMetrics(negrita).horizontalAdvance(titulo) + margen;
      EXPECT_GE(f.StringGridPuntos->columnWidth(int(c)), texto);
    }
    // "x", "y", "LAT" and "LON" fit in the 70 pixels of a coordinate.
    const int primera = sistema == 0 ? 4 : 3;
    EXPECT_EQ(f.StringGridPuntos->columnWidth(primera), 70);
    EXPECT_EQ(f.StringGridPuntos->columnWidth(primera + 1), 70);
  }
}

}  // namespace
