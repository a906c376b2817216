// The PocketPC download window offscreen, over the handheld of the stand-in
// remote-API library, with the program's boxes answered from a script.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "Baliza.h"
#include "Comm_pda.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Rapi_prueba.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Unit_form_descargar_pda.h"

namespace {

namespace fs = std::filesystem;

// Runs the download window against a handheld faked by a folder tree and a few registry values.
// The fake's state is a struct inside a shared library, reached through m_, so it outlives a
// single test and is reset both before and after each one. Tests tick list entries by their full
// device path and call the button handlers directly, then check the list, the disk and the
// recorded dialogs. The global config points at the fixture's own object only between SetUp and
// TearDown.
class DescargaPDA : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
    // rapi_ is already constructed when SetUp runs, so this name only counts for a library load
    // that happens later.
    CRencherRAPI::Nombre_Biblioteca = TEST_RAPI_LIB;
    // Opening one library path twice gives the same loaded object, so values set through m_ are
    // those that other users of this path see.
    lib_ = dlopen(TEST_RAPI_LIB, RTLD_NOW);
    ASSERT_NE(lib_, nullptr);
    m_ = reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))();
    *m_ = rapiprueba::TMano();
    m_->raiz = dir_.File("mano");
    fs::create_directories(m_->raiz + "/Program Files/VP");
    fs::create_directories(m_->raiz + "/Tracks/sub");
    m_->registro["General\\Path_EXE"] = "\\Program Files\\VP\\VP.exe";
    m_->registro["Directorios\\Vuelos"] = "\\Tracks";
    // \Maps is never created under raiz, so the listing also has to cope with a configured folder
    // that does not exist.
    m_->registro["Directorios\\Maps2"] = "\\Maps";
    // Each file holds its own name, so a copy's content shows which file it came from. c.txt is
    // the one the list must leave out.
    for (const char* f : {"a.TRK", "b.igc", "c.txt", "d.Wpt"}) test::Write_File(m_->raiz + "/Tracks/" + f, f);
  }
  void TearDown() override {
    // Must come before the reset below, which would wipe the count.
    EXPECT_EQ(m_->abiertos, 0);
    *m_ = rapiprueba::TMano();
    dlclose(lib_);
    CRencherRAPI::Nombre_Biblioteca = "rapi.so";
    // cfg_ dies with the fixture, so the global must stop pointing at it first.
    config = antes_;
  }
  std::vector<std::string> Lista(const TForm_Descargar_PDA& f) {
    std::vector<std::string> r;
    for (int i = 0; i < f.CheckListBoxFitxs->count(); ++i) r.push_back(f.CheckListBoxFitxs->item(i)->text().toStdString());
    // Sorted so that the checks do not depend on the order in which the folder is read.
    std::sort(r.begin(), r.end());
    return r;
  }
  // A name that matches no entry ticks nothing and reports nothing.
  void Marca(TForm_Descargar_PDA& f, const std::string& nombre) {
    for (int i = 0; i < f.CheckListBoxFitxs->count(); ++i)
      if (f.CheckListBoxFitxs->item(i)->text().toStdString() == nombre)
        f.CheckListBoxFitxs->item(i)->setCheckState(Qt::Checked);
  }
  int Marcados(const TForm_Descargar_PDA& f) {
    int n = 0;
    for (int i = 0; i < f.CheckListBoxFitxs->count(); ++i) n += f.CheckListBoxFitxs->item(i)->checkState() == Qt::Checked;
    return n;
  }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  void* lib_ = nullptr;
  rapiprueba::TMano* m_ = nullptr;
  CRencherRAPI rapi_;
  TCommPDA pda_{rapi_};
  test::Guion_Instalado dialogos_;
};

TEST_F(DescargaPDA, ListsTracksWaypointsAndRoutesAndEnablesTheButtons) {
  TForm_Descargar_PDA f(nullptr, pda_);
  f.Actualiza_Lista();
  EXPECT_EQ(Lista(f), (std::vector<std::string>{"\\Tracks\\a.TRK", "\\Tracks\\b.igc", "\\Tracks\\d.Wpt"}));
  f.show();
  QApplication::processEvents();
  for (QPushButton* b : {f.ButtonOpen, f.ButtonMoveToPC, f.ButtonDelete}) EXPECT_FALSE(b->isEnabled());
  Marca(f, "\\Tracks\\b.igc");
  EXPECT_TRUE(f.ButtonOpen->isEnabled());
  // Select all: at most half checked checks all, more than half unchecks all.
  f.ButtonSelectUnselectAllClick();
  // One of three was ticked, which is under half, so all three become ticked.
  EXPECT_EQ(Marcados(f), 3);
  // Leaves two of three ticked, more than half, so the next call clears them all.
  f.CheckListBoxFitxs->item(0)->setCheckState(Qt::Unchecked);
  f.ButtonSelectUnselectAllClick();
  EXPECT_EQ(Marcados(f), 0);
  EXPECT_TRUE(f.ButtonOpen->isEnabled());  // left as it was until the next click on a box
  const QImage imagen = f.grab().toImage();
  EXPECT_EQ(imagen.size(), QSize(455, 304));
  f.hide();
}

