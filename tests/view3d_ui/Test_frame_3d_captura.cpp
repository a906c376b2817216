// The 3D frame's full screen, image and video on a virtual X screen: a
// recording of 160 x 120 at 15 frames a second through the host's resize
// callback that fits the panel, read back as an AVI file; a size the panel
// cannot reach ends the recording with "Error in image size"; the image
// command saves the view; full screen needs the host's callback and leaving
// it shows the simulator panel; the timing box's text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QToolBar>

#include <filesystem>
#include <memory>
#include <string>

#include "../view/Visor_util.h"
#include "Dialogos_guion.h"
#include "Grabador_avi.h"
#include "Plat_shell.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_barra_estado_3d.h"
#include "Unit_frame_gl.h"
#include "Frame_3d_prueba.h"

namespace captura_test {

uint32_t Lee_U32(const std::string& d, size_t p) {
  return uint32_t(uint8_t(d[p])) | uint32_t(uint8_t(d[p + 1])) << 8 | uint32_t(uint8_t(d[p + 2])) << 16 |
         uint32_t(uint8_t(d[p + 3])) << 24;
}

class Captura3D : public frame3d_test::Con_Frame_3D {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Use_3D_Fog.Set_Valor(false);
    config->Mostrar_Aviso_FullScreen.Set_Valor(false);
    Crea_Frame();
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    frame3d_test::Inicia_En_Area(*frame, *visor);
    ASSERT_TRUE(frame->Iniciado());
    // The window is exposed first: before that a repaint has nothing to draw on.
    frame3d_test::Espera(300);
    TFrame_3D::Pregunta_Radios = [this](QWidget*, const char*, const char* grupo, const std::vector<DString>& o,
                                        int) {
      preguntas.push_back(grupo);
      opciones = o;
      return respuesta;
    };
    TGrabadorAVI::Elige_Compresor = [](void*) { return int(TGrabadorAVI::Sin_Compresion); };
    abierto_previo = plat::Set_Shell_Open_Handler([this](const std::string& f) {
      abiertos.push_back(f);
      return true;
    });
  }
  void TearDown() override {
    if (!frame3d_test::Con_Pantalla_X()) return;
    if (frame && frame->Grabando_AVI()) TFrame_3D::Grabador_AVI().Cierra();
    Cierra_Frame();
    TGrabadorAVI::Elige_Compresor = nullptr;
    plat::Set_Shell_Open_Handler(abierto_previo);
    visor_test::Entorno::TearDown();
  }

  test::Temp_Dir dir;
  test::Guion_Instalado dialogos;
  std::vector<std::string> preguntas, abiertos;
  std::vector<DString> opciones;
  int respuesta = 0;
  plat::Shell_Open_Handler abierto_previo;
};

TEST_F(Captura3D, AVideoIsRecordedAtTheFittedPanelSize) {
  // The host grows or shrinks the frame by what is asked.
  int llamadas = 0;
  frame->OnRedimensiona = [&](TFrame_3D* f, int dx, int dy, bool relativo) {
    ASSERT_TRUE(relativo);
    ++llamadas;
    f->resize(f->width() + dx, f->height() + dy);
  };
  respuesta = 2;
  dialogos.guion->Confirma(dir.File("vuelo"), 0);
  frame->Ejecuta_Comanda(1323, false);
  ASSERT_TRUE(frame->Grabando_AVI()) << (dialogos.guion->Cajas.empty() ? "" : dialogos.guion->Cajas.back().Texto);
  ASSERT_EQ(opciones.size(), 5u);
  EXPECT_STREQ(opciones[3].Texto(), "160x120 4:3  15 f/s");
  EXPECT_STREQ(opciones[0].Texto(), "720x576 4:3  25 f/s");
  EXPECT_GE(llamadas, 1);
  EXPECT_EQ(frame->PanelIzquierda->width(), 320);
  EXPECT_EQ(frame->PanelIzquierda->height(), 240);
  EXPECT_EQ(TFrame_3D::Grabador_AVI().Fps(), 25);
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    frame->Repintate();
  }
  const int n = TFrame_3D::Grabador_AVI().Num_Frames();
  EXPECT_GE(n, 2);
  EXPECT_EQ(std::string(frame->Estado_Grabacion().Texto()), "Recording AVI, frames: " + std::to_string(n));
  // Stopping asks whether to open the video: yes opens it with the desktop.
  dialogos.guion->Respuestas_Caja.push_back(plat::IDYES);
  frame->Ejecuta_Comanda(1323, false);
  EXPECT_FALSE(frame->Grabando_AVI());
  ASSERT_EQ(abiertos.size(), 1u);
  EXPECT_EQ(abiertos[0], dir.File("vuelo.AVI"));
  const std::string d = test::Read_File(dir.File("vuelo.AVI"));
  ASSERT_GT(d.size(), 224u);
  EXPECT_EQ(d.substr(0, 4), "RIFF");
  EXPECT_EQ(Lee_U32(d, 32), 40000u);   // microseconds per frame
  EXPECT_EQ(Lee_U32(d, 48), uint32_t(n));  // frames
  EXPECT_EQ(Lee_U32(d, 64), 320u);
  EXPECT_EQ(Lee_U32(d, 68), 240u);
  EXPECT_EQ(Lee_U32(d, 108 + 24), 25u);  // the stream's rate
}

