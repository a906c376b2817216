// The main window as it shows after its activation: a grab of the window
// holds the menu bar and the command bars, built from the shipped sets, with
// the states of a program that has loaded nothing. Run on a virtual X screen
// too (program_shows_menus_and_toolbars); the grab is kept in the folder
// SENDERIX_CAPTURAS names, when it names one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <set>
#include <string>

#include "Cjtos_comandas.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"

namespace {

// Colours of a part of the picture.
int Colores(const QImage& i, const QRect& r) {
  std::set<QRgb> c;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) c.insert(i.pixel(x, y));
  return int(c.size());
}

TEST(PantallaMenus, TheActivatedWindowShowsItsMenusAndBars) {
  prueba::Prepara_Programa();
  auto cajas = prueba::Cajas::Instala();
  {
    TAForm_DorodEDE w;
    w.resize(1024, 700);
    TAForm_DorodEDE::Reinicia_Activacion();
    w.ActivateSplash();
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
    ASSERT_TRUE(w.isVisible());
    TMenusPrincipal* m = w.Menus();
    ASSERT_NE(m, nullptr);

    // The menu bar: one entry per item of the main set, each with its menu.
    const TVectorComandas& principal = *Cjto_Comandas(Cjto_Principal);
    QMenuBar* barra = w.menuBar();
    ASSERT_EQ(barra->actions().size(), principal.Num_Elems());
    for (QAction* a : barra->actions()) {
      EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
      EXPECT_NE(a->menu(), nullptr);
    }
    // The configurable bar: its buttons by name, and their states with
    // nothing loaded: opening enabled, zooming greyed.
    const TVectorComandas& botones = *Cjto_Comandas(Cjto_Botones);
    struct Caso {
      int id;
      bool activo;
    } casos[] = {{502, true}, {101, false}, {102, false}, {701, true}};
    for (const Caso& c : casos) {
      const int i = botones.Indice_Comanda(c.id);
      ASSERT_GE(i, 0) << c.id;
      auto* b = m->ToolBarConfigurable->findChild<QToolButton*>(Nombre_Boton(c.id, i));
      ASSERT_NE(b, nullptr) << c.id;
      EXPECT_EQ(b->isEnabled(), c.activo) << c.id;
      EXPECT_TRUE(b->isVisible()) << c.id;
    }

    const QImage imagen = w.grab().toImage();
    if (const char* carpeta = std::getenv("SENDERIX_CAPTURAS"); carpeta && *carpeta) {
      const std::string f = std::string(carpeta) + "/main_window_menus.png";
      EXPECT_TRUE(imagen.save(QString::fromStdString(f)));
      std::printf("screenshot: %s\n", f.c_str());
    }
    // Captions in the menu bar, icons on the bars.
    const QRect menu = barra->geometry();
    EXPECT_GE(Colores(imagen, menu), 3);
    const QRect conf(m->ToolBarConfigurable->mapTo(&w, QPoint(0, 0)), m->ToolBarConfigurable->size());
    EXPECT_GE(Colores(imagen, conf), 12);
    const QRect izq(m->PanelBotonesPlotter->mapTo(&w, QPoint(0, 0)), m->PanelBotonesPlotter->size());
    EXPECT_GE(Colores(imagen, izq), 8);
  }
  plat::Clear_Messages();
  cajas->Quita();
}

}  // namespace
