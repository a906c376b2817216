// The logbook frame offscreen over a logbook database of a few generated
// flights: the table and its sorting by title, deleting, adding from files
// (chosen or dropped) with the confirmation, the logbook's own flight, the
// wheel, the printed page, the GPX export and the month calendar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Cabecera_vol.h"
#include "Calendario_libro.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Esquema_logbook.h"
#include "Fallos_escritura.h"
#include "Fichero_igc.h"
#include "Fichero_qor_datos.h"
#include "Libro_de_vuelo.h"
#include "Pagina_tabla_util.h"
#include "Plat_folders.h"
#include "Plat_shell.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Unit_frame_calendario.h"
#include "Unit_frame_libro_vuelo.h"
#include "Vol_gps.h"

namespace {

// A flight: a straight line north-east, one fix a second from that hour.
std::unique_ptr<TVolGPS> Track(int anyo, int mes, int dia, int hora, int puntos, double lon = 1.0) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  // The first fix falls exactly on the hour and each later one a second after, so a track of n
  // points lasts n - 1 seconds: 60 points give 59 s. The duration checks further down rest on
  // this.
  TTempsUTC h = TTempsUTC::TTempsUTC_Fecha(anyo, mes, dia, hora, 0, 0);
  for (int i = 0; i < puntos; ++i) {
    // The point is created here and handed over to the track by Inserta_Punto; nothing in this
    // function deletes it.
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(lon + i * 0.001, 42.0 + i * 0.0005, 1000 + i);
    p->Pon_Altitudes(1000 + i);
    p->Hora = h;
    // Advanced after the point has taken its time, so point i carries the starting hour plus i
    // seconds.
    h.Suma(TDifTemps(1));
    t->Inserta_Punto(p, -1, false);
  }
  // One recalculation after the last point is in, so callers get a track whose derived values
  // match its points.
  t->Recalculate(true);
  return t;
}

// Writes the track as TRK text into a memory file and returns those bytes. The length comes from
// Tamano, so the result does not depend on a terminating zero. A failed write marks the test as
// failed but still returns whatever was written.
std::string Texto_TRK(TVolGPS& t) {
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 100000);
  EXPECT_TRUE(t.Graba_TRK(f, nullptr));
  return std::string(f.Datos(), size_t(f.Tamano()));
}

// Gives each test its own folder, settings file and empty logbook. The settings pointer, the shell
// handler and the logbook returned by Libro_Vuelos are global, so SetUp points them at the test's
// own data and TearDown undoes it. A test normally calls Vuelos to store flights, then Abre_Frame,
// and after that compares the grid or the calendar with the logbook.
class FrameLibro : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    // Kept so that TearDown can put it back; cfg_ dies with the fixture, and the global must not
    // point at it by then.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    // Take-off time (110) ascending is the order every test starts from. Row numbers used below,
    // such as Vuelo(1) or Vuelo(2), depend on it. The direction is 1 for ascending and -1 for
    // descending.
    config->Logbook_Order_Field.Set_Valor(110);
    config->Logbook_Order_Direction.Set_Valor(1);
    config->LibroVuelo.Set_Valor("");
    fichero_ = dir_.File("LOGBOOK.MDB");
    std::string e;
    // The database has to exist before its path goes into the settings, because the frame later
    // opens the logbook named there.
    ASSERT_TRUE(esquema_logbook::Crea_Fichero(fichero_.c_str(), 5, 0, e)) << e;
    config->Logbook_Name.Set_Valor(fichero_.c_str());
    // Files that would be opened by the desktop are only recorded, and the handler reports
    // success. The lambda captures the fixture, so it must be replaced before the fixture goes
    // away.
    anterior_shell_ = plat::Set_Shell_Open_Handler([this](const std::string& f) {
      abiertos_.push_back(f);
      return true;
    });
  }
  void TearDown() override {
    // The frame goes first, since its rows and day cells refer to flights held by the logbook
    // closed on the next line. The global settings are put back last, after everything that may
    // still read them.
    frame_.reset();
    Libro_Vuelos().Cierra();
    plat::Set_Shell_Open_Handler(anterior_shell_);
    config = anterior_;
  }

  // Flights stored in the logbook before the frame opens it.
  void Vuelos(const std::vector<std::unique_ptr<TVolGPS>>& tracks) {
    // Opens the logbook itself, so the frame finds it already open. An empty list is useful too:
    // the logbook is then opened with no flights in it. An ASSERT that fails here leaves this
    // helper, not the test that called it.
    TLibro_de_Vuelos& libro = Libro_Vuelos();
    DString error;
    ASSERT_TRUE(libro.Abre(fichero_.c_str(), error)) << error.Texto();
    for (auto& t : tracks) {
      // The id given to the stored flight is dropped; tests read it later from the logbook, by
      // row.
      int id = 0;
      ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
    }
  }
  void Abre_Frame() {
    // The frame gets a fixed size before Inicializa, and it is not shown. Tests that need real
    // mouse positions or drawn pixels call show themselves.
    frame_ = std::make_unique<TFrame_Libro_Vuelo>();
    frame_->resize(900, 500);
    ASSERT_TRUE(frame_->Inicializa(nullptr));
  }
  QString Celda(int fila, int columna) {
    // A missing item and an item with no text both come back as an empty string, so a test for an
    // empty cell accepts either.
    QTableWidgetItem* i = frame_->StringGridVuelos->item(fila, columna);
    return i ? i->text() : QString();
  }
  // The grid's columns follow the logbook's field list, so the index of a field in that list is
  // also its column. Tests check for a result of 0 or more before using it.
  int Columna(int id) { return Libro_Vuelos().Campos.Busca_Campo(id); }
  // The take-off hours of the rows, top down.
  std::vector<int> Horas() {
    std::vector<int> h;
    // Reads the logbook and not the grid, so it checks the order of the flights themselves; Celda
    // is there for what the rows show.
    for (int i = 0; i < Libro_Vuelos().Num_Vuelos(); ++i) h.push_back(Libro_Vuelos().Vuelo(i).Despegue.Hora);
    return h;
  }
  QImage Titulos() {
    QHeaderView* h = frame_->StringGridVuelos->horizontalHeader();
    // The viewport is grabbed, not the whole header, so pixel positions agree with
    // sectionViewportPosition.
    return h->viewport()->grab().toImage();
  }

  // Declared first and so destroyed last: the folder outlives the settings and the frame that use
  // files in it.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  std::string fichero_;
  std::unique_ptr<TFrame_Libro_Vuelo> frame_;
  std::vector<std::string> abiertos_;
  plat::Shell_Open_Handler anterior_shell_;
};

// Three flights whose orders all differ, so a sort by the wrong field shows up. Stored as 11, 9, 8
// h; by take-off 9 (1 February), 8, 11; by duration, longest first, 9 (59 s), 11 (39 s), 8 (19 s).
// The different longitudes keep the tracks apart.
std::vector<std::unique_ptr<TVolGPS>> Tres_Vuelos() {
  std::vector<std::unique_ptr<TVolGPS>> t;
  t.push_back(Track(2010, 2, 3, 11, 40, 1.0));
  t.push_back(Track(2010, 2, 1, 9, 60, 1.2));
  t.push_back(Track(2010, 2, 3, 8, 20, 1.4));
  return t;
}

}  // namespace