TEST_F(Captura3D, ASizeThePanelCannotReachEndsTheRecordingWithTheSizeError) {
  // No host: the panel stays as it is. 160 x 120 records at 15 frames a second.
  respuesta = 3;
  dialogos.guion->Confirma(dir.File("b.avi"), 0);
  frame->Ejecuta_Comanda(1323, false);
  ASSERT_TRUE(frame->Grabando_AVI());
  EXPECT_EQ(TFrame_3D::Grabador_AVI().Fps(), 15);
  frame->Repintate();
  // The paint comes through the window system's update request, later on a
  // busy machine; the box follows the paint on the next turn of the loop.
  QElapsedTimer t;
  t.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 10);
  while ((frame->Grabando_AVI() || dialogos.guion->Cajas.empty()) && t.elapsed() < 20000);
  EXPECT_FALSE(frame->Grabando_AVI());
  ASSERT_FALSE(dialogos.guion->Cajas.empty());
  EXPECT_EQ(dialogos.guion->Cajas.back().Texto, "Error in image size");
  EXPECT_TRUE(std::filesystem::exists(dir.File("b.avi")));
  // A cancelled file dialog records nothing.
  frame->Ejecuta_Comanda(1323, false);
  EXPECT_FALSE(frame->Grabando_AVI());
}

TEST_F(Captura3D, TheImageCommandSavesTheView) {
  dialogos.guion->Confirma(dir.File("vista.png"), 0);
  frame->Ejecuta_Comanda(1322, false);
  ASSERT_TRUE(std::filesystem::exists(dir.File("vista.png")));
  QImage i(QString::fromStdString(dir.File("vista.png")));
  EXPECT_EQ(i.width(), frame->PaintBox3D->width());
  EXPECT_EQ(i.height(), frame->PaintBox3D->height());
}

TEST_F(Captura3D, FullScreenNeedsTheHostAndLeavingItShowsTheSimulatorPanel) {
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_FALSE(frame->En_Pantalla_Completa());
  std::vector<std::tuple<int, int, bool>> pedidos;
  frame->OnRedimensiona = [&](TFrame_3D*, int a, int b, bool r) { pedidos.emplace_back(a, b, r); };
  config->Resolution_Full_Screen2.Set_Valor(1);
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_TRUE(frame->En_Pantalla_Completa());
  EXPECT_TRUE(frame->Contexto().Pantalla_Completa);
  EXPECT_FALSE(frame->ToolBarConfig->isVisible());
  EXPECT_FALSE(frame->StatusBar3D->isVisible());
  EXPECT_TRUE(frame->Iniciado());
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_FALSE(frame->En_Pantalla_Completa());
  EXPECT_TRUE(frame->PanelSimulador->isVisible());
  EXPECT_TRUE(frame->StatusBar3D->isVisible());
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0], std::make_tuple(800, 600, false));
  EXPECT_EQ(pedidos[1], std::make_tuple(0, 0, true));
  // The question, when asked, must be answered Yes.
  config->Mostrar_Aviso_FullScreen.Set_Valor(true);
  dialogos.guion->Respuestas_Caja.push_back(plat::IDNO);
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_FALSE(frame->En_Pantalla_Completa());
  struct Caso {
    int resolucion, ancho, alto;
  };
  for (const Caso& c : {Caso{0, 640, 480}, Caso{1, 800, 600}, Caso{2, 1024, 768}, Caso{7, 640, 480}}) {
    int a = 0, b = 0;
    TFrame_3D::Tamanyo_Pantalla_Completa(c.resolucion, a, b);
    EXPECT_EQ(a, c.ancho);
    EXPECT_EQ(b, c.alto);
  }
  EXPECT_EQ(std::string(TFrame_3D::Texto_Medicion(0).Texto()), "Time per frame: 0.0ms\r\nFrames/s = 50000.0");
  EXPECT_EQ(std::string(TFrame_3D::Texto_Medicion(1000).Texto()), "Time per frame: 20.0ms\r\nFrames/s = 50.0");
  ASSERT_TRUE(Carga_Idioma(1));
  EXPECT_EQ(std::string(TFrame_3D::Texto_Medicion(1000).Texto()), "Tiempo por frame: 20.0ms\r\nFrames/s = 50.0");
  ASSERT_TRUE(Carga_Idioma(0));
}

}  // namespace captura_test
