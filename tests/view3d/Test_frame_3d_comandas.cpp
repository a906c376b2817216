// The 3D frame's logic without a window: the slider scales, the commands and
// their states, the step commands and slider parameters, the play tick (idle
// throttle, continuous turn, joystick, following a played track), the keys
// and the animation loop's end, over a viewer in UTM 31 with the shell's
// caption and repeatable-command services installed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../view/Visor_util.h"
#include <QImage>

#include "Barra_3d.h"
#include "Dib_formato.h"
#include "Texturas_frame_3d.h"
#include "Frame_3d_comandas.h"
#include "Proy_utm.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

constexpr double kPi_N3 = 3.141592653589793;
constexpr double kGrado_N3 = kPi_N3 / 180;

// The shell's repeatable set.
bool Repetitiva(int id) {
  // This list decides what holding a button does: 1336 is in it and is run again on each loop
  // step, while 1306 is not and holds nothing.
  for (int r : {101, 102, 132, 133, 134, 135, 1324, 1325, 1326, 1327, 1336, 1337, 1344, 1345, 1346, 1347,
                1357, 1358})
    if (r == id) return true;
  return false;
}

// An animator that records what the frame asks of it and plays every track
// from its first point's time plus `avance` seconds.
struct Animador : TAnimacion3D {
  // The states used here are 1 playing, 2 paused, 3 stopped, 4 rewinding and 5 fast forward. Each
  // method just sets its number, so tests can read what the frame asked for.
  int estado = 3;
  double avance = 0;
  int restarts = 0;
  int Estado() override { return estado; }
  bool Inicia() override {
    estado = 1;
    return true;
  }
  void Pausa() override { estado = 2; }
  void Para() override { estado = 3; }
  bool Anima_Desde(const TTemps&, int) override {
    estado = 1;
    return true;
  }
  void Avance_Rapido() override { estado = 5; }
  void Retroceso_Rapido() override { estado = 4; }
  bool Tiempo_Track(TVolGPS& t, TTemps& tiempo) override {
    // A track without points has no first time to start from, so it is refused before Punto(0) is
    // read.
    if (t.Num_Puntos() == 0) return false;
    tiempo = t.Punto(0).Hora;
    tiempo.Suma(TDifTemps(avance));
    return true;
  }
  // Counts the frame's questions and always answers that nothing restarted, so playback goes on.
  bool Prueba_Reinicio() override {
    ++restarts;
    return false;
  }
};

class Nucleo3D : public visor_test::Entorno {
 protected:
  // Every callback of the core is replaced by a counter or a recorder, so a test can tell exactly
  // what a command caused. The command services and the joystick are shared by the whole process,
  // which is why TearDown has to restore them.
  void SetUp() override {
    visor_test::Entorno::SetUp();
    // The suite shares its configuration: the keys the commands change start afresh.
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(0);
    config->Escala_Objetos3D.Set_Valor(2.0);
    config->Proporcion_Z.Set_Valor(1.0);
    config->Minimum_Altitide_MovingMap.Set_Valor(5.0);
    config->Velocidad.Set_Valor(10.0);
    utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
    utm.Asigna_Zona(TZonaUTM(31, 'T'));
    dc.Proyeccion_Vista = &utm;
    dc.Proyeccion_Modelo = &utm;
    // The context gets a window size by hand, as no real window exists.
    dc.Ancho_Ventana = 500;
    dc.Alto_Ventana = 400;
    dc.Objetivo = mapa_test::En_Metros(0, 0);
    dc.Objetivo.Altitud = 100;
    camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 0.0; };
    n.Visor = &visor;
    n.Iniciado = true;
    // Time is a plain counter: it moves only when a test adds to reloj, which makes the limits in
    // milliseconds exact.
    n.Ticks = [this] { return reloj; };
    n.Repinta = [this](bool) { ++repintados; };
    n.Actualiza_Botones = [this] { ++refrescos; };
    n.Pide_Bucle = [this] { ++bucles; };
    // The fine flag is folded into the sign: command 9999 run finely is recorded as -9999.
    n.Comanda_Host = [this](int id, bool fino) { host.push_back(id * (fino ? -1 : 1)); };
    n.Comprueba_Regeneracion = [this] { ++comprobaciones; };
    auto& s = Servicios_Comandas_3D();
    s.Es_Repetitiva = Repetitiva;
    // The service returns the address of a member of this fixture, so it must not outlive the
    // test.
    s.Teclas = [this] { return &teclas; };
    // No joystick unless a test gives one.
    Joystick_3D().Reinicia();
    // The paths point into the temporary folder, where no such device exists, so a joystick
    // attached to the machine cannot turn the camera during a test.
    Joystick_3D().Rutas[0] = dir.File("js0");
    Joystick_3D().Rutas[1] = dir.File("js1");
  }
  void TearDown() override {
    // The installed services capture this fixture; replacing them with empty ones keeps later
    // tests from calling into a destroyed object.
    Servicios_Comandas_3D() = TServiciosComandas3D();
    Joystick_3D().Reinicia();
    Joystick_3D().Rutas[0] = "/dev/input/js0";
    Joystick_3D().Rutas[1] = "/dev/input/js1";
    visor_test::Entorno::TearDown();
  }
  // A straight track eastwards, one point a second from 12:00, climbing 2 m/s.
  TVolGPS* Track(const char* fichero, int puntos = 60) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol();
      p->Coord = mapa_test::En_Metros(10.0 * i, 0);
      p->Coord.Altitud = float(500 + 2 * i);
      p->Alt_GPS = p->Alt_Baro = p->Coord.Altitud;
      // Each point starts again from 12:00:00 and adds its own index in seconds, so point 30 is at
      // 12:00:30, 300 m east and 560 m high.
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(double(i)));
      t->Inserta_Punto(p, -1, false);
    }
    t->Fichero.Asigna(fichero);
    // Computed after the last point is in and before the track joins the viewer's list.
    t->Calcula_Limites();
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }

  test::Temp_Dir dir;
  mapa_test::Mapa mapa{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&mapa};
  TProyeccion utm;
  IDC_3D_Coords dc;
  // The camera and the core keep references to the members declared above them, so this order of
  // declaration must stay.
  TCamara_Frame_3D camara{dc};
  TNucleo_Frame_3D n{dc, camara};
  TVectorComandas teclas;
  uint32_t reloj = 100000;
  int repintados = 0, refrescos = 0, bucles = 0, comprobaciones = 0;
  std::vector<int> host;
};

}  // namespace