TEST_F(FrameLibro, AnEmptyLogbookShowsTheTitleRowAndOneEmptyRow) {
  Abre_Frame();
  QTableWidget* g = frame_->StringGridVuelos;
  // The titles live in the horizontal header and are not counted as a row, so this single row is
  // the empty data row.
  EXPECT_EQ(g->rowCount(), 1);
  // The new logbook's own list of fields (its header row's "CamposTabla").
  ASSERT_GT(Libro_Vuelos().Campos.Num_Elems(), 2);
  EXPECT_EQ(g->columnCount(), Libro_Vuelos().Campos.Num_Elems());
  // The frame has not been shown yet, so isVisible is false whatever the header's own state;
  // isHidden tells whether it was explicitly hidden.
  EXPECT_TRUE(g->horizontalHeader()->isVisible() || !g->horizontalHeader()->isHidden());
  for (int c = 0; c < g->columnCount(); ++c) {
    EXPECT_TRUE(Celda(0, c).isEmpty());
    EXPECT_FALSE(g->horizontalHeaderItem(c)->text().isEmpty()) << c;
  }
  // Widths of the logbook's own table, wider only where the caption needs it.
  const QFontMetrics fm(g->horizontalHeader()->font());
  for (int c = 0; c < g->columnCount(); ++c) {
    const int titulo = fm.horizontalAdvance(g->horizontalHeaderItem(c)->text());
    const int ancho = Ancho_Columna_Libro(Libro_Vuelos().Campos.Elem(c).Id);
    // The set width is required only when the caption fits with room to spare: three average
    // characters plus 8 pixels. With 6-pixel characters that is 26, so a 60-pixel column must keep
    // its width for captions up to 34 pixels. A longer caption must have widened the column beyond
    // its text.
    if (titulo + 3 * fm.averageCharWidth() + 8 <= ancho)
      EXPECT_EQ(g->columnWidth(c), ancho) << c;
    else
      EXPECT_GT(g->columnWidth(c), titulo + fm.averageCharWidth()) << c;
  }
  struct Ancho {
    int id, ancho;
  } anchos[] = {{104, 60}, {105, 60}, {108, 60}, {110, 70}, {111, 70}, {113, 200}, {130, 50}, {102, 100}, {112, 100}};
  for (const Ancho& a : anchos) EXPECT_EQ(Ancho_Columna_Libro(a.id), a.ancho) << a.id;
  // A double click on the empty row does nothing.
  frame_->show();
  // The cell's rectangle is asked of the view after show, so the click lands where the row is
  // really laid out.
  const QRect r = g->visualRect(g->model()->index(0, 1));
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
  // The flag stays down because the click met no flight, and no flight is created by it either.
  EXPECT_FALSE(frame_->Click_En_Datos);
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 0);
  // A single field still gives two columns.
  Libro_Vuelos().Campos.Vacia();
  // The list is changed directly in the logbook, and Pon_Columnas rebuilds the columns from it.
  // The extra second column has no field behind it, hence its empty title.
  Libro_Vuelos().Campos.Anyade_Campo(113);
  frame_->Pon_Columnas();
  EXPECT_EQ(g->columnCount(), 2);
  EXPECT_TRUE(g->horizontalHeaderItem(1)->text().isEmpty());
}

TEST_F(FrameLibro, ATitleClickSortsAndTheSortedColumnFlipsItsMark) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  frame_->show();
  QTableWidget* g = frame_->StringGridVuelos;
  ASSERT_EQ(g->rowCount(), 3);
  // Sorted by take-off (110) ascending.
  EXPECT_EQ(Horas(), (std::vector<int>{9, 8, 11}));
  const int c110 = Columna(110);
  ASSERT_GE(c110, 0);
  // The title cell in the coordinates of the header's viewport, the same ones used by the grabbed
  // image and by the simulated mouse.
  const QRect celda(g->horizontalHeader()->sectionViewportPosition(c110), 0, g->columnWidth(c110),
                    g->horizontalHeader()->height());
  QPoint t[3];
  int w = 0;
  // Asks the frame's own geometry routine for the corners and the width of the mark, so the pixels
  // checked below follow the header's height instead of being fixed numbers.
  TFrame_Libro_Vuelo::Triangulo_Orden(celda, true, t, w);
  // The mark spans the middle of the cell, a quarter of its height away from top and bottom.
  // Integer division counts: for a height of 22 the quarter is 5, so y1 is 5, y2 is 17 and the
  // width is int(11.5) = 11.
  const int x0 = t[0].x(), y1 = celda.top() + celda.height() / 4, y2 = celda.top() + celda.height() - celda.height() / 4;
  EXPECT_EQ(w, int(celda.height() / 4 * 2.3));
  const QColor gris(0x77, 0x77, 0x77);
  QImage img = Titulos();
  // Pointing up: wide at the bottom.
  EXPECT_EQ(QColor(img.pixel(x0 + 2, y2 - 1)), gris);
  // Two pixels in from the left corner is inside the mark near its wide side and outside it near
  // the tip. One pair of pixels therefore tells which way it points.
  EXPECT_NE(QColor(img.pixel(x0 + 2, y1 + 1)), gris);
  // The first row's take-off text; once the order is reversed the same text must stand in the last
  // row.
  const QString antes = Celda(0, c110);
  // The same title again: descending, the mark points down.
  QTest::mousePress(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, celda.center());
  // A press and a release through the header's viewport exercise the real mouse path; further down
  // Click_Titulo is called directly.
  QTest::mouseRelease(g->horizontalHeader()->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(config->Logbook_Order_Field.Valor(), 110);
  EXPECT_EQ(config->Logbook_Order_Direction.Valor(), -1);
  EXPECT_EQ(Horas(), (std::vector<int>{11, 8, 9}));
  EXPECT_EQ(Celda(2, c110), antes);
  img = Titulos();
  // The same two pixels with their results swapped: the wide side is now at the top.
  EXPECT_NE(QColor(img.pixel(x0 + 2, y2 - 1)), gris);
  EXPECT_EQ(QColor(img.pixel(x0 + 2, y1 + 1)), gris);
  // Another column sorts by its field in the stored direction; the mark moves.
  const int c108 = Columna(108);
  ASSERT_GE(c108, 0);
  frame_->Click_Titulo(c108);
  EXPECT_EQ(config->Logbook_Order_Field.Valor(), 108);
  // A new column keeps the direction in force and does not go back to ascending.
  EXPECT_EQ(config->Logbook_Order_Direction.Valor(), -1);
  // Durations 59 s, 39 s, 19 s: longest first.
  EXPECT_EQ(Horas(), (std::vector<int>{9, 11, 8}));
  img = Titulos();
  // This pixel was grey a moment ago, so the mark has left the take-off column.
  EXPECT_NE(QColor(img.pixel(x0 + 2, y1 + 1)), gris);
  // Stored in gps.ini at once.
  TConfig relee(dir_.File("gps.ini").c_str());
  // A second settings object reads the file while the first is still alive, which shows that the
  // click wrote the file and did not leave it for the shutdown.
  EXPECT_EQ(relee.Logbook_Order_Field.Valor(), 108);
  EXPECT_EQ(relee.Logbook_Order_Direction.Valor(), -1);
}

TEST_F(FrameLibro, DeletingSelectsTheNextThenThePreviousFlight) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  // Message boxes are answered from Respuestas_Caja in order and recorded in Cajas, so the tests
  // can check both what was asked and how often.
  test::Guion_Instalado g;
  QTableWidget* grid = frame_->StringGridVuelos;
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  // The last flight: the previous one is selected.
  grid->setCurrentCell(2, 0);
  // The id is read before deleting, because rows shift and an index would no longer name the same
  // flight.
  const int previo = libro.Vuelo(1).Id_Vuelo;
  g.guion->Respuestas_Caja = {plat::IDYES};
  // The argument points into the logbook's own list, so it must not be used again once the flight
  // is deleted.
  frame_->Borra_Vuelo(&libro.Vuelo(2));
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_EQ(libro.Num_Vuelos(), 2);
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(libro.Vuelo_Seleccionado, previo);
  // Refused: nothing changes.
  g.guion->Respuestas_Caja = {plat::IDNO};
  frame_->Borra_Vuelo(&libro.Vuelo(0));
  EXPECT_EQ(libro.Num_Vuelos(), 2);
  // The first of two: the next one.
  const int siguiente = libro.Vuelo(1).Id_Vuelo;
  g.guion->Respuestas_Caja = {plat::IDYES};
  frame_->Borra_Vuelo(&libro.Vuelo(0));
  EXPECT_EQ(libro.Num_Vuelos(), 1);
  // The following flight moves up into row 0, so the row number stays the same while the selected
  // id changes.
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(libro.Vuelo_Seleccionado, siguiente);
  // The only flight: nothing is selected and one empty row stays.
  g.guion->Respuestas_Caja = {plat::IDYES};
  frame_->Borra_Vuelo(&libro.Vuelo(0));
  EXPECT_EQ(libro.Num_Vuelos(), 0);
  // The grid never drops to zero rows: with no flights it goes back to the single empty row, with
  // no current row and -1 as the selected id.
  EXPECT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->currentRow(), -1);
  EXPECT_EQ(libro.Vuelo_Seleccionado, -1);
}

