// The 3D frame started again on a virtual X screen: command 1308 (restart
// mode 0) reloads the sky colour, the 3D objects and the 3D tracks from what
// changed meanwhile and keeps the context and the terrain model; a restart of
// a build kind makes them again with the camera kept; a frame moved into
// another window starts on the widget's new context once, with the map's
// textures made there again, and the frame manager's 0x5564 starts nothing
// more.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "../view/Visor_util.h"
#include "Avisos.h"
#include "Dialogos_guion.h"
#include "Modelo_visor_3d.h"
#include "Plat_messages.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_gl.h"
#include "Vol_gps.h"
#include "Frame_3d_prueba.h"

namespace {

bool Procesa_Hasta(const std::function<bool()>& condicion, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condicion()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

constexpr double kGrados = 3.141592653589793 / 180;

class Reinicio3D : public visor_test::Entorno {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Space_3D_Enabled.Set_Valor(false);
    // A gradient background: its sky colour is Color_Degradado_Arriba3.
    config->Tipo_Fondo_3D.Set_Valor(1);
    config->Color_Degradado_Arriba3.Set_Valor(0xC08040);  // 0x00BBGGRR
    config->IconosWaypoints_3D_2.Set_Valor(dir.Path().c_str());
    avisos_previos = Pon_Receptor_Avisos([this](int c, const char*, int) { avisos.push_back(c); });
    avisos::Reinicia_Repeticiones();
    contexto = std::make_unique<mapa_test::Mapa>(400, 300, 20.0);
    visor = std::make_unique<visor_test::Visor_Prueba>(contexto.get());
    ventana = std::make_unique<QWidget>();
    ventana->resize(420, 340);
    auto* capa = new QVBoxLayout(ventana.get());
    capa->setContentsMargins(0, 0, 0, 0);
    frame = new TFrame_3D(ventana.get());
    capa->addWidget(frame);
  }
  void TearDown() override {
    if (frame) frame->Cierra_3D();
    otra.reset();
    ventana.reset();
    visor.reset();
    contexto.reset();
    if (frame3d_test::Con_Pantalla_X()) {
      Pon_Receptor_Avisos(avisos_previos);
      visor_test::Entorno::TearDown();
    }
  }
  void Inicia() {
    ventana->show();
    ASSERT_TRUE(Procesa_Hasta([this] { return frame->PaintBox3D->isValid(); }));
    frame3d_test::Inicia_En_Area(*frame, *visor);
    ASSERT_TRUE(frame->Iniciado());
    Mira_Arriba();
  }
  // Looking up more steeply than 81 degrees only the clear colour shows,
  // which is the sky colour below 10,000 m.
  void Mira_Arriba() {
    IDC_3D_Coords& dc = frame->Contexto();
    dc.Objetivo = mapa_test::En_Metros(0, -20000);
    dc.Objetivo.Altitud = 0;
    dc.Distancia = 0;
    dc.Inclinacion = -85 * kGrados;
    dc.Rumbo = 0;
  }
  QRgb Centro() {
    const QImage i = frame->PaintBox3D->grabFramebuffer();
    return i.pixel(i.width() / 2, i.height() / 2);
  }
  static bool Es(QRgb p, int r, int g, int b) {
    return std::abs(qRed(p) - r) <= 2 && std::abs(qGreen(p) - g) <= 2 && std::abs(qBlue(p) - b) <= 2;
  }
  // A map of one green, 4 km by 3 km around the area's centre.
  bool Abre_Mapa() {
    if (frame3d_test::Escribe_Mapa(dir, "verde", 0x00C000).empty()) return false;
    return visor->Abre_Mapa(dir.File("verde.map").c_str(), 1, true, nullptr) != nullptr;
  }
  // The map's green, lit, under a camera looking straight down at the centre.
  bool Mapa_Visible() {
    IDC_3D_Coords& dc = frame->Contexto();
    dc.Objetivo = mapa_test::En_Metros(0, 0);
    dc.Objetivo.Altitud = 0;
    dc.Distancia = 2000;
    dc.Inclinacion = 89 * kGrados;
    const QRgb c = Centro();
    return qGreen(c) > 80 && qRed(c) < qGreen(c) / 3 && qBlue(c) < qGreen(c) / 3;
  }
  TVolGPS* Anyade_Track() {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < 20; ++i) {
      auto* p = new TPuntVol();
      p->Coord = mapa_test::En_Metros(-500 + 50.0 * i, 0);
      p->Coord.Altitud = 300.f;
      p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
      t->Inserta_Punto(p, -1, false);
    }
    visor->Vuelos.Anyade_Track(t, -1);
    return t;
  }

  test::Temp_Dir dir;
  std::unique_ptr<mapa_test::Mapa> contexto;
  std::unique_ptr<visor_test::Visor_Prueba> visor;
  std::unique_ptr<QWidget> ventana, otra;
  TFrame_3D* frame = nullptr;  // the window's child
  std::vector<int> avisos;
  TReceptorAvisos avisos_previos;
  test::Guion_Instalado dialogos;
};

