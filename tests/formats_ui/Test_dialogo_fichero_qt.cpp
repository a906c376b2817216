// The track open dialog of the program as the user sees it: Qt's own dialog,
// offscreen, with the dialog type's filter entries; a file in capitals is
// listed under its entry and the entry's format id comes back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "Dialogo_fichero.h"
#include "Entorno_datos.h"
#include "Plat_qt.h"
#include "Test_util.h"

namespace {

// The test main answers file dialogs with Cancel; here Qt's dialog shows.
class Dialogo_Qt : public plat::Dialog_Handler {
 public:
  explicit Dialogo_Qt(std::shared_ptr<plat::Dialog_Handler> otro) : otro_(std::move(otro)) {}
  int Message_Box(const std::string& t, const std::string& c, unsigned f) override { return otro_->Message_Box(t, c, f); }
  bool File_Dialog(const plat::File_Dialog_Request& p, plat::File_Dialog_Result& r) override {
    return plat::Qt_File_Dialog(nullptr, p, r);
  }
  void Busy_Cursor(bool on) override { otro_->Busy_Cursor(on); }
  void Wait_Show(const std::string& t, bool c) override { otro_->Wait_Show(t, c); }
  void Wait_Update(int p, const std::string& t) override { otro_->Wait_Update(p, t); }
  void Wait_Hide() override { otro_->Wait_Hide(); }
  bool Wait_Cancelled() override { return otro_->Wait_Cancelled(); }

 private:
  std::shared_ptr<plat::Dialog_Handler> otro_;
};

TEST(DialogoFicheroQt, TrackOpenDialogListsAndReturnsTheIgcEntry) {
  test::Carga_Idioma();
  test::Temp_Dir carpeta;
  for (const char* f : {"DAY1.IGC", "day2.igc", "day3.gpx"}) test::Write_File(carpeta.File(f), "x");
  Vacia_Directorios_Dialogo();
  const auto anterior = plat::Current_Dialog_Handler();
  plat::Set_Dialog_Handler(std::make_shared<Dialogo_Qt>(anterior));

  QStringList filtros, listados;
  int combo = -1;
  // At every tick once the dialog shows: wait for its folder, then confirm,
  // again while the dialog refuses a file its model has not looked at yet;
  // after 10 s it is rejected, so the test fails, never hangs.
  auto* t = new QTimer;
  QElapsedTimer reloj;
  reloj.start();
  QObject::connect(t, &QTimer::timeout, [&] {
    QFileDialog* d = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) d = f;
    if (!d) return;
    if (reloj.elapsed() > 10000) {
      static_cast<QDialog*>(d)->reject();
      return;
    }
    filtros = d->nameFilters();
    if (auto* c = d->findChild<QComboBox*>("fileTypeCombo")) combo = c->currentIndex();
    auto* vista = d->findChild<QAbstractItemView*>("listView");
    if (!vista) return;
    listados.clear();
    for (int i = 0; i < vista->model()->rowCount(vista->rootIndex()); ++i)
      listados << vista->model()->index(i, 0, vista->rootIndex()).data().toString();
    listados.sort();
    if (listados.size() < 2) return;
    // Chosen as a user types it: selectFile() leaves the name box alone while
    // it has the focus, which it has when the dialog opens without stored state.
    auto* nombre_edit = d->findChild<QLineEdit*>("fileNameEdit");
    if (!nombre_edit) return;
    nombre_edit->setText("DAY1.IGC");
    static_cast<QDialog*>(d)->accept();
  });
  t->start(20);

  TStringNomFitx nombre;
  int id = 1;  // the IGC entry pre-selected, behind the all-formats one
  const bool ok = Dialogo_Fichero(0, nombre, DIALOGO_ABRIR, "&Open track", nullptr, carpeta.Path().c_str(), &id);
  delete t;
  plat::Set_Dialog_Handler(anterior);
  ASSERT_TRUE(ok);
  ASSERT_EQ(filtros.size(), 13);
  EXPECT_TRUE(filtros[0].startsWith("tracks (*.trk,*.igc,*.igz,*.gpx")) << filtros[0].toStdString();
  EXPECT_EQ(filtros[2], "Tracks (*.IGC) (*.IGC)");
  EXPECT_EQ(filtros[12], "Google Earth Track Files (*.kmz) (*.KMZ *.KML)");
  EXPECT_EQ(listados, (QStringList{"DAY1.IGC", "day2.igc"}));
  EXPECT_EQ(combo, 2);
  EXPECT_EQ(id, 1);
  EXPECT_STREQ(nombre.Texto(), carpeta.File("DAY1.IGC").c_str());
}

}  // namespace