TEST_F(FrameLibro, AddingFilesAsksOnceUnlessAFileFailsToAdd) {
  Vuelos({});
  Abre_Frame();
  struct Caso {
    const char* nombre;
    bool choca_primero;  // the first file overlaps a flight already there
    int preguntas;
    int anyadidos;
  } casos[] = {{"three good files", false, 1, 3}, {"the first one overlaps", true, 2, 2}};
  // The first day of each case's files; it moves on by three per case, so the cases use 10 to 12
  // and 13 to 15 March and do not overlap by accident.
  int dia = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::Guion_Instalado g;
    std::vector<std::string> ficheros;
    for (int i = 0; i < 3; ++i) {
      auto t = Track(2010, 3, dia + i, 10, 30, 1.0 + i * 0.1);
      ficheros.push_back(dir_.File("f" + std::to_string(dia + i) + ".trk"));
      test::Write_File(ficheros.back(), Texto_TRK(*t));
    }
    // In the second case this names the file three days back, f10.trk for day 13, which the first
    // case has already stored. The cases must therefore run in this order.
    if (c.choca_primero) ficheros[0] = dir_.File("f" + std::to_string(dia - 3) + ".trk");
    // Not a track at all: skipped without a word.
    ficheros.insert(ficheros.begin() + 1, dir_.File("nothing.trk"));
    test::Write_File(ficheros[1], "this is not a track\n");
    const int antes = Libro_Vuelos().Num_Vuelos();
    // With an overlap the boxes come as question, error, question again, and take YES, OK, YES.
    // Without one, a single YES covers the three files and the other answers stay unused.
    g.guion->Respuestas_Caja = {plat::IDYES, plat::IDOK, plat::IDYES, plat::IDYES};
    // The result counts flights stored, not files given: four files go in each time, and 3 or 2
    // come out.
    EXPECT_EQ(frame_->Anyade_Ficheros(ficheros), c.anyadidos);
    EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), antes + c.anyadidos);
    // One row per flight holds here because flights have been added by now; an empty logbook would
    // still show one row.
    EXPECT_EQ(frame_->StringGridVuelos->rowCount(), antes + c.anyadidos);
    int preguntas = 0, errores = 0;
    for (const auto& caja : g.guion->Cajas) {
      if (caja.Flags & plat::MB_ICONQUESTION) ++preguntas;
      if (caja.Flags & plat::MB_ICONERROR) ++errores;
    }
    EXPECT_EQ(preguntas, c.preguntas);
    EXPECT_EQ(errores, c.choca_primero ? 1 : 0);
    dia += 3;
  }
}

// Files dropped anywhere on the frame (here on the table) are stored as
// flights once the drop has ended, with the one question of command 1202;
// what is not a local track file is left out, and a drag without files is
// refused.
TEST_F(FrameLibro, TrackFilesDroppedOnTheTableAreStoredAsFlights) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  frame_->show();
  test::Guion_Instalado g;
  g.guion->Respuestas_Caja = {plat::IDYES};
  std::vector<std::unique_ptr<TVolGPS>> tracks;
  QList<QUrl> urls;
  for (int i = 0; i < 2; ++i) {
    // The tracks are kept after writing so that each can be looked up in the logbook once the drop
    // has been handled.
    tracks.push_back(Track(2012, 6, 10 + i, 10, 30, 2.0 + i * 0.1));
    const std::string f = dir_.File("soltado" + std::to_string(i) + ".trk");
    test::Write_File(f, Texto_TRK(*tracks.back()));
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
  }
  test::Write_File(dir_.File("nota.txt"), "not a track\n");
  // The text file goes between the two tracks, so skipping it must not stop the files after it
  // from being read.
  urls.insert(1, QUrl::fromLocalFile(QString::fromStdString(dir_.File("nota.txt"))));
  urls.push_back(QUrl("http://127.0.0.1:9/remoto.trk"));
  QMimeData datos;
  datos.setUrls(urls);
  // The events go to the table's viewport, the widget under the mouse in a real drop, and not to
  // the frame. This checks that the frame also handles drops made over its children.
  QWidget* sobre = frame_->StringGridVuelos->viewport();
  const QPoint p(30, 30);
  QDragEnterEvent entra(p, Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sobre, &entra);
  EXPECT_TRUE(entra.isAccepted());
  QDropEvent suelta(QPointF(p), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sobre, &suelta);
  EXPECT_TRUE(suelta.isAccepted());
  // Storing inside the drop event would put the question on screen while the drag source is still
  // waiting for the drop to finish, so the count must still be 3 here.
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 3) << "nothing is stored while the drop lasts";
  EXPECT_TRUE(g.guion->Cajas.empty());
  // Lets the event loop run so that the postponed work can start. It stops as soon as the fifth
  // flight is in and gives up after about a second, 100 waits of 10 ms.
  for (int i = 0; i < 100 && Libro_Vuelos().Num_Vuelos() < 5; ++i) QTest::qWait(10);
  ASSERT_EQ(Libro_Vuelos().Num_Vuelos(), 5);
  // A result of 0 or more is the row of the matching flight, so both dropped tracks were stored
  // and not merely two flights of some kind.
  for (auto& t : tracks) EXPECT_GE(Libro_Vuelos().Busca_Vuelo_Track(*t), 0);
  EXPECT_EQ(frame_->StringGridVuelos->rowCount(), 5);
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_TRUE(g.guion->Cajas[0].Flags & plat::MB_ICONQUESTION);
  // A drag of text only: refused, nothing asked.
  QMimeData texto;
  // The text looks like a track's file name, but the data holds no URLs, and that is what decides.
  texto.setText("soltado0.trk");
  QDragEnterEvent otra(p, Qt::CopyAction, &texto, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sobre, &otra);
  EXPECT_FALSE(otra.isAccepted());
}

TEST_F(FrameLibro, TheLogbooksOwnFlightIsUpdatedWithoutQuestion) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  // Row 1 is the 8 o'clock flight: 20 points, 19 seconds.
  const int id = libro.Vuelo(1).Id_Vuelo;
  TVolGPS t(nullptr);
  DString error;
  ASSERT_TRUE(libro.Lee_Track_Vuelo(1, t, error, nullptr)) << error.Texto();
  // The file name marks the track as coming from this logbook: the prefix, the database path, a
  // bar and the flight's id. This is what makes the frame update that flight instead of treating
  // the track as a new one.
  t.Fichero.Asigna(("FBK:" + fichero_ + "|" + std::to_string(id)).c_str());
  const double duracion = libro.Vuelo(1).Duracion.Segundos();
  // Dropping the last fix shortens the flight by one second, 19 to 18, a change that shows whether
  // the stored flight was really rewritten.
  t.Borra_Punto(t.Num_Puntos() - 1, true);
  test::Guion_Instalado g;
  // Messages and the question asked for, and still none shown.
  ASSERT_TRUE(frame_->Anyade_Track_Al_Libro(t, true, true, error)) << error.Texto();
  EXPECT_TRUE(g.guion->Cajas.empty());
  EXPECT_EQ(libro.Num_Vuelos(), 3);
  // The row is looked up again by id, since an update may move the flight in the list.
  const int i = libro.Indice_Vuelo(id);
  ASSERT_GE(i, 0);
  EXPECT_EQ(libro.Vuelo(i).Duracion.Segundos(), duracion - 1);
  // The same track under another name: asked, then refused as an overlap.
  t.Fichero.Asigna(dir_.File("copy.trk").c_str());
  g.guion->Respuestas_Caja = {plat::IDYES, plat::IDOK};
  // The flight already stored covers the same time, so answering yes to the question still ends in
  // an error box and no fourth flight.
  EXPECT_FALSE(frame_->Anyade_Track_Al_Libro(t, true, true, error));
  ASSERT_EQ(g.guion->Cajas.size(), 2u);
  EXPECT_TRUE(g.guion->Cajas[0].Flags & plat::MB_ICONQUESTION);
  EXPECT_TRUE(g.guion->Cajas[1].Flags & plat::MB_ICONERROR);
  EXPECT_EQ(libro.Num_Vuelos(), 3);
}