// ---------------------------------------------------------------------------
class Barra3D : public visor_test::Entorno {};

TEST_F(Barra3D, ScalesPositionsAndLabels) {
  struct Caso {
    int comanda;
    int maximo_pista;
    double valor;
    int posicion;
    const char* etiqueta_sin_unidad;
  };
  // The inverted bars use position = maximum - steps + 1: for 1318 the value 100 gives 5000 - 100
  // + 1 = 4901. For 1315 the value 2.0 is step 1 and gives 9. The bar of 1316 has 24 steps of 15
  // degrees, so 180 degrees is position 12.
  const Caso casos[] = {
      {1316, 24, kPi_N3, 12, "180"},
      {1316, 24, 0.17453292519943275, 0, "9"},  // 9.99999999999999 truncated
      {1317, 24, 0.0, 13, "0"},                 // inverted: 24 - 12 + 1
      {1315, 9, 2.0, 9, "2"},
      {1315, 9, 11.0, 0, "11"},
      {1318, 5000, 100.0, 4901, "100"},
      {1333, 9, 3.0, 2, "3"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << "command " << c.comanda << " value " << c.valor);
    TEscalaBarra3D e;
    // The command chooses the range, the direction and the unit, so it has to be set before any
    // value is converted.
    e.Escala_Comanda(c.comanda);
    EXPECT_EQ(e.Maximo_Pista, c.maximo_pista);
    EXPECT_EQ(e.Posicion(c.valor), c.posicion);
    DString t;
    e.Texto(c.valor, t);
    EXPECT_EQ(std::string(t.Texto()), std::string(c.etiqueta_sin_unidad) + e.Unidad.Texto());
  }
  // The exaggeration bar's edge cases, from the position.
  TEscalaBarra3D z;
  z.Escala_Comanda(1315);
  // On this bar the value is 11 minus the position, the inverse of the table's rows: 9 gives 2 and
  // 0 gives 11.
  EXPECT_EQ(z.Valor(9), 2.0);
  EXPECT_EQ(z.Valor(0), 11.0);
  EXPECT_EQ(std::string(z.Unidad.Texto()), "x");
  TEscalaBarra3D a;
  a.Escala_Comanda(1316);
  // One full turn is added to a negative angle or taken from one above 2 pi, so the result falls
  // within a single turn.
  EXPECT_NEAR(a.Normaliza(-0.5), 2 * kPi_N3 - 0.5, 1e-12);
  EXPECT_NEAR(a.Normaliza(7.0), 7.0 - 2 * kPi_N3, 1e-12);
}

