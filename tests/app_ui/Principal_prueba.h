#pragma once
// The fixture of the tests of the main window's commands: the program's
// folders prepared once, the recording boxes installed, and a shown main
// window of 800 × 600 whose start-up boxes are forgotten.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <memory>

#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"

namespace prueba {

class Principal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Prepara_Programa(); }

  void SetUp() override {
    cajas = Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(800, 600);
    w->show();
    Bombea();
    cajas->Vistas.clear();
  }
  void TearDown() override {
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  // Lets queued events and posted messages run.
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }

  std::shared_ptr<Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

// The item of a command in the menu bar's menus (submenus searched too), and
// the caption of the bar's menu that holds it; null when no menu has it.
inline TMenuItemVetra* Item_Menu_Principal(TAForm_DorodEDE& w, int id, QString* menu_barra = nullptr) {
  std::function<TMenuItemVetra*(QMenu*)> busca = [&](QMenu* menu) -> TMenuItemVetra* {
    for (QAction* a : menu->actions()) {
      if (auto* i = dynamic_cast<TMenuItemVetra*>(a); i && i->Comanda == id && !a->menu()) return i;
      if (a->menu())
        if (TMenuItemVetra* i = busca(a->menu())) return i;
    }
    return nullptr;
  };
  for (QAction* a : w.menuBar()->actions())
    if (a->menu())
      if (TMenuItemVetra* i = busca(a->menu())) {
        if (menu_barra) *menu_barra = a->text();
        return i;
      }
  return nullptr;
}

// The program speaks language `idioma` while the object lives, then the one
// it spoke before.
class En_Idioma {
 public:
  explicit En_Idioma(int idioma) : antes_(Idioma_Def_GPS.Idioma()) {
    DString error;
    EXPECT_TRUE(Idioma_Def_GPS.Pon_Idioma(idioma, error)) << error.Texto();
  }
  ~En_Idioma() {
    DString error;
    Idioma_Def_GPS.Pon_Idioma(antes_, error);
  }
  En_Idioma(const En_Idioma&) = delete;
  En_Idioma& operator=(const En_Idioma&) = delete;

 private:
  int antes_;
};

}  // namespace prueba