TEST_F(FrameLibro, AFlightWithoutTrackIsAddedAndShowsItsProperties) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  std::vector<TElementoGPS*> propiedades;
  // Replaces the properties window with a list of the elements it was asked to show.
  frame_->Muestra_Propiedades = [&](TElementoGPS* e) { propiedades.push_back(e); };
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  frame_->Ejecuta_Comanda(1208);
  ASSERT_EQ(libro.Num_Vuelos(), 4);
  EXPECT_EQ(frame_->StringGridVuelos->rowCount(), 4);
  const int i = frame_->Indice_Seleccionado();
  ASSERT_GE(i, 0);
  TCabeceraVol& v = libro.Vuelo(i);
  EXPECT_TRUE(v.Manual);
  EXPECT_EQ(v.Num_Muestras, 0);
  // A flight entered by hand starts with five minutes and no samples.
  EXPECT_EQ(v.Duracion.Segundos(), 300);
  ASSERT_EQ(propiedades.size(), 1u);
  // The pointers are compared, not the contents: the properties must open on the logbook's own
  // flight, so that an edit there reaches it.
  EXPECT_EQ(propiedades[0], &v);
  // A double click on its row shows its properties again: there is no track to open.
  frame_->Click_En_Datos = true;
  // Called directly, so the flag that a click on a data row would leave set is raised by hand just
  // before.
  frame_->Doble_Click();
  ASSERT_EQ(propiedades.size(), 2u);
  EXPECT_EQ(propiedades[1], &libro.Vuelo(i));
  // The database keeps it as a flight without track.
  const int id = v.Id_Vuelo;
  // Closing and opening again forces the flight to come from the file. The reference v belongs to
  // the list before closing, which is why its id was copied first.
  libro.Cierra();
  DString error;
  ASSERT_TRUE(libro.Abre(fichero_.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 4);
  const int j = libro.Indice_Vuelo(id);
  ASSERT_GE(j, 0);
  EXPECT_TRUE(libro.Vuelo(j).Manual);
}

TEST_F(FrameLibro, ChosenFieldsBecomeTheColumnsAndAreStored) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  std::vector<int> ofrecidos;
  // The chooser is a static hook shared by every frame, so the earlier one is kept and put back.
  auto anterior = TFrame_Libro_Vuelo::Elige_Campos_Dialogo;
  // Stands in for the dialog: it notes the fields offered, empties the proposed choice and fills
  // it in a new order. Returning true means the user accepted.
  TFrame_Libro_Vuelo::Elige_Campos_Dialogo = [&](const TCampos& o, TCampos& elegidos) {
    for (int k = 0; k < o.Num_Elems(); ++k) ofrecidos.push_back(o.Elem_Const(k).Id);
    elegidos.Vacia();
    elegidos.Anyade_Campo(113);
    elegidos.Anyade_Campo(110);
    elegidos.Anyade_Campo(108);
    return true;
  };
  frame_->Ejecuta_Comanda(1209);
  // Put back before the first ASSERT, because the lambda refers to a local variable and an early
  // exit would leave it installed.
  TFrame_Libro_Vuelo::Elige_Campos_Dialogo = anterior;
  EXPECT_FALSE(ofrecidos.empty());
  QTableWidget* g = frame_->StringGridVuelos;
  ASSERT_EQ(g->columnCount(), 3);
  // The fields' widths, wider only where the caption would not fit.
  const QFontMetrics fm(g->horizontalHeader()->font());
  // Widths of fields 113, 110 and 108, in the order in which they were chosen.
  const int anchos[] = {200, 70, 60};
  for (int c = 0; c < 3; ++c) {
    const int titulo = fm.horizontalAdvance(g->horizontalHeaderItem(c)->text());
    if (titulo + 3 * fm.averageCharWidth() + 8 <= anchos[c])
      EXPECT_EQ(g->columnWidth(c), anchos[c]) << c;
    else
      EXPECT_GT(g->columnWidth(c), titulo + fm.averageCharWidth()) << c;
  }
  EXPECT_EQ(g->columnWidth(0), 200);
  // The choice is stored as field ids in column order, each followed by a comma, the last one too.
  EXPECT_EQ(std::string(config->LibroVuelo.Valor()), "113,110,108,");
  QString ayuda;
  EXPECT_TRUE(frame_->Texto_Ayuda(ayuda, g));
  EXPECT_TRUE(ayuda.isEmpty()) << "no hint outside the title row";
  frame_->Raton = QPoint(g->columnViewportPosition(1) + 5, 5);
  // The hint belongs to the column under Raton, here 5 pixels inside the second column, and
  // repeats its title, which helps when the caption is wider than what can be seen.
  EXPECT_TRUE(frame_->Texto_Ayuda(ayuda, g->horizontalHeader()->viewport()));
  EXPECT_EQ(ayuda, g->horizontalHeaderItem(1)->text());
  // The rows have to be filled again after the columns change; an empty take-off cell would mean
  // that only the titles were rebuilt.
  for (int f = 0; f < 3; ++f) EXPECT_FALSE(Celda(f, 1).isEmpty()) << f;
}

TEST_F(FrameLibro, SynchronisingCollectsTracksAndLeavesTheLogbookAsItWas) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  test::Guion_Instalado g;
  // No handheld link here: its own text in an error box.
  EXPECT_FALSE(frame_->Sincroniza_PDA());
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_EQ(g.guion->Cajas[0].Texto, "Error: Active-Sync not found.");
  EXPECT_TRUE(g.guion->Cajas[0].Flags & plat::MB_ICONERROR);
  // The GPS's tracks are received and let go.
  frame_->Recibe_Tracks_GPS = [](VectorP<TVolGPS>& tracks) {
    // The list receives a raw pointer, so release hands the track over; the unique_ptr must not
    // delete it as well.
    tracks.Inserta(Track(2011, 5, 1, 10, 20).release());
    tracks.Inserta(Track(2011, 5, 2, 10, 20).release());
    return true;
  };
  EXPECT_EQ(frame_->Sincroniza_GPS(), 2);
  // The count of received tracks is returned, yet none of them is stored: logbook and grid stay at
  // three.
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 3);
  EXPECT_EQ(frame_->StringGridVuelos->rowCount(), 3);
}

TEST_F(FrameLibro, TheWheelMovesWithinTheDataRows) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  QTableWidget* g = frame_->StringGridVuelos;
  // With no current row the wheel is left unhandled and does not pick a row by itself.
  EXPECT_FALSE(frame_->Rueda(1)) << "no row selected";
  EXPECT_EQ(g->currentRow(), -1);
  g->setCurrentCell(1, 0);
  struct Paso {
    int delta, fila;
  } pasos[] = {{1, 2}, {1, 2}, {-1, 1}, {-1, 0}, {-1, 0}, {1, 1}};
  // Starting at row 1 the steps go to 2, stay at 2, then 1, 0, stay at 0, and back to 1. The wheel
  // stops at both ends instead of wrapping round, and still reports that it was handled there.
  for (const Paso& p : pasos) {
    EXPECT_TRUE(frame_->Rueda(p.delta));
    EXPECT_EQ(g->currentRow(), p.fila);
  }
  // Moving by wheel selects the flight too, not just the grid row.
  EXPECT_EQ(Libro_Vuelos().Vuelo_Seleccionado, Libro_Vuelos().Vuelo(1).Id_Vuelo);
}

