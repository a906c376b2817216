// The 3D frame's toolbar and side panel built from the button set (names,
// places, drop-down menus, a set of vertical bars only), a click on a
// repeatable command, the slider bar widget, and closing the view while its
// animation loop runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Dialogos_guion.h"
#include "Plat_messages.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_barra_3d.h"
#include "Vector_comandas.h"

namespace {

// Checks how a 3D frame turns a list of command ids into toolbar buttons, side panel bars and the
// commands their clicks run. The fixture points the frame's global command services at its own
// list; a test fills that list, initializes the frame and finds the widgets by object name. Clicks
// take effect through posted messages, so tests run the event loop with this helper before
// checking the frame or the ids that reached the host. The other tests drive the slider bar on its
// own and close the frame during its animation loop.
void Procesa(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Keeps the message numbers in order of arrival, so a test can compare the whole list and catch a
// repeated or unexpected message.
struct Buzon : plat::Receiver {
  std::vector<uint32_t> mensajes;
  void Receive(plat::Message& m) override { mensajes.push_back(m.number); }
};

class Botones3D : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    contexto = std::make_unique<mapa_test::Mapa>(400, 300, 20.0);
    visor = std::make_unique<visor_test::Visor_Prueba>(contexto.get());
    // The service hands out the address of the fixture's list, not a copy, so a test can refill
    // the list and initialize again without installing the service anew.
    Servicios_Comandas_3D().Botones = [this] { return &botones; };
    Servicios_Comandas_3D().Es_Repetitiva = [](int id) { return id == 1324 || id == 1336; };
    frame = std::make_unique<TFrame_3D>();
    frame->resize(600, 400);
    frame->OnComanda = [this](TFrame_3D*, int id, int, bool) { host.push_back(id); };
  }
  // The frame goes first, while the viewer it was given still exists, and the viewer before the
  // map it was built on. The services are global and their lambdas capture this fixture, so they
  // are reset before it dies.
  void TearDown() override {
    frame.reset();
    Servicios_Comandas_3D() = TServiciosComandas3D();
    visor.reset();
    contexto.reset();
    visor_test::Entorno::TearDown();
  }
  // Replaces the whole set, so a second call in one test starts afresh. The position of an id in
  // the list becomes the suffix of its widget's name.
  void Inicializa(std::initializer_list<int> ids) {
    botones.Items.Vacia();
    for (int id : ids) botones.Anyade_Comanda(id);
    frame->Inicializa(visor.get(), TRectCoord(), nullptr, false, 3000.0);
  }
  TVectorComandas botones;
  std::unique_ptr<mapa_test::Mapa> contexto;
  std::unique_ptr<visor_test::Visor_Prueba> visor;
  std::unique_ptr<TFrame_3D> frame;
  std::vector<int> host;
};

}  // namespace

TEST_F(Botones3D, TheButtonSetBuildsTheToolbarAndTheSidePanel) {
  Inicializa({1301, 10, 1314, 1316, 1315, 1317, 112});
  // Names are the id and its position in the list: 1314 is third, after 1301 and 10, hence the
  // suffix 2.
  auto* b1301 = frame->ToolBarConfig->findChild<QToolButton*>("BotConf1301_0");
  auto* b1314 = frame->ToolBarConfig->findChild<QToolButton*>("BotConf1314_2");
  ASSERT_TRUE(b1301 && b1314);
  EXPECT_EQ(b1314->menu(), frame->PopupMenuVols);
  EXPECT_FALSE(b1314->isEnabled());  // no animator
  EXPECT_TRUE(frame->ToolBarConfig->findChild<TFrame_Barra_3D*>("FrameBar3D1316_3"));
  auto* z = frame->PanelTracksBarsVerticales->findChild<TFrame_Barra_3D*>("FrameBar3D1315_4");
  auto* p = frame->PanelTracksBarsVerticales->findChild<TFrame_Barra_3D*>("FrameBar3D1317_5");
  ASSERT_TRUE(z && p);
  EXPECT_EQ(z->pos(), QPoint(0, 1));
  // The bars stack in list order without a gap: the first starts at y = 1, the second right under
  // it.
  EXPECT_EQ(p->pos(), QPoint(0, 1 + z->height()));
  EXPECT_EQ(z->width(), 30);
  // The fixture does not show the frame, so isVisible would be false; isVisibleTo tells whether
  // the bar would appear along with the frame.
  EXPECT_TRUE(frame->ToolBarConfig->isVisibleTo(frame.get()));
  EXPECT_TRUE(frame->PanelTracksBarsVerticales->isVisibleTo(frame.get()));
  // A click posts the command to the frame, which sends what it does not
  // know to the host.
  frame->ToolBarConfig->findChild<QToolButton*>("BotConf112_6")->click();
  Procesa(50);
  EXPECT_EQ(host, std::vector<int>{112});

  // With vertical bars only, the toolbar hides and the buttons of the previous set must be gone.
  Inicializa({1315, 1318});
  EXPECT_FALSE(frame->ToolBarConfig->isVisibleTo(frame.get()));
  EXPECT_TRUE(frame->PanelTracksBarsVerticales->isVisibleTo(frame.get()));
  EXPECT_EQ(frame->ToolBarConfig->findChild<QToolButton*>("BotConf1301_0"), nullptr);
}