// ---------------------------------------------------------------------------
TEST_F(Nucleo3D, ObjectScaleTrackGroundModeAndRoll) {
  struct Caso {
    int comanda;
    double antes, despues;
  };
  // 1339 steps down and stops at 1.0, so 1.1 does not drop below it. 1340 steps up, and 1341 goes
  // back to 1.0 from any size used here.
  for (const Caso& c : {Caso{1339, 1.1, 1.0}, Caso{1340, 9.0, 10.0}, Caso{1339, 6.0, 5.0}, Caso{1341, 7.0, 1.0}}) {
    SCOPED_TRACE(c.comanda);
    config->Escala_Objetos3D.Set_Valor(c.antes);
    n.Ejecuta_Comanda(c.comanda, false);
    EXPECT_DOUBLE_EQ(config->Escala_Objetos3D.Valor(), c.despues);
  }
  Track("/vuelos/uno.igc");
  for (int m : {0, 1, 2}) {
    config->Modo_Pintar_Track_Suelo_3D.Set_Valor(m);
    n.Ejecuta_Comanda(1319, false);
    // The command swaps modes 0 and 1. Mode 2 is left alone, and the command is hidden while that
    // mode is set.
    EXPECT_EQ(config->Modo_Pintar_Track_Suelo_3D.Valor(), m == 2 ? 2 : 1 - m);
    TEstadoComanda3D e;
    n.Estado_Comanda(1319, e);
    EXPECT_EQ(e.Visible, m != 2);
  }
  // From a menu the roll changes without a repaint; from a held key it repaints.
  repintados = 0;
  n.Ejecuta_Comanda(1344, false);
  // The coarse step is 5 degrees in radians. The fine step that follows is a tenth of it, hence
  // the factor 1.1 on the total.
  EXPECT_NEAR(dc.Alabeo, -0.08726646259971647, 1e-15);
  EXPECT_EQ(repintados, 0);
  n.Ejecuta_Comanda(1344, true);
  EXPECT_NEAR(dc.Alabeo, -0.08726646259971647 * 1.1, 1e-15);
  EXPECT_EQ(repintados, 1);
  // Unknown ids go to the host with their fine flag; 352 is nothing.
  n.Ejecuta_Comanda(352, false);
  n.Ejecuta_Comanda(9999, true);
  EXPECT_EQ(host, std::vector<int>{-9999});
}

TEST_F(Nucleo3D, PlaybackCommandsNeedTracksAndAnAnimator) {
  const int ids[] = {1311, 1312, 1313, 1314, 1355, 1356};
  // Counts how many of the six playback commands are enabled, so a single number covers them all.
  auto activos = [&] {
    int k = 0;
    for (int id : ids) {
      TEstadoComanda3D e;
      n.Estado_Comanda(id, e);
      k += e.Activo;
    }
    return k;
  };
  EXPECT_EQ(activos(), 0);
  Track("/vuelos/uno.igc");
  EXPECT_EQ(activos(), 0);  // no animator: playback does nothing
  // Without an animator, asking for playback must leave the frame as it was rather than start it
  // half way.
  n.Ejecuta_Comanda(1314, false);
  EXPECT_FALSE(n.Jugando);
  Animador a;
  n.Animacion = &a;
  EXPECT_EQ(activos(), 6);
  // Play follows the first track from 1.2 x the minimum distance.
  config->Escala_Objetos3D.Set_Valor(2.0);
  // 1314 is the first entry of the list of tracks. It starts the animator, follows that track in
  // perspective and fixes the camera's distance.
  n.Ejecuta_Comanda(1314, false);
  EXPECT_TRUE(n.Jugando);
  EXPECT_EQ(a.estado, 1);
  EXPECT_EQ(n.Track_Seguido(), &visor.Vuelos.Track(visor.Vuelos.Primer_Indice()));
  EXPECT_TRUE(dc.Perspectiva);
  EXPECT_TRUE(dc.Distancia_Fija);
  // With an object scale of 2.0 the minimum distance is 50 m, so the camera stands at 1.2 * 50 =
  // 60 m.
  EXPECT_DOUBLE_EQ(dc.Distancia, 1.2 * 50.0);
  EXPECT_EQ(bucles, 1);
  TEstadoComanda3D e;
  n.Estado_Comanda(1314, e);
  EXPECT_EQ(e.Tipo, 2);
  EXPECT_EQ(e.Menu, Menu_3D_Vols);
  EXPECT_TRUE(e.Marcado);
  n.Estado_Comanda(1312, e);
  EXPECT_FALSE(e.Marcado);  // a track is followed
  // The speed command is shown while playing and the heading command is hidden.
  n.Estado_Comanda(1333, e);
  EXPECT_TRUE(e.Visible);
  n.Estado_Comanda(1316, e);
  EXPECT_FALSE(e.Visible);
  n.Ejecuta_Comanda(1356, false);
  EXPECT_EQ(a.estado, 5);
  n.Estado_Comanda(1356, e);
  EXPECT_TRUE(e.Marcado);
  // Stop drops the followed track and its distance.
  n.Ejecuta_Comanda(1311, false);
  EXPECT_FALSE(n.Jugando);
  // The followed pointer is cleared as well as the playback flag, so the camera is free again and
  // no longer refers to the track.
  EXPECT_EQ(camara.Seguido, nullptr);
  EXPECT_FALSE(dc.Distancia_Fija);
  EXPECT_EQ(a.estado, 3);
}