TEST_F(Reinicio3D, Command1308ReloadsTheSkyTheObjectsAndTheTracksOnTheSameContextAndModel) {
  Inicia();
  ASSERT_TRUE(Es(Centro(), 0x40, 0x80, 0xC0)) << std::hex << Centro();
  // Changed behind the view's back: a new sky colour, a box object in the
  // objects' folder and a new track.
  config->Color_Degradado_Arriba3.Set_Valor(0x30C020);
  test::Write_File(dir.File("box.3di"), "COLOR=(255,255,0)\nCUBE=[0,0,0]:1::\n");
  TVolGPS* t = Anyade_Track();
  EXPECT_TRUE(Es(Centro(), 0x40, 0x80, 0xC0)) << std::hex << Centro();
  EXPECT_TRUE(frame->Objetos_3D().Caja.Vacio());
  EXPECT_EQ(frame->Tracks_3D().Lineas(t), nullptr);
  const TModeloVisor3D* modelo = frame->Modelo();
  const QOpenGLContext* gl = frame->PaintBox3D->context();

  plat::Post_Message(frame->Handle(), TFrame_3D::WM_COMANDA_3D, 1308, 0);
  ASSERT_TRUE(Procesa_Hasta([&] { return !frame->Objetos_3D().Caja.Vacio(); }, 3000));
  EXPECT_TRUE(Es(Centro(), 0x20, 0xC0, 0x30)) << std::hex << Centro();
  EXPECT_NE(frame->Tracks_3D().Lineas(t), nullptr);
  EXPECT_EQ(frame->Modelo(), modelo);
  EXPECT_EQ(frame->PaintBox3D->context(), gl);
  EXPECT_TRUE(frame->Contexto().Hay_Contexto());
  EXPECT_EQ(frame->Reinicios_Contexto(), 0);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Reinicio3D, ARestartOfABuildKindMakesTheContextAgainWithTheCameraKept) {
  Inicia();
  const TPuntoCoord objetivo = frame->Contexto().Objetivo;
  frame->Reinicio_Opciones_3D(2);
  EXPECT_TRUE(frame->Iniciado());
  EXPECT_EQ(frame->Reinicios_Contexto(), 1);
  EXPECT_TRUE(frame->Contexto().Hay_Contexto());
  EXPECT_EQ(frame->Contexto().Objetivo.Distancia(objetivo, 1), 0.0);
  EXPECT_DOUBLE_EQ(frame->Contexto().Inclinacion, -85 * kGrados);
  EXPECT_TRUE(Es(Centro(), 0x40, 0x80, 0xC0)) << std::hex << Centro();
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Reinicio3D, Command1308HandsItsRecordToTheOptionsDialogAndRebuildsByItsLevel) {
  Inicia();
  int llamadas = 0;
  int nivel = 0;
  TFrame_3D::Dialogo_Opciones = [&](TFrame_3D& f, TRegeneracion3D& r, TSimulador* s) {
    ++llamadas;
    EXPECT_EQ(&f, frame);
    EXPECT_EQ(s, &frame->Simulador());
    EXPECT_EQ(r.Nivel, 0);
    // The terrain model's description, for the mountains page.
    EXPECT_FALSE(r.Informacion.Es_Vacia());
    r.Nivel = nivel;
  };
  const TModeloVisor3D* modelo = frame->Modelo();
  // Nothing to rebuild: the same context and model.
  frame->Opciones_3D();
  EXPECT_EQ(llamadas, 1);
  EXPECT_EQ(frame->Reinicios_Contexto(), 0);
  EXPECT_EQ(frame->Modelo(), modelo);
  // A rebuild of the textures: the context is made again, the camera kept.
  nivel = 2;
  const TPuntoCoord objetivo = frame->Contexto().Objetivo;
  frame->Opciones_3D();
  EXPECT_EQ(llamadas, 2);
  EXPECT_EQ(frame->Reinicios_Contexto(), 1);
  EXPECT_TRUE(frame->Iniciado());
  EXPECT_EQ(frame->Contexto().Objetivo.Distancia(objetivo, 1), 0.0);
  TFrame_3D::Dialogo_Opciones = nullptr;
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Reinicio3D, MovedIntoAnotherWindowTheViewStartsOnceOnTheNewContext) {
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  ASSERT_TRUE(Procesa_Hasta([this] { return !frame->Texturas_Pendientes() && Mapa_Visible(); }, 20000))
      << std::hex << Centro();
  Mira_Arriba();
  ASSERT_TRUE(Es(Centro(), 0x40, 0x80, 0xC0));
  // Placed again in the same window (the manager's 0x5564): nothing starts.
  frame->Ventana_Cambiada();
  EXPECT_EQ(frame->Reinicios_Contexto(), 0);

  // Floated into a window of its own: Qt destroys the widget's context and
  // makes another when it shows there.
  otra = std::make_unique<QWidget>();
  otra->resize(420, 340);
  auto* capa = new QVBoxLayout(otra.get());
  capa->setContentsMargins(0, 0, 0, 0);
  capa->addWidget(frame);
  otra->show();
  ASSERT_TRUE(Procesa_Hasta([this] { return frame->Reinicios_Contexto() == 1 && frame->Iniciado(); }))
      << frame->Reinicios_Contexto();
  EXPECT_TRUE(frame->PaintBox3D->isValid());
  EXPECT_TRUE(frame->Contexto().Hay_Contexto());
  // The manager's own 0x5564 after the move starts nothing more.
  frame->Ventana_Cambiada();
  QApplication::processEvents();
  EXPECT_EQ(frame->Reinicios_Contexto(), 1);
  // The view draws on the new context, the map's textures made there again.
  EXPECT_TRUE(Es(Centro(), 0x40, 0x80, 0xC0)) << std::hex << Centro();
  EXPECT_TRUE(Procesa_Hasta([this] { return !frame->Texturas_Pendientes() && Mapa_Visible(); }, 20000))
      << std::hex << Centro();
  EXPECT_TRUE(avisos.empty());
  EXPECT_EQ(frame->Alto_Preferido(), 450);
  EXPECT_EQ(frame->Ancho_Preferido(), 450);
  EXPECT_EQ(frame->Acepta_Mensaje(), 1);
}

}  // namespace