TEST_F(FrameLibro, ThePrintedPageIsTheTablePageOneRowPerFlight) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  test::Guion_Instalado g;
  const std::string pagina = dir_.File("logbook.html");
  // Scripts the file dialog to return this path, so the command runs without a user.
  g.guion->Confirma(pagina, -1);
  frame_->Ejecuta_Comanda(1201);
  ASSERT_EQ(g.guion->Peticiones.size(), 1u);
  // Exactly one file was opened, and it is the page just written.
  ASSERT_EQ(abiertos_, (std::vector<std::string>{pagina}));
  // The table page "Logbook": the grid's titles, widths in the shares of the
  // grid's column widths, one row per flight as the grid shows it.
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(pagina));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "Logbook");
  const TCampos& campos = Libro_Vuelos().Campos;
  const int n = campos.Num_Elems();
  ASSERT_GE(n, 2);
  int total = 0;
  for (int c = 0; c < n; ++c) total += Ancho_Columna_Libro(campos.Elem_Const(c).Id);
  std::vector<int> anchos;
  // Each share is a whole percentage, cut and not rounded. Widths 200, 70 and 60 make 330 and give
  // 60, 21 and 18, so the shares may add up to a little less than 100.
  for (int c = 0; c < n; ++c) anchos.push_back(Ancho_Columna_Libro(campos.Elem_Const(c).Id) * 100 / total);
  EXPECT_EQ(p.anchos, anchos);
  // The title row and three flights.
  ASSERT_EQ(p.filas.size(), 4u);
  for (int f = 0; f <= 3; ++f) {
    ASSERT_EQ(int(p.filas[size_t(f)].size()), n);
    for (int c = 0; c < n; ++c) {
      // Row 0 of the page holds the titles, so row f of the page is row f - 1 of the grid.
      const QString esperado = f == 0 ? frame_->StringGridVuelos->horizontalHeaderItem(c)->text() : Celda(f - 1, c);
      // The page's text is HTML, so escaped characters are turned back before comparing with the
      // plain text of the grid.
      EXPECT_EQ(QString::fromStdString(test::Desescapa_Html(p.filas[size_t(f)][size_t(c)])), esperado) << f << " " << c;
    }
  }
  // 1210 does the same; cancelled, nothing is written or opened.
  g.guion->Cancela();
  frame_->Ejecuta_Comanda(1210);
  EXPECT_EQ(g.guion->Peticiones.size(), 2u);
  EXPECT_EQ(abiertos_.size(), 1u);
}

TEST_F(FrameLibro, TheGpxExportAsksForItsFileAndReportsAFailure) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  test::Guion_Instalado g;
  // Given without an extension; the export must add .gpx itself, as the file read below shows.
  const std::string gpx = dir_.File("flights");
  g.guion->Confirma(gpx, -1);
  ASSERT_TRUE(frame_->Exporta_GPX());
  ASSERT_EQ(g.guion->Peticiones.size(), 1u);
  const std::string texto = test::Read_File(gpx + ".gpx");
  EXPECT_EQ(texto.rfind("<?xml", 0), 0u);
  size_t trk = 0;
  // Counts the opening tags, moving one character past each find so that the same tag is not found
  // twice. One track per flight is expected.
  for (size_t p = 0; (p = texto.find("<trk>", p)) != std::string::npos; ++p) ++trk;
  EXPECT_EQ(trk, 3u);
  EXPECT_TRUE(g.guion->Cajas.empty());
  // A folder that does not exist: an error box, no file.
  g.guion->Confirma(dir_.File("none/flights.gpx"), -1);
  EXPECT_FALSE(frame_->Exporta_GPX());
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_TRUE(g.guion->Cajas[0].Flags & plat::MB_ICONERROR);
  // The export must not create the missing folder on its own.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("none/flights.gpx")));
}

// ---------------------------------------------------------------- the calendar

TEST_F(FrameLibro, TheCalendarLaysOutItsMonths) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  // Seven columns of exactly 100 pixels, and a height that 4, 5 and 6 rows divide evenly, so the
  // geometry checks have no rounding in them.
  frame_->PanelCalendario->resize(700, 420);
  // Weeks begin on Monday, and the rows are those needed for the empty cells before day 1 plus the
  // days. February 2010 starts on a Monday: 28 cells, 4 rows. February 2009 starts on a Sunday: 6
  // + 28 = 34, 5 rows. August 2010 also starts on a Sunday: 6 + 31 = 37, 6 rows.
  struct Caso {
    int anyo, mes, filas, columna_dia1;
  } casos[] = {{2010, 2, 4, 0}, {2009, 2, 5, 6}, {2010, 8, 6, 6}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.anyo << "-" << c.mes);
    // The month is set directly and takes effect with the repaint that follows.
    frame_->Mes_Mostrado = calendario_libro::Inicio_Mes(TTemps::TTemps_Fecha(c.anyo, c.mes, 1));
    frame_->Pinta_Calendario(true, nullptr);
    EXPECT_EQ(frame_->Filas_Calendario(), c.filas);
    // One cell per day of the month; the blank places before day 1 have none. Celdas[0] is
    // therefore the 1st and Celdas[2] the 3rd.
    ASSERT_EQ(int(frame_->Celdas.size()), TTemps::Dias_Mes(c.mes, c.anyo));
    const int alto = 420 / c.filas;
    QWidget* dia1 = frame_->PanelCalendario->findChild<QWidget*>("PanelDia1", Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(dia1);
    EXPECT_EQ(dia1->geometry(), QRect(c.columna_dia1 * 100, 0, 100, alto));
    QWidget* ultimo = frame_->PanelCalendario->findChild<QWidget*>(
        QString("PanelDia%1").arg(frame_->Celdas.size()), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(ultimo);
    EXPECT_EQ(ultimo->y(), (c.filas - 1) * alto);
  }
  // February 2010: two flights on the 3rd in take-off order, one on the 1st.
  frame_->Mes_Mostrado = calendario_libro::Inicio_Mes(TTemps::TTemps_Fecha(2010, 2, 1));
  frame_->Pinta_Calendario(true, nullptr);
  EXPECT_EQ(frame_->Celdas[0]->Entradas.size(), 1u);
  ASSERT_EQ(frame_->Celdas[2]->Entradas.size(), 2u);
  // The 11 o'clock flight was stored first, so the day cell's order comes from the take-off time
  // and not from the order of storing.
  EXPECT_EQ(frame_->Celdas[2]->Entradas[0].Cabecera->Despegue.Hora, 8);
  EXPECT_EQ(frame_->Celdas[2]->Entradas[1].Cabecera->Despegue.Hora, 11);
  EXPECT_TRUE(frame_->Celdas[1]->Entradas.empty());
  // The line's text is the calendar field's; an empty one gives field 112's.
  TValCampo v;
  frame_->Celdas[0]->Entradas[0].Cabecera->Retorna_Val_Campo_Global(frame_->Campo_Calendario, v, false, true);
  // Copied out because v is filled again further down.
  const DString esperado = v.Texto;
  EXPECT_STREQ(frame_->Celdas[0]->Entradas[0].Texto.Texto(), esperado.Texto());
  frame_->Campo_Calendario = 999999;
  frame_->Pinta_Calendario(true, nullptr);
  frame_->Celdas[0]->Entradas[0].Cabecera->Retorna_Val_Campo_Global(112, v, false, true);
  // Makes sure that the comparison after it is not between two empty texts.
  EXPECT_FALSE(v.Texto.Es_Vacia());
  EXPECT_STREQ(frame_->Celdas[0]->Entradas[0].Texto.Texto(), v.Texto.Texto());
}