// Play from the bar with nothing followed, the camera 20 km away as a relief's
// opening view leaves it: the replay is brought into sight. The camera
// follows the first track 1.2 x the minimum distance (60 m) from the glider,
// which the next tick puts at the track's point of the animation time:
// 10 m a second east of the first point, 2 m a second higher.
TEST_F(Nucleo3D, PlayWithNothingFollowedBringsTheReplayIntoSight) {
  Animador a;
  n.Animacion = &a;
  // Without tracks Play only starts the animator where the camera is.
  n.Ejecuta_Comanda(1312, false);
  EXPECT_TRUE(n.Jugando);
  EXPECT_EQ(camara.Seguido, nullptr);
  n.Ejecuta_Comanda(1311, false);
  TVolGPS* t = Track("/v/uno.igc");
  dc.Modo_Perspectiva();
  dc.Objetivo = mapa_test::En_Metros(-20000, -5000);
  dc.Objetivo.Altitud = 10000;
  // Drops the fixed distance, so the 60 m found later must come from Play and not from what was
  // set before.
  dc.Quita_Distancia(false);
  // The play step does nothing here, so the test alone decides the animation time through avance.
  n.Paso_Play = [](int) {};
  n.Ejecuta_Comanda(1312, false);
  EXPECT_TRUE(n.Jugando);
  EXPECT_EQ(a.estado, 1);
  EXPECT_EQ(camara.Seguido, t);
  EXPECT_TRUE(dc.Perspectiva);
  EXPECT_TRUE(dc.Distancia_Fija);
  EXPECT_DOUBLE_EQ(dc.Distancia, 60.0);
  // Thirty seconds in, the track is at its point 30: 30 * 10 = 300 m east and 500 + 30 * 2 = 560 m
  // high.
  a.avance = 30;
  dc.Viajando = false;
  n.TimerPlayTimer();
  const TPuntoCoord glider = mapa_test::En_Metros(300, 0);
  EXPECT_LT(dc.Objetivo.Distancia(glider, 1), 1.0);
  EXPECT_NEAR(dc.Objetivo.Altitud, 560.0, 0.5);
  TPuntoCoord ojo;
  ASSERT_TRUE(dc.Posicion_Camara(ojo));
  // The eye is 60 m from the target and the target may be up to 1 m from the glider, hence 61.
  EXPECT_LT(ojo.Distancia(glider, 1), 61.0);
}

TEST_F(Nucleo3D, PilotMenuNamesTheTracksWithoutFolders) {
  for (const char* f : {"/a/uno.igc", "/b/c/dos.gpx", "tres.plt", "/d/cuatro.igc"}) Track(f, 3);
  DString nombres[10];
  ASSERT_EQ(n.Nombres_Tracks(10, nombres), 4);
  EXPECT_STREQ(nombres[0].Texto(), "uno.igc");
  EXPECT_STREQ(nombres[1].Texto(), "dos.gpx");
  EXPECT_STREQ(nombres[3].Texto(), "cuatro.igc");
  // The limit caps the count, so no more than two names are written although four tracks exist.
  EXPECT_EQ(n.Nombres_Tracks(2, nombres), 2);
}

TEST_F(Nucleo3D, StepCommandsFineAndCoarse) {
  dc.Perspectiva = true;
  dc.Rumbo = 0;
  dc.Inclinacion = -0.5;
  struct Caso {
    int comanda;
    bool fino;
    double d_rumbo, d_inclinacion;
  };
  // Turning goes by 10 degrees, or 1 when fine; pitch goes by 2 degrees, or two thirds of one when
  // fine. The changes add up from row to row, so each is measured from the values read just before
  // its command, and over the table they cancel out.
  const Caso casos[] = {
      {1326, true, -1 * kGrado_N3, 0},  {1326, false, -10 * kGrado_N3, 0}, {1327, true, 1 * kGrado_N3, 0},
      {1327, false, 10 * kGrado_N3, 0}, {1336, true, 0, 2.0 / 3 * kGrado_N3}, {1336, false, 0, 2 * kGrado_N3},
      {1337, true, 0, -2.0 / 3 * kGrado_N3}, {1337, false, 0, -2 * kGrado_N3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::Message() << c.comanda << (c.fino ? " fine" : " coarse"));
    const double r = dc.Rumbo, p = dc.Inclinacion;
    n.Ejecuta_Comanda(c.comanda, c.fino);
    EXPECT_NEAR(dc.Rumbo - r, c.d_rumbo, 1e-12);
    EXPECT_NEAR(dc.Inclinacion - p, c.d_inclinacion, 1e-12);
  }
  // Forward and back: a free camera 100 m up moves 10 and 100 m.
  dc.Inclinacion = 0;
  const TPuntoCoord inicio = dc.Objetivo;
  n.Ejecuta_Comanda(1324, true);
  EXPECT_NEAR(dc.Objetivo.Distancia(inicio, 0), 10.0, 0.05);
  // Brings the camera back to the start, so the coarse step that follows can be measured from the
  // same point.
  n.Ejecuta_Comanda(1325, true);
  EXPECT_NEAR(dc.Objetivo.Distancia(inicio, 0), 0.0, 0.05);
  n.Ejecuta_Comanda(1324, false);
  EXPECT_NEAR(dc.Objetivo.Distancia(inicio, 0), 100.0, 0.5);
}

