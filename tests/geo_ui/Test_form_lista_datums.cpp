// The datum table editor over the process's datum list read from a program
// folder of its own: what a typed cell changes, which rows can be changed or
// deleted, and what closing asks and saves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../geo/Proy_util.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Unit_form_lista_datums.h"

namespace {

// Records the boxes and answers them in turn.
struct Respuestas : plat::Dialog_Handler {
  // The text of each box in the order shown; an empty list proves that nothing was asked.
  std::vector<std::string> textos;
  std::deque<int> respuestas;
  int Message_Box(const std::string& text, const std::string&, unsigned flags) override {
    textos.push_back(text);
    // Once the queue is empty a box gets the default answer for its flags. With {IDNO} queued, the
    // first box is answered No and a second one gets the default.
    if (respuestas.empty()) return plat::Default_Answer(flags);
    const int r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// Gives each test a temporary program folder with its own copy of the shipped datum file, while
// the editor works on Lista_Datums, which the whole process shares. base_ is the count of shipped
// datums and so also the row of the first user datum. Because the list, the folder setting and the
// dialog handler outlive a test, TearDown has to put all three back.
class ListaDatums : public ::testing::Test {
 protected:
  void SetUp() override {
    geo_test::Carga_Datums_Idioma();
    test::Write_File(carpeta_.File("datumsb.dat"),
                     test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
    // Saving rereads both files from the program folder.
    plat::Set_Program_Folder(carpeta_.Path());
    // Counted before any test adds a row. The assertion after it stops the test if a user datum is
    // already present, since row base_ would then mean something else.
    base_ = Lista_Datums.Num_Datums();
    ASSERT_EQ(Lista_Datums.Primer_Usuario(), base_);
    cajas_ = std::make_shared<Respuestas>();
    anterior_ = plat::Set_Dialog_Handler(cajas_);
  }
  void TearDown() override {
    // The handler goes back first, then the added datums are removed from the end, which leaves
    // the shipped rows and their indices untouched.
    plat::Set_Dialog_Handler(anterior_);
    while (Lista_Datums.Num_Datums() > base_) Lista_Datums.Borra_Datum(Lista_Datums.Num_Datums() - 1);
    plat::Set_Program_Folder(programa_);
  }
  test::Temp_Dir carpeta_;
  // Initialised when the fixture is built, before SetUp changes the folder, so it holds the folder
  // to return to.
  std::string programa_ = plat::Program_Folder();
  int base_ = 0;
  std::shared_ptr<Respuestas> cajas_;
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

TEST_F(ListaDatums, ShowsEveryDatumAndOnlyTheUsersOnesCanBeChanged) {
  TForm_Lista_Datums f;
  f.show();
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Opciones.Texto(38));
  ASSERT_EQ(f.StringGridDatums->rowCount(), base_);
  ASSERT_EQ(f.StringGridDatums->columnCount(), 9);
  EXPECT_EQ(f.StringGridDatums->horizontalHeaderItem(6)->text().toStdString(), "# in the TopNavigator");
  const TDatum& wgs = Lista_Datums.Datum(0);
  EXPECT_EQ(f.StringGridDatums->item(0, 0)->text().toStdString(), wgs.Nombre.Texto());
  EXPECT_EQ(f.StringGridDatums->item(0, 1)->text().toStdString(), "6378137");
  EXPECT_EQ(f.StringGridDatums->item(0, 2)->text().toStdString(), "298.257224");
  // A shipped row: read-only, no delete, and a line that says why.
  f.StringGridDatums->setCurrentCell(0, 0);
  EXPECT_FALSE(f.StringGridDatums->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(f.BotEliminar->isEnabled());
  EXPECT_EQ(f.LabelEstado->text().toStdString(), Idioma_Opciones.Texto(152));
  // Called directly, these handlers bypass the disabled button and the read-only cell, so each
  // must refuse a shipped row by itself. The column comes before the row, and 6400000 is within
  // the accepted range, so only the row can be the reason for refusing it.
  f.BotEliminarClick();
  f.StringGridDatumsSetEditText(1, 0, "6400000");
  EXPECT_EQ(Lista_Datums.Num_Datums(), base_);
  EXPECT_EQ(Lista_Datums.Datum(0).a, 6378137.0);
  EXPECT_FALSE(f.Modificado());
  // Adding alone changes nothing to save; the new row is current and can be changed.
  f.BotAnyadir->click();
  ASSERT_EQ(Lista_Datums.Num_Datums(), base_ + 1);
  EXPECT_EQ(Lista_Datums.Datum(base_).Nombre, "New Datum");
  EXPECT_EQ(f.StringGridDatums->currentRow(), base_);
  EXPECT_EQ(f.StringGridDatums->currentColumn(), 0);
  EXPECT_TRUE(f.BotEliminar->isEnabled());
  EXPECT_TRUE(f.LabelEstado->text().isEmpty());
  EXPECT_TRUE(f.StringGridDatums->item(base_, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(f.Modificado());
  // With nothing modified, closing must not ask; the empty list of texts confirms it.
  f.close();
  EXPECT_TRUE(cajas_->textos.empty());
  EXPECT_FALSE(f.isVisible());
}

TEST_F(ListaDatums, TypedNumbersOutsideTheirRangeAreIgnored) {
  TForm_Lista_Datums f;
  f.show();
  f.BotAnyadirClick();
  const int fila = base_;
  // Refers to the entry in the shared list, so a change made through any of the editors below is
  // seen here.
  TDatum& d = Lista_Datums.Datum(fila);
  // campo points to the member of TDatum that the column edits, which lets one loop check
  // different fields. cambia tells whether the text should count as a change.
  struct Caso {
    int columna;
    const char* texto;
    double TDatum::*campo;
    double esperado;
    bool cambia;
  };
  // The order matters, because a refused text must leave the value of the case before it. After
  // 6378388 is accepted, 637838, 7000001 and 5999999.9 all leave it in place. The limits
  // themselves are accepted: 6000000 and 7000000 in column 1, 100 and 500 in column 2. "abc" is
  // ignored, but "-121x" is read as -121.
  const Caso casos[] = {
      {1, "6000000", &TDatum::a, 6000000, true},  {1, "7000000", &TDatum::a, 7000000, true},
      {1, "6378388", &TDatum::a, 6378388, true},  {1, "637838", &TDatum::a, 6378388, false},
      {1, "7000001", &TDatum::a, 6378388, false}, {1, "5999999.9", &TDatum::a, 6378388, false},
      {2, "100", &TDatum::Inv_Aplanamiento, 100, true}, {2, "500", &TDatum::Inv_Aplanamiento, 500, true},
      {2, "297", &TDatum::Inv_Aplanamiento, 297, true}, {2, "99", &TDatum::Inv_Aplanamiento, 297, false},
      {2, "600", &TDatum::Inv_Aplanamiento, 297, false}, {2, "abc", &TDatum::Inv_Aplanamiento, 297, false},
      {3, "-87.5", &TDatum::dx, -87.5, true},     {4, "-98", &TDatum::dy, -98, true},
      {5, "-121x", &TDatum::dz, -121, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.columna) + " " + c.texto);
    // A new editor for each case, so that Modificado starts out false.
    TForm_Lista_Datums g;
    g.show();
    g.StringGridDatumsSetEditText(c.columna, fila, c.texto);
    EXPECT_EQ(d.*c.campo, c.esperado);
    EXPECT_EQ(g.Modificado(), c.cambia);
    // No closes without saving, but the edit stays in the shared list; later cases rely on that.
    // The queue is assigned, not appended to, so an answer left unused by a refused case does not
    // pile up.
    cajas_->respuestas = {plat::IDNO};
    g.close();
    cajas_->textos.clear();
  }
  // The derived numbers follow the ellipsoid.
  EXPECT_NEAR(d.b, 6378388 * (1 - 1.0 / 297), 1e-6);
  // The fraction is dropped towards zero: -7.9 gives -7, not -8.
  f.StringGridDatumsSetEditText(6, fila, "-7.9");
  EXPECT_EQ(d.Codigo, -7);
  f.StringGridDatumsSetEditText(7, fila, "ED50;Euro");
  EXPECT_EQ(d.Texto_Alias, "ED50;Euro");
  f.StringGridDatumsSetEditText(0, fila, "Mine");
  EXPECT_EQ(d.Nombre, "Mine");
  EXPECT_TRUE(f.Modificado());
  cajas_->respuestas = {plat::IDNO};
  f.close();
}

TEST_F(ListaDatums, ClosingAfterAChangeAsksYesSavesNoClosesCancelStays) {
  TForm_Lista_Datums f;
  f.show();
  f.BotAnyadirClick();
  f.StringGridDatumsSetEditText(0, base_, "Mine");
  f.StringGridDatumsSetEditText(3, base_, "12.5");
  // Cancel: the window stays, nothing saved.
  cajas_->respuestas = {plat::IDCANCEL};
  // Cancel has to stop the close itself, so the window is still visible and the user file has not
  // been created.
  f.close();
  ASSERT_EQ(cajas_->textos.size(), 1u);
  EXPECT_EQ(cajas_->textos[0], Idioma_Opciones.Texto(40));
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(std::filesystem::exists(carpeta_.File("datumsbp.dat")));
  // Yes: saved once, reread without duplicates, closed.
  cajas_->respuestas = {plat::IDYES};
  f.close();
  EXPECT_FALSE(f.isVisible());
  ASSERT_EQ(Lista_Datums.Num_Datums(), base_ + 1);
  EXPECT_EQ(Lista_Datums.Datum(base_).Nombre, "Mine");
  EXPECT_EQ(Lista_Datums.Datum(base_).dx, 12.5);
  // A separate list read from the same folder shows what is really on disk, independent of what
  // Lista_Datums holds in memory.
  TListaDatums otra;
  DString error;
  ASSERT_TRUE(otra.Lee_Ficheros(error));
  EXPECT_EQ(otra.Num_Datums(), base_ + 1);
  // A second editor: saving again keeps the count; No closes without saving.
  TForm_Lista_Datums g;
  g.show();
  g.StringGridDatumsSetEditText(4, base_, "3");
  cajas_->respuestas = {plat::IDYES};
  g.close();
  EXPECT_EQ(Lista_Datums.Num_Datums(), base_ + 1);
  EXPECT_EQ(Lista_Datums.Datum(base_).dy, 3.0);
  TForm_Lista_Datums h;
  h.show();
  // Deleting acts on the current row, so a user row has to be made current first; on a shipped row
  // the button is disabled.
  h.StringGridDatums->setCurrentCell(base_, 0);
  h.BotEliminar->click();
  EXPECT_EQ(Lista_Datums.Num_Datums(), base_);
  cajas_->respuestas = {plat::IDNO};
  h.close();
  EXPECT_FALSE(h.isVisible());
  // The delete took effect in memory at once, leaving base_ datums, but answering No kept it from
  // the file, which still yields base_ + 1.
  TListaDatums tercera;
  ASSERT_TRUE(tercera.Lee_Ficheros(error));
  EXPECT_EQ(tercera.Num_Datums(), base_ + 1);
}

}  // namespace