TEST_F(FrameLibro, TheNavigatorCrossesYears) {
  Abre_Frame();
  frame_->Mes_Mostrado = calendario_libro::Inicio_Mes(TTemps::TTemps_Fecha(2010, 1, 1));
  frame_->Pinta_Calendario(true, nullptr);
  // One step back from January must change the year as well as the month.
  frame_->BotIzq->click();
  EXPECT_EQ(frame_->Mes_Mostrado.Anyo, 2009);
  EXPECT_EQ(frame_->Mes_Mostrado.Mes, 12);
  EXPECT_EQ(frame_->Celdas.size(), 31u);
  // The expected caption is built with the system's language, so the test does not depend on the
  // machine's locale.
  EXPECT_EQ(frame_->LabelNavegador->text(), QLocale::system().toString(QDate(2009, 12, 1), "MMMM yyyy"));
  frame_->BotDer->click();
  frame_->BotDer->click();
  EXPECT_EQ(frame_->Mes_Mostrado.Anyo, 2010);
  EXPECT_EQ(frame_->Mes_Mostrado.Mes, 2);
  // The cells were rebuilt for the new month: 31 in December 2009, 28 in February 2010.
  EXPECT_EQ(frame_->Celdas.size(), 28u);
}

TEST_F(FrameLibro, TheCalendarKeepsItsAspectOnThePage) {
  Abre_Frame();
  frame_->PanelNavegador->resize(200, 30);
  // The navigator is 200 x 30. In the wide page the calendar goes beside it, from x 205, with its
  // width held to about 2.33 times the height (295 to 688). In the tall page it goes below, from y
  // 35, with its height held to twice the width (197 to 394). The third page lies between these
  // limits, so the calendar fills what is left, 497 x 365.
  struct Caso {
    int ancho, alto;
    QRect esperado;
  } casos[] = {
      {1000, 300, QRect(205, 5, 688, 295)},
      {200, 900, QRect(3, 35, 197, 394)},
      {500, 400, QRect(3, 35, 497, 365)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
    frame_->TabSheetCalendario->resize(c.ancho, c.alto);
    frame_->Reorganiza_Calendario();
    EXPECT_EQ(frame_->PanelCalendario->geometry(), c.esperado);
  }
  // Under 5 pixels below the navigator: left as it was.
  const QRect antes = frame_->PanelCalendario->geometry();
  // The calendar would start at 35, which leaves 3 pixels of the 38, too few to lay it out.
  frame_->TabSheetCalendario->resize(70, 38);
  frame_->Reorganiza_Calendario();
  EXPECT_EQ(frame_->PanelCalendario->geometry(), antes);
}

TEST_F(FrameLibro, SelectingAFlightFollowsItInTheCalendar) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  frame_->PanelCalendario->resize(700, 420);
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  // From another month: the month switches and the line is highlighted.
  TCabeceraVol* v = &libro.Vuelo(2);  // 3 February 2010, 11:00
  // The frame has shown no particular month yet, so this one call has to switch the month, select
  // the row and highlight the line.
  frame_->Elemento_Seleccionado(v);
  EXPECT_EQ(frame_->Mes_Mostrado.Mes, 2);
  EXPECT_EQ(frame_->Mes_Mostrado.Anyo, 2010);
  EXPECT_EQ(frame_->StringGridVuelos->currentRow(), 2);
  ASSERT_EQ(frame_->Celdas[2]->Entradas.size(), 2u);
  // Entry 1, because the day's lines are in take-off order and the 8 o'clock flight comes first.
  EXPECT_TRUE(frame_->Celdas[2]->Entradas[1].Seleccionado);
  EXPECT_EQ(frame_->Celdas[2]->Resaltada, frame_->Celdas[2]->Entradas[1].Etiqueta);
  // In the same month: only the highlight moves (the cells stay).
  TFrame_Dia_Calendario_Libro* celda = frame_->Celdas[0];
  frame_->Elemento_Seleccionado(&libro.Vuelo(0));
  // The same cell object is still there, so the month was not rebuilt just to move a highlight.
  EXPECT_EQ(frame_->Celdas[0], celda);
  // The highlight is held per day cell, so the day left behind must be cleared when another day
  // takes it.
  EXPECT_EQ(frame_->Celdas[2]->Resaltada, nullptr);
  EXPECT_FALSE(frame_->Celdas[2]->Entradas[1].Seleccionado);
  EXPECT_EQ(frame_->Celdas[0]->Resaltada, frame_->Celdas[0]->Entradas[0].Etiqueta);
  // A day without flights opens no menu.
  EXPECT_FALSE(frame_->Celdas[1]->Menu_Contextual(-1, QPoint(5, 5)));
}

TEST_F(FrameLibro, Screenshots) {
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  frame_->show();
  QApplication::processEvents();
  // The pictures are written only when this variable names a folder; the checks on the images run
  // in either case.
  const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
  const QImage tabla = frame_->grab().toImage();
  // The title row in the button face, a white data area with black text.
  ASSERT_FALSE(tabla.isNull());
  frame_->Mes_Mostrado = calendario_libro::Inicio_Mes(TTemps::TTemps_Fecha(2010, 2, 1));
  frame_->PageControlLibro->setCurrentIndex(1);
  // Lets the newly chosen page get its size first; the calendar is then placed within that size
  // and painted after that.
  QApplication::processEvents();
  frame_->Reorganiza_Calendario();
  frame_->Pinta_Calendario(true, nullptr);
  QApplication::processEvents();
  const QImage calendario = frame_->grab().toImage();
  if (carpeta) {
    tabla.save(QString("%1/libro_tabla.png").arg(carpeta));
    calendario.save(QString("%1/libro_calendario.png").arg(carpeta));
  }
  // The lines of the 1st and 3rd are drawn in blue inside their day cells.
  for (int dia : {0, 2}) {
    TFrame_Dia_Calendario_Libro* c = frame_->Celdas[size_t(dia)];
    ASSERT_FALSE(c->Entradas.empty());
    QLabel* l = c->Entradas[0].Etiqueta;
    const QImage linea = l->grab().toImage();
    int azules = 0;
    for (int y = 0; y < linea.height(); ++y)
      for (int x = 0; x < linea.width(); ++x) {
        const QColor p(linea.pixel(x, y));
        // Counts clearly blue pixels with some tolerance, because smoothed letter edges mix with
        // the background. More than ten are asked for, so a stray pixel does not pass as text.
        if (p.blue() > 150 && p.red() < 100 && p.green() < 100) ++azules;
      }
    EXPECT_GT(azules, 10) << dia;
  }
}

TEST_F(FrameLibro, AFlightBookIsMigratedAsASlowTaskWithOneNoticeAtTheEnd) {
  // The program folder is a global, so it is kept and put back once the frame has opened.
  const std::string carpeta = plat::Program_Folder();
  plat::Set_Program_Folder(dir_.Path());
  {
    std::string e;
    // An empty logbook of the current schema is placed in the temporary program folder as the
    // template, so the test does not depend on an installed one.
    ASSERT_TRUE(esquema_logbook::Crea_Fichero(dir_.File("template_logbook.dat").c_str(),
                                              esquema_logbook::Version_Actual, 0, e))
        << e;
  }
  const std::string fbk = dir_.File("LOG.FBK");
  config->Logbook_Name.Set_Valor(fbk.c_str());
  {
    TLibro_de_Vuelos& libro = Libro_Vuelos();
    DString error;
    // The named flight book is made empty when first needed.
    libro.Cierra();
    ASSERT_TRUE(libro.Asegura_Abierto(error)) << error.Texto();
    // Confirms that the starting point really is the old kind of book; otherwise nothing would be
    // migrated and the later checks would prove little.
    ASSERT_TRUE(libro.Es_Libro_FBK());
    for (int d = 1; d <= 3; ++d) {
      int id = 0;
      ASSERT_TRUE(libro.Guarda_Track(*Track(2026, 5, d, 10, 40), error, id, true, true)) << error.Texto();
    }
  }
  std::vector<int> avisos;
  // The callback is static and writes to a local list, so it is removed before the list goes out
  // of scope.
  TLibro_de_Vuelos::Pon_Aviso_Cambio([&](int id) { avisos.push_back(id); });
  auto guion = std::make_shared<test::Dialogos_Guion>();
  auto antes = plat::Set_Dialog_Handler(guion);
  // Yes to the offer to migrate, then OK to the message that ends it.
  guion->Respuestas_Caja = {plat::IDYES, plat::IDOK};
  // The whole migration runs within this call. The dialogs, the notice and the folder can
  // therefore be put back right after it, before any check can leave the test.
  Abre_Frame();
  plat::Set_Dialog_Handler(antes);
  TLibro_de_Vuelos::Pon_Aviso_Cambio(nullptr);
  plat::Set_Program_Folder(carpeta);

  TLibro_de_Vuelos& libro = Libro_Vuelos();
  EXPECT_FALSE(libro.Es_Libro_FBK());
  EXPECT_FALSE(libro.Convirtiendo);
  // The settings now name the new book: same folder and base name, with the extension changed from
  // FBK to MDB.
  EXPECT_STREQ(config->Logbook_Name.Valor(), dir_.File("LOG.MDB").c_str());
  EXPECT_EQ(libro.Num_Vuelos(), 3);
  EXPECT_EQ(frame_->StringGridVuelos->rowCount(), 3);
  // No notice per flight while it ran: one when it was done.
  EXPECT_EQ(avisos, std::vector<int>{-1});
  ASSERT_EQ(guion->Cajas.size(), 2u);
  EXPECT_NE(guion->Cajas[1].Texto.find("LOG.MDB"), std::string::npos) << guion->Cajas[1].Texto;
}