TEST_F(Nucleo3D, SliderParameters) {
  config->Minimum_Altitide_MovingMap.Set_Valor(5.0);
  camara.Altura_Terreno = [](const TPuntoCoord&, double) { return 300.0; };
  repintados = 0;
  n.Asigna_Parametro(1318, 120.0);
  // The camera may not go below the ground plus the minimum height: 300 + 5 = 305, so the 120
  // asked for is raised.
  EXPECT_FLOAT_EQ(dc.Objetivo.Altitud, 305.0f);
  EXPECT_EQ(repintados, 1);
  EXPECT_DOUBLE_EQ(n.Valor_Parametro(1318), 305.0);
  n.Asigna_Parametro(1316, 0.25);
  // The slider's angle and the stored heading differ by half a turn. Reading subtracts what
  // writing adds, so the slider gets its own value back.
  EXPECT_DOUBLE_EQ(dc.Rumbo, 0.25 + kPi_N3);
  EXPECT_NEAR(n.Valor_Parametro(1316), 0.25, 1e-15);
  n.Asigna_Parametro(1315, 3.0);
  EXPECT_DOUBLE_EQ(config->Proporcion_Z.Valor(), 3.0);
  EXPECT_EQ(repintados, 3);
  n.Asigna_Parametro(1333, 4.0);
  n.Asigna_Parametro(4242, 4.0);
  // The altitude, heading and exaggeration sliders repainted once each. The speed slider only
  // changes the configuration, and an unknown id does nothing and reads as 0.
  EXPECT_EQ(repintados, 3);
  EXPECT_DOUBLE_EQ(config->Velocidad.Valor(), 4.0);
  EXPECT_EQ(n.Valor_Parametro(4242), 0.0);
}

// ---------------------------------------------------------------------------
TEST_F(Nucleo3D, AnIdleTickDoesNotRepaintAndRestsFor150ms) {
  n.TimerPlayTimer();
  EXPECT_EQ(repintados, 0);
  // The idle tick does its work, records its time and asks for the regeneration check, but draws
  // nothing.
  EXPECT_EQ(n.Ultimo_Tick, 100000u);
  EXPECT_EQ(comprobaciones, 1);
  // At 149 ms the tick returns before doing anything, so neither the recorded time nor the check
  // count moves. At exactly 150 ms it works again.
  reloj += 149;
  n.TimerPlayTimer();
  EXPECT_EQ(n.Ultimo_Tick, 100000u);
  EXPECT_EQ(comprobaciones, 1);
  reloj += 1;
  n.TimerPlayTimer();
  EXPECT_EQ(n.Ultimo_Tick, 100150u);
  // Inside the loop every tick repaints.
  n.En_Bucle = true;
  reloj += 150;
  n.TimerPlayTimer();
  EXPECT_EQ(repintados, 1);
}

