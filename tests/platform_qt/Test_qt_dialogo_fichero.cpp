// The real file dialog of the Qt binding, driven offscreen: what it lists
// under a filter whatever the letter case, and which entry comes back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Test_util.h"

namespace {

// Rows the dialog's list shows for its current folder, once the folder has loaded.
QStringList Listados(QFileDialog* d) {
  QStringList r;
  auto* vista = d->findChild<QAbstractItemView*>("listView");
  if (!vista || !vista->model()) return r;
  const QModelIndex raiz = vista->rootIndex();
  for (int i = 0; i < vista->model()->rowCount(raiz); ++i)
    r << vista->model()->index(i, 0, raiz).data().toString();
  r.sort();
  return r;
}

// Calls accion on the file dialog at every tick once it shows, until it
// answers true; after 10 s the dialog is rejected, so a test fails, never hangs.
void Con_Dialogo(std::function<bool(QFileDialog*)> accion) {
  auto* reloj = new QElapsedTimer;
  reloj->start();
  auto* t = new QTimer;
  QObject::connect(t, &QTimer::timeout, [t, reloj, accion] {
    QFileDialog* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) d = f;
    const bool tarde = reloj->elapsed() > 10000;
    if (d && !tarde && !accion(d)) return;
    if (!d && !tarde) return;
    if (d && tarde) static_cast<QDialog*>(d)->reject();
    t->stop();
    delete reloj;
    t->deleteLater();
  });
  t->start(20);
}

TEST(QtDialogoFichero, ListsEveryCaseUnderItsFilterAndReturnsTheEntry) {
  test::Temp_Dir carpeta;
  for (const char* f : {"DAY1.IGC", "day2.igc", "notes.txt", "other.gpx"}) test::Write_File(carpeta.File(f), "x");

  plat::File_Dialog_Request p;
  p.mode = plat::File_Dialog_Request::Open;
  p.title = "&Open track";
  p.folder = carpeta.Path();
  // Two entries that read alike, and a description with its own shorter list.
  p.filters = {{"Tracks (*.TRK)", "*.TRK"},
               {"Tracks (*.IGC)", "*.IGC"},
               {"Google Earth Track Files (*.kmz)", "*.KMZ *.KML"},
               {"Tracks (*.IGC)", "*.IGC"}};
  p.selected_filter = 3;

  QStringList listados, filtros;
  QString titulo;
  int combo = -1;
  bool visto = false;
  Con_Dialogo([&](QFileDialog* d) {
    visto = true;
    titulo = d->windowTitle();
    filtros = d->nameFilters();
    if (auto* c = d->findChild<QComboBox*>("fileTypeCombo")) combo = c->currentIndex();
    listados = Listados(d);
    if (listados.size() < 2) return false;  // the folder is still loading
    // The dialog may refuse a file its model has not looked at yet: again at the next tick.
    // Chosen as a user types it: selectFile() leaves the name box alone while
    // it has the focus, which it has when the dialog opens without stored state.
    auto* nombre_edit = d->findChild<QLineEdit*>("fileNameEdit");
    if (!nombre_edit) return false;
    nombre_edit->setText("DAY1.IGC");
    static_cast<QDialog*>(d)->accept();
    return !d->isVisible();
  });
  plat::File_Dialog_Result r;
  const bool ok = plat::Qt_File_Dialog(nullptr, p, r);
  ASSERT_TRUE(ok) << "listed: " << listados.join(",").toStdString();
  ASSERT_TRUE(visto);
  EXPECT_EQ(titulo, "Open track");
  EXPECT_EQ(listados, (QStringList{"DAY1.IGC", "day2.igc"}));
  ASSERT_EQ(filtros.size(), 4);
  EXPECT_EQ(filtros[2], "Google Earth Track Files (*.kmz) (*.KMZ *.KML)");
  EXPECT_EQ(combo, 3);
  EXPECT_EQ(r.filter, 3);
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0], carpeta.File("DAY1.IGC"));
}

TEST(QtDialogoFichero, SavingCompletesTheNameWithTheSelectedEntry) {
  test::Temp_Dir carpeta;
  plat::File_Dialog_Request p;
  p.mode = plat::File_Dialog_Request::Save;
  p.folder = carpeta.Path();
  p.file_name = "day1";
  p.filters = {{"Tracks (*.IGC)", "*.IGC"}, {"GPX files (*.gpx)", "*.GPX"}};
  p.selected_filter = 1;
  Con_Dialogo([&](QFileDialog* d) {
    static_cast<QDialog*>(d)->accept();
    return !d->isVisible();
  });
  plat::File_Dialog_Result r;
  ASSERT_TRUE(plat::Qt_File_Dialog(nullptr, p, r));
  EXPECT_EQ(r.filter, 1);
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0], carpeta.File("day1.GPX"));
  // Cancel is no choice.
  Con_Dialogo([](QFileDialog* d) {
    static_cast<QDialog*>(d)->reject();
    return true;
  });
  EXPECT_FALSE(plat::Qt_File_Dialog(nullptr, p, r));
}

