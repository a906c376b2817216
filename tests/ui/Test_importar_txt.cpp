// The text import dialog offscreen: the preview split by the ticked
// separators, the lists over the columns, and OK only with both coordinates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Dialogos_guion.h"
#include "Idioma_gps.h"
#include "Test_util.h"
#include "Unit_form_importar_txt.h"

namespace {

// Holds the text on disk for one test. `ruta` lies inside `dir`, so the object has to be declared
// before the dialog runs and outlive it.
struct Fichero {
  explicit Fichero(const std::string& texto) {
    ruta = dir.File("datos.csv");
    test::Write_File(ruta, texto);
  }
  test::Temp_Dir dir;
  std::string ruta;
};

// A cell the table never filled has a null item, which reads here as "". A missing cell and an
// empty one therefore compare equal.
std::string Celda(const QTableWidget* g, int f, int c) {
  const QTableWidgetItem* i = g->item(f, c);
  return i ? i->text().toStdString() : "";
}

// The order matters: a field's place here is its index in each column list, so index 0 is -1,
// index 4 is 2502 and index 5 is 2503.
const std::vector<int> kCampos{-1, 1, 2, 2501, 2502, 2503, 43, 44, 56, 94};

// Runs the dialog on the file; `usuario` acts in it and must close it.
bool Ejecuta(const std::string& fichero, const std::function<void(TForm_Importar_TXT&)>& usuario,
             std::vector<int>& elegidos, std::string& prim, std::string& sec, bool* tramos = nullptr) {
  TForm_Importar_TXT f;
  // The zero timer fires only once an event loop runs, so `usuario` acts while `Pregunta` is
  // waiting below. The captures by reference hold because the call has not yet returned.
  QTimer::singleShot(0, &f, [&] {
    usuario(f);
    // A failed ASSERT inside `usuario` leaves only that lambda, with the dialog still open.
    // Rejecting it here lets `Pregunta` return; after an accepted OK the form is already hidden
    // and is left alone.
    if (f.isVisible()) f.reject();
  });
  return f.Pregunta("Import", fichero.c_str(), kCampos, elegidos, prim, sec, tramos);
}

TEST(ImportarTXT, PreviewFollowsTheTickedSeparators) {
  Fichero fx("a,, b  c\r\nx;y\tz\r\n");
  std::vector<int> elegidos;
  std::string prim = "ignored", sec = "ignored";
  Ejecuta(fx.ruta, [](TForm_Importar_TXT& f) {
    f.CheckBoxPuntoyComa->setChecked(false);
    f.CheckBoxTAB->setChecked(false);
    f.CheckBoxComa->setChecked(true);
    f.CheckBoxEspacio->setChecked(true);
    // `setChecked` does not emit `clicked`, so the handler is called by hand, once the four boxes
    // are in their final state.
    f.CheckBoxClick();
    EXPECT_EQ(f.Primarios(), ",");
    EXPECT_EQ(f.Secundarios(), " ");
    const QTableWidget* g = f.StringGridFitx;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->columnCount(), 4);
    // In "a,, b  c" the two commas enclose an empty cell, while the blank after a comma and the
    // double blank before c add none: four cells.
    const std::vector<std::string> fila{Celda(g, 0, 0), Celda(g, 0, 1), Celda(g, 0, 2), Celda(g, 0, 3)};
    EXPECT_EQ(fila, (std::vector<std::string>{"a", "", "b", "c"}));
    // The tab stays inside the cell as a blank.
    EXPECT_EQ(Celda(g, 1, 0), "x;y z");
    // Without a primary separator blanks separate nothing.
    f.CheckBoxComa->setChecked(false);
    f.CheckBoxClick();
    EXPECT_FALSE(f.CheckBoxEspacio->isChecked());
    EXPECT_FALSE(f.CheckBoxEspacio->isEnabled());
    EXPECT_EQ(f.Primarios(), "");
    EXPECT_EQ(f.Secundarios(), "");
    EXPECT_EQ(g->columnCount(), 1);
    EXPECT_EQ(Celda(g, 0, 0), "a,, b  c");
    f.CheckBoxTAB->setChecked(true);
    f.CheckBoxClick();
    EXPECT_TRUE(f.CheckBoxEspacio->isEnabled());
    EXPECT_EQ(f.Primarios(), "\t");
  }, elegidos, prim, sec);
  // Cancelled: nothing written back.
  EXPECT_EQ(prim, "ignored");
  EXPECT_EQ(sec, "ignored");
}

TEST(ImportarTXT, PreviewsAtMostOneHundredLines) {
  struct Caso {
    int lineas, filas;
  };
  // The no-line case has no last row, hence the guard before reading it. For 250 lines, row 99
  // must hold "99", which shows that the preview keeps the beginning of the file.
  for (const Caso c : {Caso{250, 100}, Caso{3, 3}, Caso{0, 0}}) {
    SCOPED_TRACE(c.lineas);
    std::string texto;
    for (int i = 0; i < c.lineas; ++i) texto += std::to_string(i) + ";2.5;41.5\r\n";
    Fichero fx(texto);
    std::vector<int> elegidos;
    std::string p, s;
    Ejecuta(fx.ruta, [&](TForm_Importar_TXT& f) {
      EXPECT_EQ(f.StringGridFitx->rowCount(), c.filas);
      if (c.filas) EXPECT_EQ(Celda(f.StringGridFitx, c.filas - 1, 0), std::to_string(c.filas - 1));
    }, elegidos, p, s);
  }
}

TEST(ImportarTXT, MissingFileGivesAnEmptyPreview) {
  std::vector<int> elegidos;
  std::string p, s;
  Ejecuta("/nonexistent/folder/x.csv", [](TForm_Importar_TXT& f) {
    EXPECT_EQ(f.StringGridFitx->rowCount(), 0);
    // One list remains even with no rows and no chosen fields.
    EXPECT_EQ(f.Combos().size(), 1u);
  }, elegidos, p, s);
}

