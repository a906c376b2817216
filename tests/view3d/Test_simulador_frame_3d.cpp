// The 3D frame's simulator mode without a window: the play tick keeps a
// flying simulator over the ground and lets a driving one fall onto it, the
// camera follows the simulator, the scales of the wheel's altitude and
// vertical-speed drags, and a recorded track the user deletes is forgotten
// before the simulator writes into it again.
#include <gtest/gtest.h>

#include <cmath>

#include "../view/Visor_util.h"
#include "Plat_audio.h"
#include "Proy_utm.h"
#include "Simulador_frame_3d.h"
#include "Vol_gps.h"

namespace {

class Simulador_Frame3D : public visor_test::Entorno {
 protected:
  void SetUp() override {
    visor_test::Entorno::SetUp();
    config->Proporcion_Z.Set_Valor(1.0);
    config->ModoSimulador3D.Set_Valor(1);
    config->Mostras_Aviso_Simulador_3D.Set_Valor(false);
    plat::Set_Audio(&audio);
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    dc.Proyeccion_Vista = &utm;
    dc.Proyeccion_Modelo = &utm;
    dc.Ancho_Ventana = 500;
    dc.Alto_Ventana = 400;
    dc.Modo_Perspectiva();
    dc.Objetivo = mapa_test::En_Metros(0, 0);
    dc.Objetivo.Altitud = 300;
    // The ground: 200 m high everywhere.
    camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 200.0; };
    camara.Altura_Relieve = [](const TPuntoCoord&, double) { return 200.0; };
    camara.Simulador = &m.Simulador;
    n.Visor = &visor;
    n.Iniciado = true;
    n.Simulador = &m;
    m.Existe_Track = [this](const TVolGPS* t) { return visor.Contiene_Elemento(t); };
    m.Track_Olvidado = [this] { ++olvidados; };
  }
  void TearDown() override {
    plat::Set_Audio(nullptr);
    visor_test::Entorno::TearDown();
  }
  // The simulator's time plus s seconds.
  TTempsUTC Despues(double s) {
    TTempsUTC t = m.Simulador.Ultima_Hora;
    t.Suma(TDifTemps(s));
    return t;
  }

  plat::Silent_Audio audio;
  mapa_test::Mapa mapa{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&mapa};
  TProyeccion utm;
  IDC_3D_Coords dc;
  TCamara_Frame_3D camara{dc};
  TNucleo_Frame_3D n{dc, camara};
  TSimulador_Frame_3D m{dc, camara, n};
  int olvidados = 0;
};

TEST_F(Simulador_Frame3D, DrivingFallsAt9Point8AndLandsWithin10MetresFlyingStaysAboveTheGround) {
  config->ModoSimulador3D.Set_Valor(2);
  n.Ejecuta_Comanda(1307, false);
  ASSERT_TRUE(n.Modo_Simulador);
  // Driving starts on the ground.
  EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, 200.f);
  m.Simulador.Velocidad = 0;
  struct Caso {
    float altitud;
    double vario_despues;
    float altitud_despues;
  };
  // 100 m up: one second of fall; 5 m up: on the ground at rest.
  for (const Caso& c : {Caso{300.f, -9.8, 300.f}, Caso{205.f, 0.0, 200.f}}) {
    SCOPED_TRACE(c.altitud);
    m.Simulador.Posicion.Altitud = c.altitud;
    m.Simulador.Vario = 0;
    // A whole second from a whole-second time: the clock's own fraction of a
    // second would otherwise round the step's length.
    m.Simulador.Ultima_Hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, 1, 12, 0, 0);
    m.Paso(Despues(1.0));
    EXPECT_NEAR(m.Simulador.Vario, c.vario_despues, 1e-9);
    EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, c.altitud_despues);
  }
  // Flying, a simulator below the ground is put back on it, and the camera
  // sits at the simulator looking along its heading.
  n.Ejecuta_Comanda(1307, false);
  config->ModoSimulador3D.Set_Valor(1);
  n.Ejecuta_Comanda(1307, false);
  ASSERT_EQ(camara.Seguido, &m.Simulador);
  m.Simulador.Posicion.Altitud = 150.f;
  m.Simulador.Vario = 0;
  m.Simulador.Rumbo = 0.25;
  m.Paso(Despues(0.5));
  EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, 200.f);
  EXPECT_FLOAT_EQ(dc.Objetivo.Altitud, 200.f);
  EXPECT_NEAR(dc.Rumbo, -0.25 - 3.141592653589793 / 2, 1e-9);
}