TEST_F(Nucleo3D, ContinuousTurnSwingsThePitchAndBreathesTheDistance) {
  struct Caso {
    bool perspectiva;
    double alto;
  };
  for (const Caso& c : {Caso{true, 70 * kGrado_N3}, Caso{false, 0.0}}) {
    SCOPED_TRACE(c.perspectiva);
    dc.Perspectiva = c.perspectiva;
    dc.Distancia_Fija = false;
    dc.Inclinacion = 0;
    // The direction is reset for each case, because the previous one ends with whatever direction
    // it had reached.
    camara.Direccion_Inclinacion = 1;
    double minimo = 10, maximo = -10;
    int giros = 0, dir = 1;
    for (int i = 0; i < 4000; ++i) {
      n.Giro_Continuo();
      minimo = std::min(minimo, dc.Inclinacion);
      maximo = std::max(maximo, dc.Inclinacion);
      // Counts a reversal and stores the new direction in one step. At least four are required, so
      // the pitch must swing back and forth and not stop at a limit.
      if (camara.Direccion_Inclinacion != dir) ++giros, dir = camara.Direccion_Inclinacion;
    }
    EXPECT_NEAR(maximo, c.alto, 1e-12);
    // The lower limit is -70 degrees in both modes, while the upper one is 70 degrees in
    // perspective and 0 otherwise.
    EXPECT_NEAR(minimo, -1.2217304763960306, 1e-12);
    EXPECT_GE(giros, 4);
    // Each call takes 0.002 from the heading, which is not wrapped: after 4000 calls it is -8
    // radians.
    EXPECT_NEAR(dc.Rumbo, -4000 * 0.002, 1e-9);
    dc.Rumbo = 0;
  }
  dc.Perspectiva = true;
  dc.Distancia_Fija = true;
  dc.Distancia = 1000;
  n.Direccion_Distancia = 1;
  n.Giro_Continuo();
  // One call multiplies the distance by 1.01 on the way out and divides by it on the way back.
  EXPECT_DOUBLE_EQ(dc.Distancia, 1010.0);
  double maximo = 0;
  // Runs until the direction turns. The turn comes with the first distance that reaches 5000, so
  // the greatest one is less than one step above it. On the way back it turns likewise at 50.
  while (n.Direccion_Distancia > 0) {
    n.Giro_Continuo();
    maximo = std::max(maximo, dc.Distancia);
  }
  EXPECT_GE(maximo, 5000.0);
  EXPECT_LT(maximo, 5000.0 * 1.01);
  const double d = dc.Distancia;
  n.Giro_Continuo();
  EXPECT_DOUBLE_EQ(dc.Distancia, d / 1.01);
  while (n.Direccion_Distancia < 0) n.Giro_Continuo();
  EXPECT_LE(dc.Distancia, 50.0);
  EXPECT_GT(dc.Distancia, 50.0 / 1.01);
}

