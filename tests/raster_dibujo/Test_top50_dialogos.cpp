// The TOP50 windows offscreen (the folder list stored in the settings, the
// sheet list answered by the stand-in side library) and a sheet drawn as a map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Config_util.h"
#include "Dialogos_guion.h"
#include "Pintura_util.h"
#include "Plat_folders.h"
#include "Test_util.h"
#include "Top50_prueba.h"
#include "Unit_form_top50.h"

namespace {

namespace fs = std::filesystem;

class Top50Dialogos : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
  }
  void TearDown() override { config = antes_; }
  // Runs the folders window with the user's steps, then presses a button.
  void Edita(const std::function<void(TForm_TOP50_Folders&)>& usuario, bool ok) {
    TForm_TOP50_Folders f(nullptr);
    f.Elige_Carpeta = [this](const char*, DString& c) {
      if (elegidas_.empty()) return false;
      c = elegidas_.front().c_str();
      elegidas_.erase(elegidas_.begin());
      return true;
    };
    QTimer::singleShot(0, &f, [&] {
      usuario(f);
      (ok ? f.BotOk : f.BotCancel)->click();
    });
    f.Edita();
  }
  std::string Guardado() { return config->Path_TOP50_maps.Valor(); }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  std::vector<std::string> elegidas_;
};

TEST_F(Top50Dialogos, TheFolderList) {
  config->Path_TOP50_maps.Set_Valor("/mapas/a;;/mapas/b");
  int filas = 0;
  Edita([&](TForm_TOP50_Folders& f) { filas = f.StringGridDirsMapas->rowCount(); }, false);
  EXPECT_EQ(filas, 2);

  // With one folder left the remove button does nothing.
  config->Path_TOP50_maps.Set_Valor("/solo");
  Edita([](TForm_TOP50_Folders& f) {
    f.StringGridDirsMapas->setCurrentCell(0, 1);
    f.ButtonEliminarDirMapa->click();
  }, true);
  EXPECT_EQ(Guardado(), "/solo");

  // A folder typed into the empty first row is stored on OK.
  config->Path_TOP50_maps.Set_Valor("");
  Edita([](TForm_TOP50_Folders& f) { f.StringGridDirsMapas->setItem(0, 1, new QTableWidgetItem("/escrita")); }, true);
  EXPECT_EQ(Guardado(), "/escrita");

  // Two folders added, then Cancel: the second press stored the first.
  config->Path_TOP50_maps.Set_Valor("");
  elegidas_ = {"/uno", "/dos"};
  Edita([](TForm_TOP50_Folders& f) {
    f.ButtonAnyadirDirMapa->click();
    f.ButtonAnyadirDirMapa->click();
  }, false);
  EXPECT_EQ(Guardado(), "/uno");
}

TEST_F(Top50Dialogos, TheSheetList) {
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(dir_.Path());
  test::Guion_Instalado dialogos;
  TForm_TOP50_Lista sin(nullptr);
  DString nombre;
  // Not installed: the check's text in a box.
  EXPECT_FALSE(sin.Elige_Mapa(nombre));
  ASSERT_EQ(dialogos.guion->Cajas.size(), 1u);
  EXPECT_NE(dialogos.guion->Cajas[0].Texto.find("has not been installed correctly"), std::string::npos);

  fs::copy_file(TEST_TOP50_LIB, dir_.File(top50::BIBLIOTECA));
  test::Write_File(dir_.File(top50::AYUDANTE), "helper");
  struct Caso {
    const char* nombre;
    std::function<void(TForm_TOP50_Lista&)> usuario;
    bool elegido;
  };
  const Caso casos[] = {
      {"double click", [](TForm_TOP50_Lista& f) {
         f.ListBoxMapasTop->setCurrentRow(1);
         emit f.ListBoxMapasTop->itemDoubleClicked(f.ListBoxMapasTop->item(1));
       }, true},
      {"OK without a choice", [](TForm_TOP50_Lista& f) { f.BotOk->click(); }, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TForm_TOP50_Lista f(nullptr);
    QTimer::singleShot(0, &f, [&] { c.usuario(f); });
    nombre = "";
    EXPECT_EQ(f.Elige_Mapa(nombre), c.elegido);
    if (c.elegido) EXPECT_STREQ(nombre.Texto(), "Hoja 2.top50");
  }
  top50::Olvida();
  plat::Set_Program_Folder(anterior);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

using namespace pintura_test;

class Top50Pintura : public Entorno_Pintura {};

// The paint window of a program: it covers whatever it is asked.
class Forma_Libre : public TFormaPaintTOP50 {
 public:
  void* Ventana() override { return this; }
  void Pon_Cliente(int w, int h) override { r_ = TRectIG(0, 0, w, h); }
  TRectIG Cliente() override { return r_; }

 private:
  TRectIG r_;
};

// A sheet opened by its extension as a map and drawn by the map's own drawing:
// what shows is what the library drew where the calibration puts it.
TEST_F(Top50Pintura, ASheetIsDrawnWhereItsCalibrationPutsIt) {
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(dir.Path());
  fs::copy_file(TEST_TOP50_LIB, dir.File(top50::BIBLIOTECA));
  test::Write_File(dir.File(top50::AYUDANTE), "helper");
  void* lib = dlopen(dir.File(top50::BIBLIOTECA).c_str(), RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto* e = reinterpret_cast<TTop50_Prueba>(dlsym(lib, "Top50_Prueba"))();
  e->datum = "WGS 84";
  const TPuntoCoord no = En_Metros(-1500, 1000), se = En_Metros(1500, -1000);
  e->norte = no.Latitud;
  e->oeste = no.Longitud;
  e->sur = se.Latitud;
  e->este = se.Longitud;
  Forma_Libre forma;
  Pon_Forma_Paint_TOP50(&forma);
  Pon("Bitmaps", "Cache_ECW", "0");
  {
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Abre("Hoja 1.top50", error, nullptr)) << error.Texto();
    bool falta = false;
    ASSERT_TRUE(m.Carga(0, error, falta, false, nullptr)) << error.Texto();
    ASSERT_NE(m.Imagen, nullptr);
    Mapa vista(300, 200, 2.0);
    EXPECT_TRUE(m.Pinta_Mapa(vista, error, false, false, nullptr, nullptr, 2)) << error.Texto();
    // The library's blue is everywhere; its red tells the sheet column: about
    // 1 pixel a metre, so the view's middle shows sheet column 1500 (1500 / 16).
    int del_mapa = 0;
    for (int y = 0; y < 200; y += 10)
      for (int x = 0; x < 300; x += 10) del_mapa += (vista.Pixel(x, y).valor >> 16 & 0xFF) == 0x40;
    EXPECT_EQ(del_mapa, 30 * 20);
    EXPECT_NEAR(vista.Pixel(150, 100).GetR(), 1500 / 16, 4);
    EXPECT_NEAR(vista.Pixel(150, 100).GetG(), 1000 / 8, 4);
    vista.Guarda_Si_Pedido("top50.png");
    EXPECT_FALSE(e->zonas.empty());
  }
  Pon_Forma_Paint_TOP50(nullptr);
  top50::Olvida();
  dlclose(lib);
  plat::Set_Program_Folder(anterior);
}

}  // namespace
