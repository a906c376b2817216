// The main window's 3D frame as its frame manager sees it: it asks 450 by
// 450 pixels, floats as a plain sizeable window, and placing it again in the
// same window starts nothing. The OpenGL widget needs a screen: on Qt's
// offscreen platform the test is skipped (it runs under xvfb as
// program_3d_view_answers_the_frame_manager).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <string>

#include <dlfcn.h>

#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_cjto_frames.h"

namespace {

class Gestor3D : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prueba::Prepara_Programa();
    // Mesa's GLX library and driver stay loaded after the last context, so
    // the leak checker can still name them for the suppressions.
    for (const char* biblioteca : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(biblioteca, RTLD_NOW | RTLD_NODELETE);
  }
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X screen (xvfb)";
    cajas = prueba::Cajas::Instala();
    w = std::make_unique<TAForm_DorodEDE>();
    w->resize(900, 700);
    w->show();
    Bombea();
  }
  void TearDown() override {
    if (!cajas) return;
    w.reset();
    plat::Clear_Messages();
    cajas->Quita();
  }
  static void Bombea() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
  }
  std::shared_ptr<prueba::Cajas> cajas;
  std::unique_ptr<TAForm_DorodEDE> w;
};

TEST_F(Gestor3D, TheFrameAnswersTheManagerAndFloatsAsAPlainWindow) {
  // A flight gives the map view its projection and zone.
  w->Abre_Ficheros_Inicio({std::string(SENDERIX_FIXTURES) + "/igc_flight.igc"});
  Bombea();
  // The map's playback stops when the 3D view opens.
  w->TimerPlay->start();
  w->Conmuta_Vista_3D();
  EXPECT_FALSE(w->TimerPlay->isActive());
  Bombea();
  TFrame_3D* frame = w->Frame_3D();
  ASSERT_NE(frame, nullptr);
  auto* lateral = dynamic_cast<TFrameLateral*>(frame);
  ASSERT_NE(lateral, nullptr);
  EXPECT_EQ(lateral->Ancho_Preferido(), 450);
  EXPECT_EQ(lateral->Alto_Preferido(), 450);
  EXPECT_TRUE(lateral->Flota_Como_Ventana());
  const auto& flotantes = w->Gestor_Frames()->Flotantes();
  ASSERT_EQ(flotantes.size(), 1u);
  EXPECT_EQ(flotantes[0]->Frame(), frame);
  EXPECT_TRUE(flotantes[0]->Ventana);
  lateral->Reorganiza();
  EXPECT_EQ(frame->Reinicios_Contexto(), 0);
  // While the 3D view is open a view change raises the map's paint time to
  // 5000, never lowers it.
  w->Visor()->Tiempo_Pintado = 0.3;
  w->Vista_Cambia();
  EXPECT_DOUBLE_EQ(w->Visor()->Tiempo_Pintado, 5000.0);
  w->Visor()->Tiempo_Pintado = 7000.0;
  w->Vista_Cambia();
  EXPECT_DOUBLE_EQ(w->Visor()->Tiempo_Pintado, 7000.0);
  // The graph corner without a graphs frame: no cursor.
  EXPECT_DOUBLE_EQ(frame->OnValorGrafica(frame), -1.0);
  w->Conmuta_Vista_3D();
  Bombea();
  EXPECT_EQ(w->Frame_3D(), nullptr);
}

}  // namespace