TEST_F(Simulador_Frame3D, CommandsTurnAndLiftTheSimulatorAndLeavingFreesTheCamera) {
  // The target 20 m over the ground at 200 m: the simulator starts 500 m over it.
  dc.Objetivo.Altitud = 220;
  n.Ejecuta_Comanda(1307, false);
  EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, 700.f);
  const double rumbo = m.Simulador.Rumbo;
  n.Ejecuta_Comanda(1326, false);
  EXPECT_NEAR(m.Simulador.Rumbo - rumbo, 10 * 3.141592653589793 / 180, 1e-12);
  n.Ejecuta_Comanda(1357, false);
  EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, 710.f);
  const float objetivo = dc.Objetivo.Altitud;
  n.Ejecuta_Comanda(1358, false);
  EXPECT_FLOAT_EQ(m.Simulador.Posicion.Altitud, 700.f);
  EXPECT_FLOAT_EQ(dc.Objetivo.Altitud, objetivo);
  TEstadoComanda3D e;
  n.Estado_Comanda(1307, e);
  EXPECT_TRUE(e.Activo && e.Marcado);
  n.Estado_Comanda(1349, e);
  EXPECT_TRUE(e.Activo);
  // Leaving while following it: a free camera where the simulator was.
  n.Ejecuta_Comanda(1307, false);
  EXPECT_EQ(camara.Seguido, nullptr);
  EXPECT_FALSE(dc.Distancia_Fija);
  n.Estado_Comanda(1349, e);
  EXPECT_FALSE(e.Activo);
  // The play tick no longer moves it.
  const TPuntoCoord p = m.Simulador.Posicion;
  n.TimerPlayTimer();
  EXPECT_EQ(m.Simulador.Posicion.Latitud, p.Latitud);
}

TEST_F(Simulador_Frame3D, TheWheelsScalesStartAtThePressValueAndRunOverTheirRanges) {
  TVolante& v = m.Volante;
  m.Simulador.Posicion.Altitud = 2500.f;
  m.Simulador.Vario = -4;
  v.Pulsa(100, 100, TVolante::Modo_Vario, m.Simulador);
  EXPECT_TRUE(v.Arrastrando);
  EXPECT_DOUBLE_EQ(v.Altitud_Inicial, 2500.0);
  EXPECT_DOUBLE_EQ(v.Vario_Inicial, -4.0);
  // 50 pixels above the press point: +0.05 m/s on each move.
  v.Mueve(100, 50, TVolante::Modo_Vario, m.Simulador);
  v.Mueve(100, 50, TVolante::Modo_Vario, m.Simulador);
  EXPECT_NEAR(m.Simulador.Vario, -3.9, 1e-12);
  // Other modes leave the wheel's angle and the simulator alone.
  v.Mueve(0, 0, 4, m.Simulador);
  EXPECT_NEAR(m.Simulador.Vario, -3.9, 1e-12);
  EXPECT_DOUBLE_EQ(v.Angulo, 0.0);
  // Only the steering mode turns on the tick.
  const double rumbo = m.Simulador.Rumbo;
  v.Angulo = 10;
  v.Aplica(m.Simulador, 1.0);
  EXPECT_DOUBLE_EQ(m.Simulador.Rumbo, rumbo);
}

TEST_F(Simulador_Frame3D, ADeletedRecordedTrackIsForgottenBeforeTheNextTick) {
  n.Ejecuta_Comanda(1307, false);
  auto* track = new TVolGPS(nullptr);
  visor.Vuelos.Anyade_Track(track, -1);
  m.Simulador.Track = track;
  m.Simulador.Grabando = true;
  int extendidos = 0;
  m.Actualiza_Track_3D = [&](TVolGPS&) { ++extendidos; };
  m.Paso(Despues(1.0));
  EXPECT_EQ(extendidos, 1);
  EXPECT_GE(track->Num_Puntos(), 1);
  // The user deletes it: the object is gone.
  ASSERT_TRUE(visor.Borra_Elemento(track));
  m.Paso(Despues(1.0));
  EXPECT_EQ(m.Simulador.Track, nullptr);
  EXPECT_FALSE(m.Simulador.Grabando);
  EXPECT_EQ(olvidados, 1);
  EXPECT_EQ(extendidos, 1);
}

TEST_F(Simulador_Frame3D, Button1DropsAWaypointAtTheSimulatorAndButton3PlaysTheLaser) {
  n.Ejecuta_Comanda(1307, false);
  std::vector<TPuntoCoord> nuevas;
  m.Nuevo_Waypoint = [&](const TPuntoCoord& c) { nuevas.push_back(c); };
  std::vector<std::string> sonidos;
  m.Reproduce = [&](const std::string& f) { sonidos.push_back(f); };
  m.Boton_Joystick(1, true);
  m.Boton_Joystick(1, false);
  ASSERT_EQ(nuevas.size(), 1u);
  EXPECT_FLOAT_EQ(nuevas[0].Altitud, m.Simulador.Posicion.Altitud);
  m.Boton_Joystick(3, true);
  m.Boton_Joystick(3, false);
  ASSERT_EQ(sonidos.size(), 1u);
  EXPECT_EQ(sonidos[0], plat::Program_Folder() + "/symbols/sounds/LASER.WAV");
  // Actions the view does not carry out itself change nothing.
  m.Boton_Joystick(5, true);
  m.Boton_Joystick(0, false);
  EXPECT_EQ(nuevas.size(), 1u);
  EXPECT_EQ(sonidos.size(), 1u);
}

}  // namespace