TEST_F(Nucleo3D, AJoystickPushedRightTurnsAFollowingCamera) {
  // A named pipe takes the place of the device file, so real joystick events can be fed in through
  // a path.
  ASSERT_EQ(::mkfifo(Joystick_3D().Rutas[0].c_str(), 0600), 0);
  // The reading end has to be opened first: opening a pipe for writing without blocking fails
  // while nobody reads from it. It also stays open until the first tick, so the events are not
  // lost before the joystick opens the path.
  const int r = ::open(Joystick_3D().Rutas[0].c_str(), O_RDONLY | O_NONBLOCK);
  const int w = ::open(Joystick_3D().Rutas[0].c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  // Zeroed at the start, so the second event, for axis 1, reports a centred stick and the pitch
  // must not change.
  js_event e[2] = {};
  e[0].type = JS_EVENT_AXIS;
  e[0].number = 0;
  e[0].value = 32767;
  e[1].type = JS_EVENT_AXIS;
  e[1].number = 1;
  ASSERT_EQ(::write(w, e, sizeof e), ssize_t(sizeof e));
  TVolGPS* t = Track("/v/uno.igc", 3);
  camara.Seguido = t;  // followed, not playing
  n.En_Bucle = true;   // the loop's ticks: an idle tick would rest 150 ms
  dc.Rumbo = 0;
  dc.Inclinacion = -0.3;
  n.TimerPlayTimer();
  ::close(r);
  // The axis at its maximum of 32767 turns the camera by 0.03 radians a tick.
  EXPECT_NEAR(dc.Rumbo, 0.03, 1e-5);
  // No new event is sent: an axis holds its last value, so the second tick turns by the same
  // amount again.
  n.TimerPlayTimer();
  EXPECT_NEAR(dc.Rumbo, 0.06, 1e-5);
  EXPECT_NEAR(dc.Inclinacion, -0.3, 1e-12);
  ::close(w);
}

TEST_F(Nucleo3D, PlayingTickFollowsTheTrackAtItsAnimationTime) {
  Animador a;
  n.Animacion = &a;
  TVolGPS* t = Track("/v/uno.igc");
  int pasos = 0;
  // On each playing tick the core calls this with -1 in place of a number of milliseconds.
  n.Paso_Play = [&](int ms) {
    EXPECT_EQ(ms, -1);
    ++pasos;
  };
  n.Play_Tracks();
  // The time falls between points 20 and 21, whose altitudes are 540 and 542, so the expected 541
  // shows that the position is interpolated.
  a.avance = 20.5;
  dc.Viajando = false;
  n.TimerPlayTimer();
  EXPECT_EQ(pasos, 1);
  // The tick asks the animator once whether it has to restart.
  EXPECT_EQ(a.restarts, 1);
  EXPECT_EQ(repintados, 1);
  EXPECT_NEAR(n.Valores_Seguido[1], 10.0, 0.2);  // 10 m a second
  EXPECT_NEAR(n.Valores_Seguido[2], 541.0, 0.5);
  EXPECT_EQ(camara.Seguido, t);
}

TEST_F(Nucleo3D, KeysRunEnabledCommandsOnPressOnly) {
  teclas.Anyade_Comanda(1326);
  teclas.Elem(0).Tecla = 0x26;  // up arrow
  teclas.Anyade_Comanda(1301);
  teclas.Elem(1).Tecla = 0x6B;
  dc.Perspectiva = true;
  const double r = dc.Rumbo;
  EXPECT_TRUE(n.Ejecuta_Tecla(0x26, false));
  EXPECT_TRUE(n.Ejecuta_Tecla(0x26, false));  // an auto-repeat runs it again, finely
  // Two presses at the fine step of 1 degree; the coarse step would have given -20.
  EXPECT_NEAR(dc.Rumbo - r, -2 * kGrado_N3, 1e-12);
  // A key release is reported as not handled and leaves the heading as it was.
  EXPECT_FALSE(n.Ejecuta_Tecla(0x26, true));
  EXPECT_NEAR(dc.Rumbo - r, -2 * kGrado_N3, 1e-12);
  // 1301 is disabled in perspective; an unbound key runs nothing.
  EXPECT_FALSE(n.Ejecuta_Tecla(0x6B, false));
  EXPECT_FALSE(n.Ejecuta_Tecla(0x41, false));
}

TEST_F(Nucleo3D, ACameraChangeKeepsTheLoopFor500ms) {
  ASSERT_TRUE(n.Empieza_Bucle());
  // A second start is refused while the loop runs, so loops cannot nest.
  EXPECT_FALSE(n.Empieza_Bucle());
  // Records the time of the change, from which the 500 ms are counted: 300 and 500 ms later the
  // loop goes on, and at 501 it ends.
  n.Camara_Cambiada();
  reloj += 300;
  EXPECT_TRUE(n.Paso_Bucle());
  reloj += 200;
  EXPECT_TRUE(n.Paso_Bucle());
  reloj += 1;
  EXPECT_FALSE(n.Paso_Bucle());
  // A false answer from Paso_Bucle only tells the caller to stop; the flag is cleared here.
  n.Termina_Bucle();
  EXPECT_FALSE(n.En_Bucle);
  // A held repeatable button keeps it and runs its command each tick.
  ASSERT_TRUE(n.Empieza_Bucle());
  // The second argument identifies who holds the mouse capture. The command stays pressed only
  // while Captura_Actual returns that same value.
  n.Boton_Pulsado(1336, 7);
  uintptr_t captura = 7;
  n.Captura_Actual = [&] { return captura; };
  const double p = dc.Inclinacion;
  reloj += 10;
  EXPECT_TRUE(n.Paso_Bucle());
  // The held command runs at its fine step, two thirds of a degree for each loop step.
  EXPECT_NEAR(dc.Inclinacion - p, 2.0 / 3 * kGrado_N3, 1e-12);
  // The capture no longer matches 7, so the button counts as released: the command is dropped and,
  // with no recent camera change, the loop ends.
  captura = 0;  // released elsewhere
  reloj += 10;
  EXPECT_FALSE(n.Paso_Bucle());
  EXPECT_EQ(n.Comanda_Pulsada, -1);
  // A plain command's press holds nothing.
  n.Boton_Pulsado(1306, 7);
  EXPECT_EQ(n.Comanda_Pulsada, -1);
}

// ---------------------------------------------------------------------------
TEST_F(Nucleo3D, NearestTrackPointByPixelDistance) {
  EXPECT_EQ(n.Punto_Track_Cercano(100, 100).Indice, -1);
  EXPECT_EQ(n.Punto_Track_Cercano(100, 100).Distancia, -1.0);
  Track("/v/uno.igc", 3);
  // The points show at offsets (3, 4), (5, 1) and (-5, -1) from (100, 100):
  // 7, 6 and 6 away; the first of the equal ones stays.
  const vector2D pantalla[] = {{103.9, 104.2}, {105.5, 101.0}, {95.0, 99.0}};
  int k = 0;
  // Answers by order of call and ignores the coordinate, so it relies on the search projecting
  // each point once, from the first to the last.
  n.Proyecta_Pantalla = [&](const TPuntoCoord&, vector2D& w) { w = pantalla[k++ % 3]; };
  const TNucleo_Frame_3D::TCercano c = n.Punto_Track_Cercano(100, 100);
  // Offsets are truncated and then added: 5.5 and 1.0 give 5 + 1 = 6, and 3.9 and 4.2 give 3 + 4 =
  // 7.
  EXPECT_EQ(c.Distancia, 6.0);
  EXPECT_EQ(c.Indice, visor.Vuelos.Primer_Indice());
  EXPECT_EQ(c.Punto, 1);
}

TEST_F(Nucleo3D, BackgroundColoursGlobeTilesAndSprites) {
  const TColorIG abajo = TColorIG::TColorIG_RGB(10, 20, 30), arriba = TColorIG::TColorIG_RGB(200, 100, 50);
  // The first argument is the background type: 0 uses the lower colour for the sky and the clear,
  // 1 the upper colour for the sky and the lower for the fog, 3 black, and 2 takes its colours
  // from a picture.
  TColoresFondo3D c = Colores_Fondo_3D(0, abajo, arriba, nullptr);
  EXPECT_TRUE(c.Cambia_Borrado);
  EXPECT_EQ(c.Borrado.valor, abajo.valor);
  EXPECT_EQ(c.Cielo.valor, abajo.valor);
  c = Colores_Fondo_3D(1, abajo, arriba, nullptr);
  EXPECT_FALSE(c.Cambia_Borrado);
  EXPECT_EQ(c.Cielo.valor, arriba.valor);
  EXPECT_EQ(c.Niebla.valor, abajo.valor);
  c = Colores_Fondo_3D(3, abajo, arriba, nullptr);
  EXPECT_EQ(c.Cielo.valor, TColorIG::Negro().valor);
  EXPECT_EQ(c.Borrado.valor, TColorIG::Negro().valor);
  // Without a picture type 2 cannot read any colours, so the sky falls back to the lower colour
  // and the clear colour is left alone.
  c = Colores_Fondo_3D(2, abajo, arriba, nullptr);  // unreadable picture
  EXPECT_FALSE(c.Cambia_Borrado);
  EXPECT_EQ(c.Cielo.valor, abajo.valor);
  // A BMP is stored bottom-up: blue top row, green bottom row.
  QImage imagen(4, 3, QImage::Format_RGB888);
  // The middle row stays red, so a colour taken from the wrong row would show.
  imagen.fill(Qt::red);
  for (int x = 0; x < 4; ++x) {
    imagen.setPixelColor(x, 0, QColor(0, 0, 255));
    imagen.setPixelColor(x, 2, QColor(0, 255, 0));
  }
  ASSERT_TRUE(imagen.save(QString::fromStdString(dir.File("cielo.bmp")), "BMP"));
  TDibIGformat dibujo;
  DString error;
  ASSERT_TRUE(dibujo.Lee(dir.File("cielo.bmp").c_str(), error)) << error.Texto();
  c = Colores_Fondo_3D(2, abajo, arriba, &dibujo);
  EXPECT_TRUE(c.Cambia_Borrado);
  EXPECT_EQ(c.Cielo.valor, TColorIG::TColorIG_RGB(0, 0, 255).valor);
  EXPECT_EQ(c.Borrado.valor, TColorIG::TColorIG_RGB(0, 0, 255).valor);
  // The sky and the clear colour come from the picture's top row, the fog from its bottom row.
  EXPECT_EQ(c.Niebla.valor, TColorIG::TColorIG_RGB(0, 255, 0).valor);

  struct Caso {
    int w, h, columnas, filas, ancho, alto;
  };
  // Both sides must be large enough for the 4 x 2 split: one pixel less, 4095 wide or 2047 high,
  // gives 2 x 1. Tile sizes are whole divisions, so 4095 / 2 is 2047 and the last column is left
  // out.
  for (const Caso& g : {Caso{4096, 2048, 4, 2, 1024, 1024}, Caso{4095, 2048, 2, 1, 2047, 2048},
                        Caso{8192, 2047, 2, 1, 4096, 2047}}) {
    SCOPED_TRACE(g.w);
    const TRepartoGlobo r = Reparto_Globo(g.w, g.h);
    EXPECT_EQ(r.Columnas, g.columnas);
    EXPECT_EQ(r.Filas, g.filas);
    EXPECT_EQ(r.Ancho_Tesela, g.ancho);
    EXPECT_EQ(r.Alto_Tesela, g.alto);
  }
  // Sprites need 32 bits with alpha: a 24-bit target gives none.
  QImage rgb(8, 8, QImage::Format_RGB888), argb(8, 8, QImage::Format_ARGB32);
  rgb.fill(Qt::white);
  argb.fill(QColor(255, 0, 0, 128));
  ASSERT_TRUE(rgb.save(QString::fromStdString(dir.File("target24.png")), "PNG"));
  ASSERT_TRUE(argb.save(QString::fromStdString(dir.File("target32.png")), "PNG"));
  TDibIGformat t24, t32;
  ASSERT_TRUE(t24.Lee(dir.File("target24.png").c_str(), error));
  ASSERT_TRUE(t32.Lee(dir.File("target32.png").c_str(), error));
  EXPECT_FALSE(Sprite_Valido(&t24));
  EXPECT_TRUE(Sprite_Valido(&t32));
  // A missing picture is answered with false, so callers may pass a null pointer.
  EXPECT_FALSE(Sprite_Valido(nullptr));
}
