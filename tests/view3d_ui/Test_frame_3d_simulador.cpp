// The 3D frame's simulator mode on a virtual X screen, driven through the
// frame's commands and real mouse events: where simulator mode starts the
// simulator, the steering wheel and the altitude drag, the laser over the
// sky and over the ground, the control bar after full screen; and the
// horizon of space mode high above the ground.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "../view/Visor_util.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dialogos_guion.h"
#include "Plat_audio.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_control_simulador.h"
#include "Unit_frame_gl.h"
#include "Frame_3d_prueba.h"

namespace {

constexpr double kPi_Sim_Ui = 3.141592653589793;

// A viewer over UTM 31 with one green map of 4 km by 3 km; the frame on it.
class Simulador3D : public frame3d_test::Con_Frame_3D {
 protected:
  void SetUp() override {
    if (!frame3d_test::Con_Pantalla_X()) GTEST_SKIP() << "no X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->Use_3D_Fog.Set_Valor(false);
    config->Minimum_Altitide_MovingMap.Set_Valor(5.0);
    config->Tipo_Fondo_3D.Set_Valor(1);
    config->ModoSimulador3D.Set_Valor(1);
    config->Space_3D_Enabled.Set_Valor(false);
    plat::Set_Audio(&audio);
    Crea_Frame();
  }
  void TearDown() override {
    Cierra_Frame();
    if (frame3d_test::Con_Pantalla_X()) {
      plat::Set_Audio(nullptr);
      config->Space_3D_Enabled.Set_Valor(false);
      visor_test::Entorno::TearDown();
    }
  }
  bool Abre_Mapa() {
    if (frame3d_test::Escribe_Mapa(dir, "verde", 0x00C000).empty()) return false;
    return visor->Abre_Mapa(dir.File("verde.map").c_str(), 1, true, nullptr) != nullptr;
  }
  void Inicia() {
    ASSERT_TRUE(frame3d_test::Muestra_Y_Espera(*frame));
    frame3d_test::Inicia_En_Area(*frame, *visor);
    ASSERT_TRUE(frame->Iniciado());
  }
  // Waits for the layer textures; the model is flat at 0 m.
  void Espera_Texturas() {
    QElapsedTimer t;
    t.start();
    while (frame->Texturas_Pendientes() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // A mouse event on the OpenGL widget.
  void Raton(QEvent::Type tipo, QPoint p, Qt::MouseButton boton, Qt::MouseButtons botones,
             Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    QWidget* caja = frame->PaintBox3D;
    QMouseEvent e(tipo, p, caja->mapToGlobal(p), boton, botones, teclas);
    QApplication::sendEvent(caja, &e);
  }
  int Balizas() { return visor->Balizas_Activas().Num_Balizas(); }
  size_t Sonidos_Laser() {
    size_t n = 0;
    for (const auto& e : audio.Events()) n += e.What.find("LASER.WAV") != std::string::npos;
    return n;
  }
  QImage Imagen() { return frame->PaintBox3D->grabFramebuffer(); }

  plat::Silent_Audio audio;
  test::Guion_Instalado dialogos;
};

TEST_F(Simulador3D, SwitchingOnStartsAt500MetresFlyingOrOnTheGroundAt50KmH) {
  Inicia();
  // The viewer's relief: flat at 0 m (without one the viewer answers -1 m).
  frame->Camara().Altura_Relieve = [](const TPuntoCoord&, double) { return 0.0; };
  struct Caso {
    int modo;
    float altitud;
  };
  for (const Caso& c : {Caso{1, 500.f}, Caso{0, 0.f}}) {
    SCOPED_TRACE(c.modo);
    config->ModoSimulador3D.Set_Valor(c.modo);
    IDC_3D_Coords& dc = frame->Contexto();
    // The target 20 m over the flat ground at 0 m.
    dc.Objetivo = mapa_test::En_Metros(0, 0);
    dc.Objetivo.Altitud = 20.f;
    dc.Rumbo = 0.3;
    const size_t cajas = dialogos.guion->Cajas.size();
    frame->Ejecuta_Comanda(1307, false);
    ASSERT_TRUE(frame->Nucleo().Modo_Simulador);
    TSimulador& s = frame->Simulador();
    EXPECT_FLOAT_EQ(s.Posicion.Altitud, c.altitud);
    EXPECT_DOUBLE_EQ(s.Velocidad, 13.88888888888889);
    EXPECT_DOUBLE_EQ(s.Rumbo, -0.3 - kPi_Sim_Ui / 2);
    // The camera follows it from its place, turning with it.
    EXPECT_EQ(frame->Camara().Seguido, &s);
    EXPECT_FALSE(dc.Distancia_Fija);
    EXPECT_TRUE(dc.Sigue_Rumbo);
    EXPECT_TRUE(frame->PanelSimulador->isVisible());
    EXPECT_TRUE(frame->TimerPlay->isActive());
    // The first-time notice is a box with the language text, until a
    // check box answers it.
    ASSERT_EQ(dialogos.guion->Cajas.size(), cajas + 1);
    EXPECT_EQ(dialogos.guion->Cajas.back().Texto, Idioma_3D.Texto(7));
    frame->Ejecuta_Comanda(1307, false);
    EXPECT_FALSE(frame->Nucleo().Modo_Simulador);
    EXPECT_EQ(frame->Camara().Seguido, nullptr);
    EXPECT_FALSE(frame->PanelSimulador->isVisible());
    EXPECT_FALSE(frame->TimerPlay->isActive());
  }
}

TEST_F(Simulador3D, TheNoticeSwitchedOffByItsCheckBoxIsNotShownAgain) {
  Inicia();
  config->Mostras_Aviso_Simulador_3D.Set_Valor(true);
  int preguntas = 0;
  unsigned flags = 0;
  std::string texto;
  // The shell's box: its check box ticked ("do not show again").
  TFrame_3D::Pregunta_Check = [&](const char* t, const char*, unsigned f, bool* mostrar) {
    ++preguntas;
    flags = f;
    texto = t;
    EXPECT_TRUE(*mostrar);
    *mostrar = false;
    return plat::IDOK;
  };
  for (int i = 0; i < 4; ++i) frame->Ejecuta_Comanda(1307, false);
  TFrame_3D::Pregunta_Check = nullptr;
  EXPECT_EQ(preguntas, 1);
  EXPECT_EQ(flags, unsigned(plat::MB_OK));
  EXPECT_EQ(texto, Idioma_3D.Texto(7));
  EXPECT_FALSE(config->Mostras_Aviso_Simulador_3D.Valor());
  EXPECT_TRUE(dialogos.guion->Cajas.empty());
}

TEST_F(Simulador3D, TheWheelTurnsBy18DegreesPer100PixelsAndAnAltitudeDragClimbsOnEveryMove) {
  Inicia();
  config->Mostras_Aviso_Simulador_3D.Set_Valor(false);
  frame->Ejecuta_Comanda(1307, false);
  frame->Ejecuta_Comanda(1349, false);
  TSimulador_Frame_3D& m = frame->Simulador_3D();
  ASSERT_TRUE(m.Volante.Visible);
  TEstadoComanda3D e;
  frame->Estado_Comanda(1349, e);
  EXPECT_TRUE(e.Marcado);
  // The wheel sits at the centre of the view.
  EXPECT_EQ(m.Volante.X, frame->PaintBox3D->width() / 2);
  EXPECT_EQ(m.Volante.Y, frame->PaintBox3D->height() / 2);

  // A plain drag steers with the wheel (mode 3): 100 pixels left, +18 degrees.
  const QPoint a(200, 150), izquierda(100, 150);
  Raton(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(frame->Modo_Arrastre(), 3);
  Raton(QEvent::MouseMove, izquierda, Qt::NoButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(m.Volante.Angulo, 18.0);
  // A tick of 2 s turns the simulator by 18 x 0.01 x 2 radians.
  const double rumbo = m.Simulador.Rumbo;
  m.Volante.Aplica(m.Simulador, 2.0);
  EXPECT_NEAR(m.Simulador.Rumbo - rumbo, 0.36, 1e-12);
  Raton(QEvent::MouseButtonRelease, izquierda, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(m.Volante.Arrastrando);
  EXPECT_DOUBLE_EQ(m.Volante.Angulo, 0.0);

  // The middle button changes the altitude: held 30 pixels above the press
  // point, every move adds 30 m.
  const float altitud = m.Simulador.Posicion.Altitud;
  const QPoint arriba(200, 120);
  Raton(QEvent::MouseButtonPress, a, Qt::MiddleButton, Qt::MiddleButton);
  EXPECT_EQ(frame->Modo_Arrastre(), 5);
  for (int i = 1; i <= 3; ++i) {
    Raton(QEvent::MouseMove, arriba, Qt::NoButton, Qt::MiddleButton);
    EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, altitud + 30.f * float(i));
  }
  Raton(QEvent::MouseButtonRelease, arriba, Qt::MiddleButton, Qt::NoButton);
  // The target's altitude is not what the drag moved.
  EXPECT_NE(frame->Contexto().Objetivo.Altitud, m.Simulador.Posicion.Altitud);

  // Ctrl and the wheel: one notch forward slows by the inverse of the
  // camera's wheel factor 1 / 0.88.
  const double v = m.Simulador.Velocidad;
  QWidget* caja = frame->PaintBox3D;
  QWheelEvent rueda(QPointF(a), QPointF(caja->mapToGlobal(a)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(caja, &rueda);
  EXPECT_NEAR(m.Simulador.Velocidad, v * 0.88, 1e-9);
}

TEST_F(Simulador3D, TheLaserOverTheSkyMakesNothingAndOverTheGroundAWaypointAndItsSound) {
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  Espera_Texturas();
  config->Mostras_Aviso_Simulador_3D.Set_Valor(false);
  IDC_3D_Coords& dc = frame->Contexto();
  dc.Objetivo = mapa_test::En_Metros(0, -1000);
  dc.Objetivo.Altitud = 300.f;
  frame->Ejecuta_Comanda(1307, false);
  TSimulador_Frame_3D& m = frame->Simulador_3D();
  ASSERT_TRUE(m.Seguido());
  // Looking up into the sky: the sight shows while the button is held, and
  // the release finds no ground under the centre.
  dc.Inclinacion = -0.6;
  dc.Rumbo = 0;
  frame->Repintate();
  Imagen();
  const int antes = Balizas();
  frame->Boton_Joystick(2, true);
  EXPECT_TRUE(m.Mira);
  EXPECT_TRUE(m.Mira_Visible());
  frame->Boton_Joystick(2, false);
  EXPECT_FALSE(m.Mira);
  frame3d_test::Espera(200);
  EXPECT_EQ(Balizas(), antes);
  EXPECT_EQ(Sonidos_Laser(), 0u);

  // Looking down on the map: a waypoint on the ground and the laser's sound.
  dc.Inclinacion = 0.6;
  frame->Repintate();
  Imagen();
  frame->Boton_Joystick(2, true);
  frame->Boton_Joystick(2, false);
  ASSERT_EQ(Balizas(), antes + 1);
  TBalizas& lista = visor->Balizas_Activas();
  const TBaliza& b = lista.Elem(lista.Balizas.Primer_Indice() + lista.Num_Balizas() - 1);
  // The centre ray from 300 m, 0.6 rad down, meets the ground 440 m ahead.
  EXPECT_NEAR(b.Coord.Distancia(m.Simulador.Posicion, 1), 300 / std::tan(0.6), 60.0);
  QElapsedTimer t;
  t.start();
  while (Sonidos_Laser() == 0 && t.elapsed() < 3000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Sonidos_Laser(), 1u);
  // Button 2 does nothing while the camera does not follow the simulator.
  frame->Camara().Seguido = nullptr;
  frame->Boton_Joystick(2, true);
  EXPECT_FALSE(m.Mira);
}

TEST_F(Simulador3D, LeavingFullScreenShowsTheSimulatorBarEvenOutOfSimulatorMode) {
  Inicia();
  int llamadas = 0;
  frame->OnRedimensiona = [&](TFrame_3D*, int, int, bool) { ++llamadas; };
  config->Mostrar_Aviso_FullScreen.Set_Valor(false);
  ASSERT_FALSE(frame->Nucleo().Modo_Simulador);
  frame->Ejecuta_Comanda(1338, false);
  ASSERT_TRUE(frame->En_Pantalla_Completa());
  EXPECT_FALSE(frame->PanelSimulador->isVisible());
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_FALSE(frame->En_Pantalla_Completa());
  EXPECT_EQ(llamadas, 2);
  EXPECT_TRUE(frame->PanelSimulador->isVisible());
  ASSERT_NE(frame->Frame_Control_Simulador1, nullptr);
  EXPECT_EQ(frame->Frame_Control_Simulador1->parentWidget(), frame->PanelSimulador);

  // In simulator mode the camera still follows the simulator after the
  // OpenGL context was made again for full screen and back.
  config->Mostras_Aviso_Simulador_3D.Set_Valor(false);
  frame->Ejecuta_Comanda(1307, false);
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_FALSE(frame->PanelSimulador->isVisible());
  frame->Ejecuta_Comanda(1338, false);
  EXPECT_EQ(frame->Camara().Seguido, &frame->Simulador());
  EXPECT_TRUE(frame->PanelSimulador->isVisible());
}

// Space mode, the camera 20,000 m over the sea level looking level: the
// ground band ends where the earth's horizon lies, 4.5 degrees below the
// view's axis, and the sky band above it is a quarter of a half-height.
TEST_F(Simulador3D, InSpaceModeTheHorizonAt20000MetresLiesWhereTheEarthsEdgeIs) {
  config->Space_3D_Enabled.Set_Valor(true);
  config->Ocean_Color.Set_Valor(0x20A040);
  ASSERT_TRUE(Abre_Mapa());
  Inicia();
  Espera_Texturas();
  IDC_3D_Coords& dc = frame->Contexto();
  for (double rumbo : {0.0, 2.0}) {
    SCOPED_TRACE(rumbo);
    dc.Objetivo = mapa_test::En_Metros(0, -30000);
    dc.Objetivo.Altitud = 20000.f;
    dc.Quita_Distancia(false);
    frame->Camara().Seguido = nullptr;
    dc.Inclinacion = 0;
    dc.Rumbo = rumbo;
    Imagen();
    const QImage i = Imagen();
    if (getenv("GUARDA_IMAGEN")) i.save(QString("/tmp/w110s/horizonte_%1.png").arg(rumbo));
    ASSERT_NEAR(dc.Altitud_Camara(), 20000.0, 1.0);
    // From the bottom up, the globe (grey) and the ground band (green) until
    // the sky band's blue.
    const int x = i.width() / 2;
    auto azul = [&](int fila) {
      const QRgb p = i.pixel(x, fila);
      return qBlue(p) > qRed(p) + 40 && qBlue(p) > qGreen(p) + 20;
    };
    ASSERT_FALSE(azul(i.height() - 1)) << std::hex << i.pixel(x, i.height() - 1);
    int fila = i.height() - 1;
    while (fila > 0 && !azul(fila)) --fila;
    const double R = 6400000.0, h = 20000.0;
    const double caida = std::acos(R / (R + h));
    const double q = -std::tan(caida) / std::tan(30 * kPi_Sim_Ui / 180);
    const double fila_esperada = (1 - q) * 0.5 * i.height();
    EXPECT_NEAR(fila + 1, fila_esperada, 3.0) << "the horizon drawn at row " << fila;
    // Black space with a few stars far above the horizon.
    int negros = 0;
    for (int c = 0; c < i.width(); ++c) negros += (i.pixel(c, 2) & 0xFFFFFF) == 0;
    EXPECT_GT(negros, i.width() * 9 / 10);
  }
}

}  // namespace