// The flags that keep the map and the data tree off the logbook while it converts.
TEST_F(FrameLibro, AConvertingLogbookShowsNothingToTheMapOrTheTree) {
  Vuelos({});
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  DString error;
  int id = 0;
  ASSERT_TRUE(libro.Guarda_Track(*Track(2026, 5, 1, 10, 40), error, id, true, true)) << error.Texto();
  // Switched on so that the stored flights count as visible; otherwise the empty answers would not
  // show that the conversion flag causes them.
  libro.Mostrar_Todos = true;
  std::vector<int> avisos;
  TLibro_de_Vuelos::Pon_Aviso_Cambio([&](int i) { avisos.push_back(i); });
  // The normal state goes first as the control: the same calls must give limits, one child and a
  // notice before their absence means anything.
  for (bool convirtiendo : {false, true}) {
    SCOPED_TRACE(convirtiendo);
    libro.Convirtiendo = convirtiendo;
    TRectCoord r;
    EXPECT_EQ(libro.Anyade_Limites(r), !convirtiendo);
    // By the second round two flights are stored, and the answer must still be 0.
    EXPECT_EQ(libro.Num_Hijos(), convirtiendo ? 0 : 1);
    VectorP<TElementoGPS> hijos{4, 4, false};
    libro.Lista_Hijos(hijos);
    EXPECT_EQ(hijos.Num_Elems() == 0, convirtiendo);
    // Emptied so that the count below belongs to the one save that follows.
    avisos.clear();
    // Saving works in both states, and only the notice is held back. Days 2 and 3 keep the new
    // flights from overlapping those already stored.
    ASSERT_TRUE(libro.Guarda_Track(*Track(2026, 5, convirtiendo ? 3 : 2, 10, 40), error, id, true, true));
    EXPECT_EQ(avisos.size(), convirtiendo ? 0u : 1u);
  }
  // The logbook object outlives this test, so its flags must not be left changed for the next one.
  libro.Convirtiendo = false;
  libro.Mostrar_Todos = false;
  TLibro_de_Vuelos::Pon_Aviso_Cambio(nullptr);
}


// Holds a lock on the database from outside while the frame adds and deletes, then checks that
// each failure is reported and that list and grid still match the file.
TEST_F(FrameLibro, AWriteTheFileRefusesIsShownAndTheRowsStayAsTheFileHoldsThem) {
  // Waits of a moment for the other program, not of five seconds.
  TBasedatosLogbook::Pon_Espera_Ocupada(300);
  Vuelos(Tres_Vuelos());
  Abre_Frame();
  test::Guion_Instalado g;
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  QTableWidget* grid = frame_->StringGridVuelos;
  {
    // Another program holds the file: adding and deleting are refused.
    test::Bloqueo_Sqlite bloqueo(fichero_);
    // Without a lock really held, the refusals below would not be tested.
    ASSERT_TRUE(bloqueo.Ok());
    auto t = Track(2010, 3, 5, 10, 30);
    DString error;
    // The question is switched off for this call, so its refusal produces a single box, the error.
    EXPECT_FALSE(frame_->Anyade_Track_Al_Libro(*t, true, false, error));
    EXPECT_EQ(libro.Num_Vuelos(), 3);
    // The flight is checked by id, because a failed delete might reload the list and change the
    // rows.
    const int id = libro.Vuelo(1).Id_Vuelo;
    g.guion->Respuestas_Caja = {plat::IDYES};
    frame_->Borra_Vuelo(&libro.Vuelo(1));
    EXPECT_GE(libro.Indice_Vuelo(id), 0);
  }
  // The waiting time is static as well, so the short one is taken back once the lock has been
  // released.
  TBasedatosLogbook::Pon_Espera_Ocupada(-1);
  // One error box each, with SQLite's reason.
  ASSERT_EQ(g.guion->Cajas.size(), 3u);
  // Box 0 is the error from adding and box 2 the one from deleting; box 1 between them is the
  // question before the delete, so it is left out.
  for (size_t i : {size_t(0), size_t(2)}) {
    EXPECT_TRUE(g.guion->Cajas[i].Flags & plat::MB_ICONERROR) << i;
    EXPECT_NE(g.guion->Cajas[i].Texto.find("database is locked"), std::string::npos) << g.guion->Cajas[i].Texto;
  }
  EXPECT_EQ(libro.Num_Vuelos(), 3);
  EXPECT_EQ(grid->rowCount(), 3);
  // The rows must still have their text, not merely the right number.
  for (int fila = 0; fila < 3; ++fila) EXPECT_FALSE(Celda(fila, 0).isEmpty()) << fila;
}

TEST_F(FrameLibro, AReadOnlyLogbookIsSaidSoWhenItOpensAndRefusesChanges) {
  Vuelos(Tres_Vuelos());
  // The logbook must be closed and opened again, since it was opened while the file could still be
  // written.
  Libro_Vuelos().Cierra();
  // The folder is opened up to other users so that the unprivileged user below can reach the file.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(fichero_.c_str(), 0444), 0);
  {
    // Permission bits do not hold back root, so the file is opened as an ordinary user; otherwise
    // a test run as root would get a writable logbook. The user is changed back when the block
    // ends, and the logbook stays open for the frame.
    test::Usuario_Sin_Privilegios usuario;
    if (!usuario.Ok() || access(fichero_.c_str(), R_OK) != 0) GTEST_SKIP() << "cannot open files as another user";
    DString error;
    // A read-only file is not a failure: it opens, and the flights can be seen.
    ASSERT_TRUE(Libro_Vuelos().Abre(fichero_.c_str(), error)) << error.Texto();
  }
  test::Guion_Instalado g;
  Abre_Frame();
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  // Only the beginning is compared, up to the bracket; the detail after the colon is left open.
  const std::string texto = "The logbook " + fichero_ + " is read-only (the file is read-only: ";
  EXPECT_EQ(g.guion->Cajas[0].Texto.rfind(texto, 0), 0u) << g.guion->Cajas[0].Texto;
  EXPECT_TRUE(g.guion->Cajas[0].Flags & plat::MB_ICONINFORMATION);
  EXPECT_EQ(frame_->LabelTitulo->text(), QString("LOGBOOK.MDB (read-only)"));
  if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS")) {
    frame_->show();
    QApplication::processEvents();
    frame_->grab().toImage().save(QString("%1/libro_solo_lectura.png").arg(carpeta));
  }
  // Adding a flight without track is refused with the same text.
  frame_->Ejecuta_Comanda(1208);
  ASSERT_EQ(g.guion->Cajas.size(), 2u);
  EXPECT_EQ(g.guion->Cajas[1].Texto.rfind(texto, 0), 0u) << g.guion->Cajas[1].Texto;
  // The refusal leaves no half-added flight in the list.
  EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 3);
  // Write permission is given back once the checks are done.
  chmod(fichero_.c_str(), 0644);
}