// A bare name completed with the entry's upper-case suffix where the folder
// holds the file under its own case: the dialog returns that file, so that a
// save replaces it rather than writing a second one beside it. Without such
// a file, or with two, the completed name stays.
TEST(QtDialogoFichero, SavingOverAFileWhoseExtensionHasAnotherCaseNamesThatFile) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> hay;
    std::string vuelve;
  };
  const Caso casos[] = {
      {"the file in lower case", {"peaks.gpx"}, "peaks.gpx"},
      {"no such file", {"other.gpx"}, "peaks.GPX"},
      {"two cases of it", {"peaks.gpx", "peaks.Gpx"}, "peaks.GPX"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::Temp_Dir carpeta;
    for (const std::string& f : c.hay) test::Write_File(carpeta.File(f), "<gpx/>");
    plat::File_Dialog_Request p;
    p.mode = plat::File_Dialog_Request::Save;
    p.folder = carpeta.Path();
    p.file_name = "peaks";
    p.filters = {{"GPX files (*.gpx)", "*.GPX"}};
    p.selected_filter = 0;
    Con_Dialogo([&](QFileDialog* d) {
      static_cast<QDialog*>(d)->accept();
      return !d->isVisible();
    });
    plat::File_Dialog_Result r;
    ASSERT_TRUE(plat::Qt_File_Dialog(nullptr, p, r));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0], carpeta.File(c.vuelve));
  }
}

// Runs accion on the text question once it shows; after 10 s it is rejected.
void Con_Pregunta(std::function<void(QInputDialog*)> accion) {
  auto* reloj = new QElapsedTimer;
  reloj->start();
  auto* t = new QTimer;
  QObject::connect(t, &QTimer::timeout, [t, reloj, accion] {
    QInputDialog* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QInputDialog*>(w); f && f->isVisible()) d = f;
    if (!d) {
      if (reloj->elapsed() < 10000) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<QDialog*>(w)) f->reject();
    }
    t->stop();
    delete reloj;
    if (d) accion(d);
    t->deleteLater();
  });
  t->start(20);
}

TEST(QtDialogoFichero, TextQuestionShowsTheValueAndReturnsTheTypedOne) {
  std::string valor = "Track 1";
  QString mostrado;
  Con_Pregunta([&](QInputDialog* d) {
    mostrado = d->textValue();
    d->setTextValue("Ridge");
    d->accept();
  });
  ASSERT_TRUE(plat::Qt_Input_Query(nullptr, "Name", "Track name:", valor));
  EXPECT_EQ(mostrado, "Track 1");
  EXPECT_EQ(valor, "Ridge");
  Con_Pregunta([](QInputDialog* d) { d->reject(); });
  EXPECT_FALSE(plat::Qt_Input_Query(nullptr, "Name", "Track name:", valor));
  EXPECT_EQ(valor, "Ridge");
}

}  // namespace

// A request without a title still gives the window one: Qt's own for the
// dialog's kind; a menu caption given as the title loses its mnemonic mark.
TEST(QtDialogoFichero, EveryDialogHasATitle) {
  const struct {
    const char* titulo;
    plat::File_Dialog_Request::Mode modo;
    const char* visto;
  } casos[] = {
      {"", plat::File_Dialog_Request::Save, "Save As"},
      {"", plat::File_Dialog_Request::Save_Existing, "Save As"},
      {"", plat::File_Dialog_Request::Open, "Open"},
      {"", plat::File_Dialog_Request::Open_Several, "Open"},
      {"  ", plat::File_Dialog_Request::Save, "Save As"},
      {"&Save route as", plat::File_Dialog_Request::Save, "Save route as"},
      {"Open tracks", plat::File_Dialog_Request::Open, "Open tracks"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.titulo) + " / " + std::to_string(int(c.modo)));
    plat::File_Dialog_Request p;
    p.title = c.titulo;
    p.mode = c.modo;
    QFileDialog d;
    plat::Qt_Prepara_File_Dialog(d, p);
    EXPECT_EQ(d.windowTitle().toStdString(), c.visto);
  }
}