// Each tool button shows the caption of the command its click runs: the
// caption service names every id, and the hint of each button, read with
// the id the click posts, is that id's.
TEST_F(Botones3D, EachButtonsHintIsTheCaptionOfTheCommandItRuns) {
  Servicios_Comandas_3D().Texto_Comanda = [](int id, DString& t) {
    t.Asigna_Texto("caption ");
    t.Anade_Entero(id);
  };
  const std::vector<int> ids = {1301, 1302, 1303, 1304, 1312, 1311, 1313, 1319, 1320, 1322, 1323, 1338, 1307, 1349};
  botones.Items.Vacia();
  for (int id : ids) botones.Anyade_Comanda(id);
  frame->Inicializa(visor.get(), TRectCoord(), nullptr, false, 3000.0);
  int vistos = 0;
  for (QToolButton* b : frame->ToolBarConfig->findChildren<QToolButton*>()) {
    // A QToolBar has a tool button of its own for overflow, so only the buttons named for commands
    // count.
    if (!b->objectName().startsWith("BotConf")) continue;
    const int id = TNucleo_Frame_3D::Comanda_De_Nombre(b->objectName().toUtf8().constData());
    const int i = int(std::find(ids.begin(), ids.end(), id) - ids.begin());
    ASSERT_LT(i, int(ids.size())) << b->objectName().toStdString();
    // Ties id and position together: 1303, third in the list, must be BotConf1303_2.
    EXPECT_EQ(b->objectName().toStdString(), QString("BotConf%1_%2").arg(id).arg(i).toStdString());
    EXPECT_EQ(b->toolTip().toStdString(), "caption " + std::to_string(id));
    ++vistos;
  }
  // Without this count a toolbar lacking some buttons, or all of them, would pass the loop.
  EXPECT_EQ(vistos, int(ids.size()));
}

TEST_F(Botones3D, TheShippedToolbarOffersTheSimulatorAndTheSteeringWheel) {
  DString error;
  ASSERT_TRUE(botones.Lee((std::filesystem::path(SENDERIX_SOURCE_DIR) / "data/buttons_Terra/buttons3DL.sxd").string().c_str(),
                          error))
      << error.Texto();
  frame->Inicializa(visor.get(), TRectCoord(), nullptr, false, 3000.0);
  // The position comes from the file just read, so reordering its buttons does not break the test.
  const int simulador = botones.Indice_Comanda(1307), volante = botones.Indice_Comanda(1349);
  ASSERT_GE(simulador, 0);
  ASSERT_GE(volante, 0);
  auto* b1307 = frame->ToolBarConfig->findChild<QToolButton*>(QString("BotConf1307_%1").arg(simulador));
  auto* b1349 = frame->ToolBarConfig->findChild<QToolButton*>(QString("BotConf1349_%1").arg(volante));
  ASSERT_TRUE(b1307 && b1349);
  EXPECT_TRUE(b1307->isCheckable());
  EXPECT_TRUE(b1349->isCheckable());
  // A toolbar keeps a widget's visibility in the action that wraps it, so the action is asked; a
  // button without one counts as not visible.
  auto visible = [&](QToolButton* b) {
    for (QAction* a : frame->ToolBarConfig->actions())
      if (frame->ToolBarConfig->widgetForAction(a) == b) return a->isVisible();
    return false;
  };
  EXPECT_TRUE(visible(b1307));
  EXPECT_TRUE(visible(b1349));
  // The wheel belongs to simulator mode; both run in the frame, not in the host
  // (the simulator's notice is answered by the script).
  test::Guion_Instalado dialogos;
  EXPECT_TRUE(b1307->isEnabled());
  EXPECT_FALSE(b1349->isEnabled());
  b1307->click();
  Procesa(50);
  EXPECT_TRUE(b1307->isChecked());
  // Stops here if still disabled, because click() does nothing on a disabled button.
  ASSERT_TRUE(b1349->isEnabled());
  b1349->click();
  Procesa(50);
  TEstadoComanda3D e;
  frame->Estado_Comanda(1349, e);
  EXPECT_TRUE(e.Marcado);
  EXPECT_TRUE(b1349->isChecked());
  EXPECT_TRUE(host.empty());
  b1307->click();
  Procesa(50);
  EXPECT_FALSE(b1307->isChecked());
}