TEST_F(DescargaPDA, OpenMoveAndDelete) {
  TForm_Descargar_PDA f(nullptr, pda_);
  std::vector<std::string> abiertos;
  // Owns the elements whose raw pointers the callback hands to the window, so it must outlive the
  // modal run.
  std::vector<std::unique_ptr<TBaliza>> elementos;
  const std::string destino = dir_.File("pc");
  fs::create_directories(destino);
  // The window runs modally; the user's clicks come from the event loop.
  QTimer::singleShot(0, &f, [&] {
    // Open: fetched into temporary files that are gone afterwards; the element must ask for a name.
    Marca(f, "\\Tracks\\a.TRK");
    f.ButtonOpenClick();
    // Name and content were recorded while the temporary file still existed.
    ASSERT_EQ(abiertos, (std::vector<std::string>{"a.TRK=a.TRK"}));
    EXPECT_TRUE(elementos[0]->Es_Nuevo());
    EXPECT_FALSE(fs::exists(fs::path(TGestorArchivosTemporales::Directorio_Temporal().Texto()) / "a.TRK"));
    EXPECT_TRUE(fs::exists(m_->raiz + "/Tracks/a.TRK"));

    // Move to the PC: copied, opened, deleted on the handheld, the list read again.
    f.Elige_Carpeta_PC = [&](DString& c) {
      c = destino.c_str();
      return true;
    };
    // a.TRK is still ticked from the opening step, so the move takes both files and only b.igc
    // remains.
    Marca(f, "\\Tracks\\d.Wpt");
    f.ButtonMoveToPCClick();
    EXPECT_EQ(test::Read_File(destino + "/a.TRK"), "a.TRK");
    EXPECT_EQ(test::Read_File(destino + "/d.Wpt"), "d.Wpt");
    EXPECT_FALSE(fs::exists(m_->raiz + "/Tracks/d.Wpt"));
    EXPECT_EQ(Lista(f), (std::vector<std::string>{"\\Tracks\\b.igc"}));

    // Delete asks first.
    Marca(f, "\\Tracks\\b.igc");
    // The answer is queued first because the box is answered during the click call.
    dialogos_.guion->Respuestas_Caja.push_back(plat::IDNO);
    f.ButtonDeleteClick();
    EXPECT_TRUE(fs::exists(m_->raiz + "/Tracks/b.igc"));
    dialogos_.guion->Respuestas_Caja.push_back(plat::IDYES);
    // b.igc stays ticked after the refusal, so it needs no new tick.
    f.ButtonDeleteClick();
    EXPECT_FALSE(fs::exists(m_->raiz + "/Tracks/b.igc"));
    EXPECT_TRUE(Lista(f).empty());
    // Ends the modal run, letting Ejecuta return.
    f.accept();
  });
  f.Ejecuta([&](const char* fichero) -> TElementoGPS* {
    abiertos.push_back(fs::path(fichero).filename().string() + "=" + test::Read_File(fichero));
    elementos.push_back(std::make_unique<TBaliza>(nullptr));
    return elementos.back().get();
  });
  // a.TRK is opened twice, once by Open and once by the move, and d.Wpt once.
  EXPECT_EQ(abiertos.size(), 3u);
}

TEST_F(DescargaPDA, WithoutAHandheldTheListStaysEmptyAfterTheMessage) {
  // Makes the connection fail, and must be set before the list is requested.
  m_->resultado_inicio = -1;
  TForm_Descargar_PDA f(nullptr, pda_);
  f.Actualiza_Lista();
  EXPECT_EQ(f.CheckListBoxFitxs->count(), 0);
  ASSERT_EQ(dialogos_.guion->Cajas.size(), 1u);
  EXPECT_EQ(dialogos_.guion->Cajas[0].Texto, "PocketPC device not found.");
}

}  // namespace