TEST(ImportarTXT, EveryListStartsOnTheFirstField) {
  Fichero fx("1;2;3\r\n");
  // More chosen fields than columns: one list each.
  std::vector<int> elegidos{2502, 2503, 43, 44, 56};
  std::string p, s;
  Ejecuta(fx.ruta, [](TForm_Importar_TXT& f) {
    const auto combos = f.Combos();
    ASSERT_EQ(combos.size(), 5u);
    for (size_t j = 0; j < combos.size(); ++j) {
      EXPECT_EQ(combos[j]->objectName().toStdString(), "ComboCampo" + std::to_string(j));
      // The fields passed in raise the number of lists to five but are not preselected: 2502 sits
      // at index 4, yet the first list starts at 0.
      EXPECT_EQ(combos[j]->currentIndex(), 0);
      EXPECT_EQ(combos[j]->count(), int(kCampos.size()));
      EXPECT_FALSE(combos[j]->isEditable());
    }
    EXPECT_EQ(combos[0]->itemText(0).toStdString(), Idioma_DorodEDE.Texto(174));
  }, elegidos, p, s);
}

TEST(ImportarTXT, OkNeedsBothCoordinateColumns) {
  Fichero fx("lon;lat;alt\r\n2.1;41.5;300\r\n");
  // Has to be in place before OK is clicked: `Cajas` gathers the message boxes, and the test reads
  // the refusal from it.
  test::Guion_Instalado guion;
  std::vector<int> elegidos{7};
  std::string p, s;
  bool tramos = false;
  const bool ok = Ejecuta(fx.ruta, [&](TForm_Importar_TXT& f) {
    // The box starts ticked although `tramos` is false on entry.
    EXPECT_TRUE(f.CheckBoxSeparadorTramos->isChecked());
    EXPECT_FALSE(f.CheckBoxSeparadorTramos->isHidden());
    auto combos = f.Combos();
    ASSERT_EQ(combos.size(), 3u);
    combos[0]->setCurrentIndex(4);  // 2502 only
    f.BotOk->click();
    ASSERT_EQ(guion.guion->Cajas.size(), 1u);
    EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Balizas.Texto(49));
    EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
    EXPECT_TRUE(f.isVisible());
    combos[1]->setCurrentIndex(5);  // 2503
    f.CheckBoxSeparadorTramos->setChecked(false);
    f.BotOk->click();
    EXPECT_FALSE(f.isVisible());
  }, elegidos, p, s, &tramos);
  EXPECT_TRUE(ok);
  // One entry per column: the third list was left at index 0, which gives -1, and the 7 passed in
  // is gone.
  EXPECT_EQ(elegidos, (std::vector<int>{2502, 2503, -1}));
  // No separator box was touched, so these are the ones the dialog starts with.
  EXPECT_EQ(p, ",;\t");
  EXPECT_EQ(s, "");
  EXPECT_FALSE(tramos);
}

TEST(ImportarTXT, BlankLineOptionOnlyWhenAsked) {
  Fichero fx("1,2\r\n");
  std::vector<int> elegidos;
  std::string p, s;
  // `Ejecuta` passes a null `tramos` by default, and that hides the option.
  Ejecuta(fx.ruta, [](TForm_Importar_TXT& f) { EXPECT_TRUE(f.CheckBoxSeparadorTramos->isHidden()); }, elegidos, p,
          s);
}

TEST(ImportarTXT, ListsStayOverTheirColumnsWhenScrolled) {
  std::string linea;
  // The semicolon after the last number opens one more, empty cell, so 30 numbers make 31 columns.
  for (int i = 0; i < 30; ++i) linea += std::to_string(i) + ";";
  Fichero fx(linea + "\r\n");
  std::vector<int> elegidos;
  std::string p, s;
  Ejecuta(fx.ruta, [](TForm_Importar_TXT& f) {
    f.resize(500, 400);
    QApplication::processEvents();
    const auto combos = f.Combos();
    ASSERT_EQ(combos.size(), 31u);
    // Column positions are relative to the table's viewport and lists have their own parent, so
    // both are mapped to the form before being compared.
    auto x_columna = [&f](int j) {
      return f.StringGridFitx->viewport()->mapTo(&f, QPoint(f.StringGridFitx->columnViewportPosition(j), 0)).x();
    };
    auto x_lista = [&f, &combos](int j) { return combos[j]->mapTo(&f, QPoint(0, 0)).x(); };
    EXPECT_NEAR(x_lista(1), x_columna(1), 4);
    // The table scrolls by whole columns by default, so 5 means five columns, not pixels. The
    // events must run before positions are read again.
    f.StringGridFitx->horizontalScrollBar()->setValue(5);
    QApplication::processEvents();
    const int primera = f.StringGridFitx->columnAt(0);
    EXPECT_GE(primera, 5);
    EXPECT_TRUE(combos[0]->isHidden());
    EXPECT_FALSE(combos[primera]->isHidden());
    EXPECT_NEAR(x_lista(primera + 1), x_columna(primera + 1), 4);
    // A wider column pushes the lists after it.
    f.StringGridFitx->setColumnWidth(primera, 180);
    QApplication::processEvents();
    EXPECT_EQ(combos[primera]->width(), 180);
    EXPECT_NEAR(x_lista(primera + 1), x_columna(primera + 1), 4);
    // Saves a picture only when the variable names a folder; otherwise the test writes no image.
    if (const char* d = std::getenv("SENDERIX_CAPTURAS")) f.grab().save(QString(d) + "/importar_txt.png");
  }, elegidos, p, s);
}

}  // namespace