namespace {

// The fixes' UTC times of day and altitudes of an IGC file.
struct Fixes_IGC {
  // Parallel lists with one entry per B record: seconds since midnight UTC, and altitude.
  std::vector<int> segundos, alturas;
  std::string fecha, sitio;
};
// A small reader of its own, so that the expected values do not come from the program's IGC import
// that is being checked.
Fixes_IGC Lee_Fixes(const std::string& fichero) {
  Fixes_IGC r;
  std::ifstream f(fichero);
  for (std::string l; std::getline(f, l);) {
    // IGC lines normally end in CR LF; getline removes the LF alone, and a CR left behind would
    // end up in the site's name.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // Expects the six digits right after HFDTE, as day, month and year: HFDTE010210 gives
    // 01-02-2010. The century is fixed at 20.
    if (l.rfind("HFDTE", 0) == 0) r.fecha = l.substr(5, 2) + "-" + l.substr(7, 2) + "-20" + l.substr(9, 2);
    // Takes what follows the colon. Without a colon, find gives npos, npos + 1 is 0, and the whole
    // line is kept.
    if (l.rfind("HOSIT", 0) == 0) r.sitio = l.substr(l.find(':') + 1);
    // A B record needs 35 characters for the five digits of the second altitude, in columns 30 to
    // 34, to be there; shorter lines are skipped.
    if (l[0] == 'B' && l.size() >= 35) {
      // Hours, minutes and seconds follow the B directly: B101530 gives 36000 + 900 + 30 = 36930.
      r.segundos.push_back(std::stoi(l.substr(1, 2)) * 3600 + std::stoi(l.substr(3, 2)) * 60 + std::stoi(l.substr(5, 2)));
      r.alturas.push_back(std::stoi(l.substr(30, 5)));
    }
  }
  return r;
}
// The reverse of the sum above: 36930 gives 10:15:30. The hours do not wrap at 24, which suits
// durations as well as times of day.
std::string Hora_Texto(int s) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return b;
}

}  // namespace

// A flight added from an IGC file: each column of the default field list shows
// under its caption the value worked out from the file's own fixes, and no
// title is cut.
TEST_F(FrameLibro, EachColumnShowsItsOwnFieldsValueUnderItsCaption) {
  // Works on a copy in the test's folder, so the shared fixture is not touched.
  const std::string igc = dir_.File("long_flight.igc");
  std::filesystem::copy_file(test::Fixture("igc_long_flight.igc"), igc);
  const Fixes_IGC x = Lee_Fixes(igc);
  // Guards against a fixture that was not read: the front and back calls below need at least one
  // fix.
  ASSERT_GT(x.segundos.size(), 600u);
  TVolGPS t(nullptr);
  DString error;
  ASSERT_TRUE(Lee_IGC_Bytes(t, test::Read_File(igc), igc.c_str(), error, nullptr, false)) << error.Texto();
  t.Fichero = TStringNomFitx(igc.c_str());
  // Field 103 holds the offset as UTC minus local time, so -02:00:00 means a clock two hours
  // ahead. That is why 7200 seconds are added to the expected take-off: 10:15:30 UTC must appear
  // as 12:15:30.
  t.Asigna_Val_Campo_Texto(103, "-02:00:00", 0);
  Vuelos({});
  Abre_Frame();
  ASSERT_TRUE(frame_->Anyade_Track_Al_Libro(t, false, false, error)) << error.Texto();
  // The logbook's own list is replaced by the default one, then the columns are rebuilt and the
  // rows filled; the cells have to be written after the columns they belong to.
  TLibro_de_Vuelos::Campos_Defecto(Libro_Vuelos().Campos);
  frame_->Pon_Columnas();
  frame_->Rellena_Vuelos(-1);
  QTableWidget* g = frame_->StringGridVuelos;
  ASSERT_EQ(g->columnCount(), Libro_Vuelos().Campos.Num_Elems());
  // Plain subtraction, valid because the flight does not cross midnight.
  const int duracion = x.segundos.back() - x.segundos.front();
  const int maxima = *std::max_element(x.alturas.begin(), x.alturas.end());
  // Keyed by the English caption without its unit. Take-off is taken as the first fix, so both
  // heights are measured from the first altitude. The accumulated time equals the duration because
  // this is the logbook's only flight.
  std::map<std::string, std::string> esperado = {
      {"Flight number", "1"},
      {"Take-off site", x.sitio},
      {"Date", x.fecha},
      {"Take-off time", Hora_Texto(x.segundos.front() + 7200)},
      {"Duration", Hora_Texto(duracion)},
      {"Accumulated flying time", Hora_Texto(duracion)},
      {"Comment", ""},
      {"Height difference, first to last point", std::to_string(x.alturas.back() - x.alturas.front())},
      {"Maximum height above take-off", std::to_string(maxima - x.alturas.front())},
  };
  const QFontMetrics fm(g->horizontalHeader()->font());
  // Collects the captions met, since the loop looks only at columns that exist and would not
  // notice a missing one.
  std::set<std::string> vistos;
  for (int c = 0; c < g->columnCount(); ++c) {
    const QString titulo = g->horizontalHeaderItem(c)->text();
    // Never cut: the title fits in its column with the header's margins.
    EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(titulo) + fm.averageCharWidth()) << titulo.toStdString();
    std::string caption = titulo.toStdString();
    // Cuts the unit in brackets off the title; a title without a bracket is kept whole, because
    // find then gives npos.
    caption = caption.substr(0, caption.find('['));
    for (const char* clave : {"CAMPO", "Command_", "Menu", "_???_"}) EXPECT_EQ(caption.find(clave), std::string::npos);
    const auto it = esperado.find(caption);
    // The two rates are not worked out from the fixes here, so it is enough that their cells are
    // filled; any other unknown caption fails.
    if (it == esperado.end()) {
      // Climb and sink rates: a number under their captions.
      EXPECT_TRUE(caption == "Maximum climb" || caption == "Maximum sink") << caption;
      EXPECT_FALSE(Celda(0, c).isEmpty()) << caption;
      continue;
    }
    vistos.insert(caption);
    const std::string celda = Celda(0, c).toStdString();
    // Heights are compared as whole numbers, because a cell may carry decimals or a unit. strtod
    // stops at the first character that is not part of the number, so 849.6 becomes 850.
    if (caption.find("Height") == 0 || caption.find("Maximum height") == 0)
      EXPECT_EQ(std::to_string(std::lround(std::strtod(celda.c_str(), nullptr))), it->second) << caption << ": " << celda;
    else
      EXPECT_EQ(celda, it->second) << caption;
  }
  // Each expected caption was met, so no default column is missing.
  EXPECT_EQ(vistos.size(), esperado.size());
  // In Spanish the same columns, under the Spanish lines.
  auto captura = [&](const char* nombre) {
    const char* carpeta = std::getenv("SENDERIX_CAPTURAS");
    // Without a folder, or with an empty name, no picture is taken and the frame keeps its size.
    if (!carpeta || !*carpeta) return;
    std::filesystem::create_directories(carpeta);
    frame_->resize(1400, 360);
    frame_->show();
    frame_->grab().save(QString::fromStdString(std::string(carpeta) + "/" + nombre + ".png"));
  };
  captura("logbook_en");
  ASSERT_TRUE(test::Pon_Idioma(1));
  // The titles are set when the columns are built, so a change of language needs this call before
  // the rows are filled again.
  frame_->Pon_Columnas();
  frame_->Rellena_Vuelos(-1);
  // The columns are found by field id, because the captions are what has just changed.
  const int c102 = Columna(102), c131 = Columna(131);
  EXPECT_EQ(g->horizontalHeaderItem(c102)->text().toStdString(), "Lugar de despegue");
  EXPECT_EQ(g->horizontalHeaderItem(c131)->text().toStdString(), "Tiempo de vuelo acumulado");
  // The language changes the caption, while the site read from the file stays as it was.
  EXPECT_EQ(Celda(0, c102).toStdString(), x.sitio);
  captura("logbook_es");
  // The language is shared by the whole program, so it is set back for the tests that follow.
  ASSERT_TRUE(test::Pon_Idioma(0));
}