TEST_F(Botones3D, AClickOnARepeatableCommandPostsNothing) {
  Inicializa({1324});
  auto* b = frame->ToolBarConfig->findChild<QToolButton*>("BotConf1324_0");
  ASSERT_TRUE(b);
  // A disabled button would ignore the click and the test would pass without trying the repeatable
  // case.
  b->setEnabled(true);
  const TPuntoCoord antes = frame->Contexto().Objetivo;
  b->click();
  Procesa(50);
  EXPECT_EQ(frame->Nucleo().Comanda_Pulsada, -1);
  EXPECT_EQ(frame->Contexto().Objetivo.Longitud, antes.Longitud);
  EXPECT_EQ(frame->Contexto().Objetivo.Latitud, antes.Latitud);
  EXPECT_TRUE(host.empty());
}

TEST_F(Botones3D, SliderBarShowsTheValueAndIgnoresTheSameValue) {
  TFrame_Barra_3D barra;
  int cambios = 0;
  barra.Al_Cambiar = [&](TFrame_Barra_3D*) { ++cambios; };
  barra.Inicializa(1316, 3.141592653589793, false);
  // One step is pi/12, or 15 degrees, so 24 steps make a full turn and pi sits at step 12.
  EXPECT_EQ(barra.TrackBar->maximum(), 24);
  EXPECT_EQ(barra.TrackBar->value(), 12);
  EXPECT_TRUE(barra.LabelValue->text().startsWith("180"));
  EXPECT_EQ(barra.size(), QSize(200, 30));
  barra.Asigna_Valor(3.141592653589793);
  barra.Asigna_Valor(-0.5);  // brought into 0..2 pi
  // The value is kept exactly, not rounded to a step: 5.783 lies between steps 22 and 23.
  EXPECT_NEAR(barra.Valor(), 2 * 3.141592653589793 - 0.5, 1e-12);
  // Values assigned by code do not call Al_Cambiar; moving the slider, as below, does.
  EXPECT_EQ(cambios, 0);
  barra.TrackBar->setValue(6);
  EXPECT_EQ(cambios, 1);
  EXPECT_NEAR(barra.Valor(), 6 * 0.2617993877991494, 1e-12);
  EXPECT_TRUE(barra.Activa_());
  // The inverted exaggeration bar: the top position is the largest factor.
  TFrame_Barra_3D z;
  z.Inicializa(1315, 2.0, true);
  // Both checks fit a factor of 11 minus the position: 2.0 gives 9, and position 0 gives 11.
  EXPECT_EQ(z.TrackBar->value(), 9);
  EXPECT_EQ(z.TrackBar->orientation(), Qt::Vertical);
  z.TrackBar->setValue(0);
  EXPECT_EQ(z.Valor(), 11.0);
}

TEST_F(Botones3D, ClosingWhileTheLoopRunsClosesAfterIt) {
  Inicializa({});
  Buzon buzon;
  const plat::Handle h = plat::Register_Receiver(&buzon);
  frame->Ventana_Principal = h;
  frame->Nucleo().Giro_Continuo_ = true;  // keeps the loop going
  frame->Bucle_Animacion();
  Procesa(30);
  ASSERT_TRUE(frame->En_Bucle());
  // While the loop runs, closing is refused with false but still stops the loop. Once it has
  // ended, the main window gets a single message, and a second call can then close the view.
  EXPECT_FALSE(frame->Cierra_3D());
  Procesa(50);
  EXPECT_FALSE(frame->En_Bucle());
  EXPECT_EQ(buzon.mensajes, std::vector<uint32_t>{TFrame_3D::WM_CIERRA_TRAS_BUCLE});
  EXPECT_TRUE(frame->Cierra_3D());
  plat::Unregister_Receiver(h);
}
