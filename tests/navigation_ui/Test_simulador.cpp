// The position simulator of the 3D view: its motion, controls and recording,
// the joystick mapping of gps.ini, a joystick fed with event records through
// a pipe, and the control bar with its value sliders driven by synthesised
// mouse events offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>

#include <linux/joystick.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Idioma_gps.h"
#include "Plat_joystick.h"
#include "Punt_utm.h"
#include "Simulador.h"
#include "Test_util.h"
#include "Unit_frame_control_simulador.h"
#include "Vol_gps.h"

namespace prueba_simulador {

constexpr double kPi = std::numbers::pi;
constexpr double kGrado = kPi / 180;

// Fixture that runs the tests on a private configuration. The globals config and Config_Joystick
// are replaced in SetUp and put back in TearDown, so a test may change units, modes or the axis
// mapping without affecting the next one.
class Simulador : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_config_ = config;
    ini_ = carpeta_.File("gps.ini");
    cfg_ = test::Config_Nueva(ini_);
    config = cfg_.get();
    // A new mapping has not been read yet, so the next Lee goes to this test's gps.ini and not to
    // values left by an earlier test.
    Config_Joystick = TConfigJoystick();
    inicio_.Pon_Ahora();
    // Whole seconds: the clock's fraction would round the steps' lengths.
    inicio_.Segundo = std::floor(inicio_.Segundo);
    // The start lies ten minutes in the past, so the seconds that the tests pass to En are
    // simulated times and need no waiting.
    inicio_.Resta(TDifTemps(600));
  }
  void TearDown() override {
    // The recording test installs a callback that captures its own local vector by reference. It
    // has to be removed here, because that vector is gone once the test body ends.
    simulador::Pon_Envio_Posiciones(nullptr);
    Config_Joystick = TConfigJoystick();
    // The global pointer goes back before cfg_ is destroyed with the fixture's members, so config
    // never points to a dead object.
    config = anterior_config_;
  }
  // Longitude 2 lies well inside UTM zone 31 (0 to 6 degrees east), so moves of some hundred
  // metres stay in the zone and UTM coordinates can simply be subtracted.
  TPuntoCoord Origen() const { return TPuntoCoord(2.0, 41.5, 1000.f); }
  TTempsUTC En(double s) const {
    TTempsUTC t = inicio_;
    t.Suma(TDifTemps(s));
    return t;
  }
  // Metres east and north from a to b in a's UTM zone.
  static vector2D Metros(const TPuntoCoord& a, const TPuntoCoord& b) {
    TPuntoUTM ua, ub;
    EXPECT_TRUE(a.A_UTM(ua));
    EXPECT_TRUE(b.A_UTM(ub));
    return vector2D(ub.x - ua.x, ub.y - ua.y);
  }

  // Members are destroyed in reverse order: the configuration cfg_ goes first, while the folder
  // with its gps.ini still exists.
  test::Temp_Dir carpeta_;
  std::string ini_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  TTempsUTC inicio_;
};

// ---- motion ----

TEST_F(Simulador, StepsMoveByTheSpeedAndTheWindInUtm) {
  struct Caso {
    const char* nombre;
    double velocidad, rumbo, viento, dir_viento, dt;
    double este, norte;
  };
  // Angles are in radians, anticlockwise from east, and the wind's angle is the one it pushes
  // towards: 5 m/s at pi gives 5 * cos(pi) = -5 m east. In the last two rows both speed and wind
  // are set, so a step that wrongly moved would show.
  const Caso casos[] = {
      {"heading 0 is east", 10, 0, 0, 0, 1, 10, 0},
      {"heading pi/2 is north", 10, kPi / 2, 0, 0, 1, 0, 10},
      {"wind from pi drifts west", 0, 0, 5, kPi, 1, -5, 0},
      {"two seconds", 10, kPi, 0, 0, 2, -20, 0},
      {"a pause over 100 s moves nothing", 10, 0, 5, 0, 101, 0, 0},
      {"an earlier time moves nothing", 10, 0, 5, 0, -1, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TSimulador s;
    s.Inicia(En(0), Origen(), c.rumbo);
    s.Velocidad = c.velocidad;
    s.Vel_Viento = c.viento;
    s.Dir_Viento = c.dir_viento;
    s.Avanza(En(c.dt));
    const vector2D m = Metros(Origen(), s.Posicion);
    EXPECT_NEAR(m.x, c.este, 1e-3);
    EXPECT_NEAR(m.y, c.norte, 1e-3);
    EXPECT_EQ(s.Posicion.Altitud, 1000.f);
    // The clock follows the step in every case: the next second moves again.
    s.Avanza(En(c.dt + 1));
    // The distance equals the plain sum of speed and wind because in these rows one of them is
    // zero or both point the same way: after the pause of 101 s, the next second moves 10 + 5 = 15
    // m. A new row with a crosswind would need a vector sum here.
    const vector2D m2 = Metros(Origen(), s.Posicion);
    EXPECT_NEAR(std::hypot(m2.x - m.x, m2.y - m.y), c.velocidad + c.viento, 1e-3);
  }
}

TEST_F(Simulador, VerticalModesTurnsAndSpeedClamp) {
  TSimulador s;
  s.Inicia(En(0), Origen(), 0);
  // Vertical mode 0: the vertical speed as set.
  s.Vario = -2;
  s.Avanza(En(1));
  EXPECT_FLOAT_EQ(s.Posicion.Altitud, 998.f);
  // Vertical mode 1: speed times pitch.
  s.Velocidad = 10;
  // The control's range of -1 to 1 covers 40 degrees of pitch each way, so 0.5 gives 20 degrees.
  // Using it also switches the vertical mode to 1, where the vertical speed set by hand is
  // replaced.
  s.Aplica_Control(CONTROL_CABECEO, 0.5);
  EXPECT_EQ(s.Modo_Vertical, 1);
  EXPECT_NEAR(s.Cabeceo, 20 * kGrado, 1e-12);
  s.Avanza(En(2));
  // The pitch in radians is used directly, without a sine: 10 * 0.349 = 3.49 m/s, which takes the
  // altitude from 998 to about 1001.49 m in one second.
  EXPECT_NEAR(s.Vario, 10 * 20 * kGrado, 1e-12);
  EXPECT_NEAR(s.Posicion.Altitud, 998 + 10 * 20 * kGrado, 1e-3);
  // A turn of radius 100 m at 10 m/s: the heading grows by 0.1 a second.
  s.Radio_Giro = 100;
  // The heading changes by speed * time / radius, here 10 * 1 / 100. A positive radius turns left,
  // as headings grow anticlockwise, and a radius of 0 means straight flight.
  s.Avanza(En(3));
  EXPECT_NEAR(s.Rumbo, 0.1, 1e-12);
  // Braking below 0 stops the vehicle, which stays until accelerated.
  s.Radio_Giro = 0;
  s.Acel = -30;
  // One second at -30 would take the speed from 10 to -20, so the clamp to 0 is what this step
  // checks. The following step, with no acceleration, must not bring the lost speed back.
  s.Avanza(En(4));
  EXPECT_EQ(s.Velocidad, 0);
  const TPuntoCoord parado = s.Posicion;
  s.Acel = 0;
  s.Avanza(En(5));
  EXPECT_EQ(s.Velocidad, 0);
  EXPECT_NEAR(Metros(parado, s.Posicion).x, 0, 1e-6);
  s.Acel = 2;
  s.Avanza(En(6));
  EXPECT_EQ(s.Velocidad, 2);
}

TEST_F(Simulador, Controls) {
  struct Caso {
    const char* nombre;
    int modo;
    double velocidad;
    int control;
    double valor;
    double radio, alabeo, acel;
  };
  // Full steering is 10 degrees, and the radius is -4 / sin(angle), about -23 m. It is negative
  // because a positive control value steers right, which lowers the heading.
  const double r10 = -4 / std::sin(10 * kGrado);
  // Mode 1 is flight and mode 2 is the car. In flight the radius is multiplied by speed / 30 above
  // 30 m/s, so 40 m/s gives about -30.7 m while 20 m/s leaves -23 m; the car has neither this
  // factor nor a bank. The first row steers 0.0005 * 10 degrees, about 0.00009 rad, which is too
  // little for a turn but still sets the bank. The accelerator rows fit 2 - 2 * value, and the
  // brake rows fit -5 + 5 * value.
  const Caso casos[] = {
      {"steering below 0.001 rad flies straight", 1, 40, CONTROL_DIRECCION, 0.0005, 0, 0.0005 * 10 * kGrado, 0},
      {"full steering in flight at 40 m/s", 1, 40, CONTROL_DIRECCION, 1, r10 * 40 / 30, 10 * kGrado, 0},
      {"full steering in flight at 20 m/s", 1, 20, CONTROL_DIRECCION, 1, r10, 10 * kGrado, 0},
      {"full steering in a car", 2, 40, CONTROL_DIRECCION, 1, r10, 0, 0},
      {"left steering turns left", 2, 10, CONTROL_DIRECCION, -0.5, 4 / std::sin(5 * kGrado), 0, 0},
      {"accelerator at rest", 1, 0, CONTROL_ACELERADOR, 0, 0, 0, 2},
      {"accelerator at 1", 1, 0, CONTROL_ACELERADOR, 1, 0, 0, 0},
      {"accelerator at -1", 1, 0, CONTROL_ACELERADOR, -1, 0, 0, 4},
      {"brake at rest", 1, 0, CONTROL_FRENO, 0, 0, 0, -5},
      {"brake at -1", 1, 0, CONTROL_FRENO, -1, 0, 0, -10},
      {"unknown kind", 1, 0, 7, -1, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The mode is read from the configuration and not from the simulator, so it has to be set
    // before the control is applied.
    config->ModoSimulador3D.Set_Valor(c.modo);
    TSimulador s;
    s.Inicia(En(0), Origen(), 0);
    s.Velocidad = c.velocidad;
    s.Aplica_Control(c.control, c.valor);
    EXPECT_NEAR(s.Radio_Giro, c.radio, 1e-9);
    EXPECT_NEAR(s.Alabeo, c.alabeo, 1e-12);
    EXPECT_NEAR(s.Acel, c.acel, 1e-12);
  }
}

TEST_F(Simulador, PlacingAPointAlongABearing) {
  TSimulador s;
  // The arguments are the start point, the climb angle, the bearing and the distance. Unlike
  // Rumbo, this bearing is measured clockwise from north, so pi / 2 is east.
  s.Desplaza_Punto(Origen(), 0, kPi / 2, 300);  // east, level
  vector2D m = Metros(Origen(), s.Posicion);
  EXPECT_NEAR(m.x, 300, 1e-3);
  EXPECT_NEAR(m.y, 0, 1e-3);
  s.Desplaza_Punto(Origen(), kPi / 6, 0, 300);  // north, climbing 30 degrees
  m = Metros(Origen(), s.Posicion);
  EXPECT_NEAR(m.x, 0, 1e-3);
  EXPECT_NEAR(m.y, 300 * std::cos(kPi / 6), 1e-3);
  // The slope of 300 m at 30 degrees rises 150 m, and a third of that, 50 m, is added to the
  // altitude. The horizontal part keeps its full 300 * cos(30 degrees), about 259.8 m.
  EXPECT_NEAR(s.Posicion.Altitud, 1000 + 150.0 / 3, 1e-3);
}

TEST_F(Simulador, RecordingKeepsAboutOnePointASecondAndSendsThem) {
  std::vector<std::pair<TDatosGPSActual, bool>> enviados;
  // The callback stores copies, so the positions can be compared after the step that sent them has
  // ended. A failed ASSERT in here leaves the callback only, not the test.
  simulador::Pon_Envio_Posiciones([&](const TVecDatosGPSActual& l, bool segundo) {
    ASSERT_EQ(l.Num_Elems(), 1);
    enviados.emplace_back(l.Elem_Const(0), segundo);
  });
  config->Enviar_Pos_Animacion.Set_Valor(2);
  TVolGPS track(nullptr);
  TSimulador s;
  TTempsUTC t;
  t.Pon_Ahora();
  s.Inicia(t, Origen(), 0);
  s.Velocidad = 10;
  s.Track = &track;
  s.Grabando = true;
  // Ten steps a second for 2.5 s.
  for (int i = 1; i <= 25; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The time is read again after the sleep instead of adding 0.1 s, since a sleep may last
    // longer than asked.
    t.Pon_Ahora();
    s.Avanza(t);
    if (i == 1) EXPECT_EQ(track.Num_Puntos(), 1);  // the first point at once
  }
  // With the first point at about 0.1 s and gaps of at least one second, 2.5 s leaves room for
  // points near 0.1, 1.1 and 2.1 s. Late wake-ups can push the last one out, hence two or three.
  EXPECT_GE(track.Num_Puntos(), 2);
  EXPECT_LE(track.Num_Puntos(), 3);
  for (int i = 1; i < track.Num_Puntos(); ++i)
    EXPECT_GE(track.Punto(i).Hora.Diferencia(track.Punto(i - 1).Hora).Seg, 1.0);
  const TPuntVol& u = track.Ultimo_Punto();
  EXPECT_EQ(u.Alt_GPS, u.Coord.Altitud);
  EXPECT_EQ(u.Alt_Baro, u.Coord.Altitud);
  // One message goes out for each recorded point, not for each of the 25 steps.
  ASSERT_EQ(int(enviados.size()), track.Num_Puntos());
  EXPECT_TRUE(enviados.back().second);
  EXPECT_NEAR(enviados.back().first.Coord.Distancia(u.Coord, 1), 0, 1e-6);
  // Not sending: recorded only.
  config->Enviar_Pos_Animacion.Set_Valor(0);
  // The wait exceeds the one-second gap, so the next step must record a point. The count n is
  // taken before that step and equals the messages sent so far, which must not grow.
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  t.Pon_Ahora();
  const int n = track.Num_Puntos();
  s.Avanza(t);
  EXPECT_EQ(track.Num_Puntos(), n + 1);
  EXPECT_EQ(int(enviados.size()), n);
}

// ---- joystick mapping ----

TEST_F(Simulador, JoystickMappingDefaultsAreWrittenAndReadOnce) {
  DString v;
  EXPECT_FALSE(config->Lee_Valor(v, "Joystick", "Axis1"));
  // With no Joystick section in the new file, Lee keeps the built-in mapping and also writes it
  // out, which the loop below checks key by key.
  Config_Joystick.Lee();
  EXPECT_EQ(std::vector<int>(Config_Joystick.Ejes, Config_Joystick.Ejes + 3), (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(std::vector<int>(Config_Joystick.Botones, Config_Joystick.Botones + 4), (std::vector<int>{5, 3, 6, 0}));
  struct Clave {
    const char* nombre;
    const char* valor;
  };
  for (const Clave& c : {Clave{"Axis1", "1"}, Clave{"Axis2", "4"}, Clave{"Axis3", "2"}, Clave{"Button1", "5"},
                         Clave{"Button2", "3"}, Clave{"Button3", "6"}, Clave{"Button4", "0"}}) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(config->Lee_Valor(v, "Joystick", c.nombre));
    EXPECT_STREQ(v.Texto(), c.valor);
  }
  // The options page changes a value and stores it; the file is not read again.
  config->Graba_Valor("Joystick", "Axis3", "6");
  Config_Joystick.Ejes[1] = 0;
  // Graba stores the whole mapping, not just the changed axis: the 6 written straight to the file
  // for Axis3 is replaced by the 2 held in memory, as the fresh mapping shows further down.
  Config_Joystick.Graba();
  Config_Joystick.Lee();
  EXPECT_EQ(Config_Joystick.Ejes[1], 0);
  EXPECT_EQ(Config_Joystick.Ejes[2], 2);
  ASSERT_TRUE(config->Lee_Valor(v, "Joystick", "Axis2"));
  EXPECT_STREQ(v.Texto(), "0");
  // A fresh mapping reads the stored values; a text that is no number is 0.
  config->Graba_Valor("Joystick", "Button4", "abc");
  TConfigJoystick otra;
  otra.Lee();
  EXPECT_EQ(otra.Ejes[1], 0);
  EXPECT_EQ(otra.Ejes[2], 2);
  EXPECT_EQ(otra.Botones[3], 0);
}

TEST_F(Simulador, NamesOfControlsAndActions) {
  std::vector<DString> ejes, botones;
  TConfigJoystick::Nombres_Ejes(ejes);
  TConfigJoystick::Nombres_Botones(botones);
  // The position in these lists is the number stored in the mapping, so the default axes 1, 4, 2
  // select steering, pitch and accelerator. Reordering the names would mislabel stored settings.
  ASSERT_EQ(ejes.size(), 7u);
  ASSERT_EQ(botones.size(), 7u);
  EXPECT_STREQ(ejes[0].Texto(), Idioma_DorodEDE.Texto(163));
  EXPECT_STREQ(ejes[1].Texto(), Idioma_3D.Texto(2));
  EXPECT_STREQ(ejes[2].Texto(), "Accelerate");
  EXPECT_STREQ(ejes[3].Texto(), "Brake");
  // The comparison is exact, so the two blanks and the spelling have to match the program's text.
  EXPECT_STREQ(ejes[5].Texto(), "Left  paraglider break");
  EXPECT_STREQ(ejes[6].Texto(), "Right paraglider break");
  EXPECT_STREQ(botones[1].Texto(), Idioma_Balizas.Texto(4));
  EXPECT_STREQ(botones[4].Texto(), "Brake");
  EXPECT_STREQ(botones[5].Texto(), Idioma_3D.Texto(46));
}

// A joystick device fed with js_event records through a pipe, read as the
// 3D view's joystick reads it (axes scaled to -1..1, the previous buttons).
class JoystickTubo {
 public:
  JoystickTubo() {
    int fd[2];
    EXPECT_EQ(pipe(fd), 0);
    // The read end is handed over to the device; this class keeps and closes only the write end.
    disp_.Adopta(fd[0]);
    escritura_ = fd[1];
  }
  ~JoystickTubo() {
    if (escritura_ >= 0) close(escritura_);
  }
  void Eje(int n, int valor) { Envia(JS_EVENT_AXIS, n, valor); }
  void Boton(int n, bool pulsado) { Envia(JS_EVENT_BUTTON, n, pulsado ? 1 : 0); }
  void Desenchufa() {
    close(escritura_);
    // The -1 keeps the destructor from closing the same descriptor again, when its number might
    // already belong to another file.
    escritura_ = -1;
  }
  // Lee_Joystick takes this class through this signature alone, as there is no common base. The
  // previous buttons are handed out before the update, so the caller can find the presses and
  // releases by comparing both masks. On failure the axes and buttons stay untouched.
  bool Lee(double& x, double& y, double& z, int& botones, int& previos) {
    previos = previos_;
    if (!disp_.Actualiza()) return false;
    x = disp_.Eje(0) / 32767.0;
    y = disp_.Eje(1) / 32767.0;
    z = disp_.Eje(2) / 32767.0;
    botones = previos_ = int(disp_.Bits_Botones());
    return true;
  }

 private:
  void Envia(uint8_t tipo, uint8_t n, int16_t valor) {
    js_event e{};
    e.type = tipo;
    e.number = n;
    e.value = valor;
    // The records are small enough to wait in the pipe's buffer, so writing and reading can take
    // turns in one thread without blocking.
    ASSERT_EQ(write(escritura_, &e, sizeof e), ssize_t(sizeof e));
  }
  plat::TDispositivoJoystick disp_;
  int escritura_ = -1;
  int previos_ = 0;
};

TEST_F(Simulador, FlownWithAJoystickThroughAPipe) {
  TSimulador s;
  s.Inicia(En(0), Origen(), kPi / 2);
  s.Velocidad = 20;
  JoystickTubo j;
  std::vector<int> pulsadas, soltadas;
  // Full right steering, pitch down a quarter, throttle at rest.
  j.Eje(0, 32767);
  j.Eje(1, -8192);
  j.Eje(2, 0);
  // The reading starts the acceleration afresh with the drag, 5 % of the speed, and adds the
  // accelerator's part: -1 + 2 = 1 m/s2. The pitch is -8192 / 32767 * 40, about -10 degrees.
  s.Lee_Joystick(j, pulsadas, soltadas);
  EXPECT_TRUE(s.Joystick_Presente);
  EXPECT_EQ(s.Modo_Vertical, 1);
  EXPECT_NEAR(s.Radio_Giro, -4 / std::sin(10 * kGrado), 1e-6);
  EXPECT_NEAR(s.Cabeceo, -8192 / 32767.0 * 40 * kGrado, 1e-9);
  // The accelerator's drag, then its rest value.
  EXPECT_NEAR(s.Acel, -20 * 0.05 + 2, 1e-9);
  EXPECT_EQ(s.Freno_Izquierdo, -1.0);

  // Up (button 1) held for two reads: 10 m each; button 2 (action 3) is
  // handed to the 3D view when pressed and when released.
  j.Boton(0, true);
  j.Boton(1, true);
  s.Lee_Joystick(j, pulsadas, soltadas);
  // A held button acts again on each read for up and down, but action 3 is reported once, at the
  // press. The list still holds its 3 after this second read, so Lee_Joystick appends and leaves
  // clearing to the caller.
  s.Lee_Joystick(j, pulsadas, soltadas);
  EXPECT_FLOAT_EQ(s.Posicion.Altitud, 1020.f);
  EXPECT_EQ(pulsadas, std::vector<int>{3});
  EXPECT_TRUE(soltadas.empty());
  j.Boton(0, false);
  j.Boton(1, false);
  j.Boton(2, true);  // down
  s.Lee_Joystick(j, pulsadas, soltadas);
  EXPECT_FLOAT_EQ(s.Posicion.Altitud, 1010.f);
  EXPECT_EQ(pulsadas, std::vector<int>{3});
  // The release of the up button (action 5) is reported although its press was not, and the
  // entries follow the button order.
  EXPECT_EQ(soltadas, (std::vector<int>{5, 3}));

  // Axis 2 without a control: the Y axis does nothing and the vertical mode is 0.
  Config_Joystick.Ejes[1] = CONTROL_NINGUNO;
  // The pitch from the first read is still there, because an unmapped axis does not reset it. It
  // is cleared by hand so that any effect of the full Y deflection would show.
  s.Cabeceo = 0;
  j.Eje(1, 32767);
  s.Lee_Joystick(j, pulsadas, soltadas);
  EXPECT_EQ(s.Modo_Vertical, 0);
  EXPECT_EQ(s.Cabeceo, 0);

  // Both paraglider brakes on axes steer by their difference.
  Config_Joystick.Ejes[0] = CONTROL_FRENO_IZQUIERDO;
  Config_Joystick.Ejes[1] = CONTROL_FRENO_DERECHO;
  j.Eje(0, 32767);
  j.Eje(1, 0);
  s.Lee_Joystick(j, pulsadas, soltadas);
  // Left minus right is 1 - 0 = 1, the same as full right steering.
  EXPECT_NEAR(s.Radio_Giro, -4 / std::sin(10 * kGrado), 1e-6);

  // Unplugged: not present, the acceleration reset, the rest kept.
  j.Desenchufa();
  s.Lee_Joystick(j, pulsadas, soltadas);
  EXPECT_FALSE(s.Joystick_Presente);
  EXPECT_EQ(s.Acel, 0);
  // The turn goes on with the last radius after the device is lost, while the acceleration, 1
  // before, drops to 0.
  EXPECT_NEAR(s.Radio_Giro, -4 / std::sin(10 * kGrado), 1e-6);
}

// ---- control bar ----

// Mouse and key events as the window system sends them.
void Raton(QWidget& w, QEvent::Type tipo, QPoint p, Qt::MouseButtons botones) {
  // The argument botones is the state after the event: the left button for a press or a drag, none
  // for a release. sendEvent delivers at once, so the effects can be checked right after the call.
  QMouseEvent e(tipo, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::LeftButton, botones, {});
  QApplication::sendEvent(&w, &e);
}
void Pulsa(QWidget& w, QPoint p) { Raton(w, QEvent::MouseButtonPress, p, Qt::LeftButton); }
void Suelta(QWidget& w, QPoint p) { Raton(w, QEvent::MouseButtonRelease, p, Qt::NoButton); }
void Doble_Clic(QWidget& w, QPoint p) {
  // Qt delivers a double click as press, release, double click, release, so the widget's handling
  // of a single press runs here too.
  Pulsa(w, p);
  Suelta(w, p);
  Raton(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
  Suelta(w, p);
}
void Tecla(QWidget& w, int tecla) {
  QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Presses the mouse at y, moves it to y + dy and runs `ticks` timer ticks.
void Arrastra(TFrame_Control_Parametro_Sim& f, int dy, int ticks) {
  Pulsa(f, QPoint(20, 14));
  Raton(f, QEvent::MouseMove, QPoint(20, 14 + dy), Qt::LeftButton);
  // The ticks are called directly because no event loop runs during the test. The number of steps
  // is therefore exact and does not depend on the machine's speed.
  for (int i = 0; i < ticks; ++i) f.TimerSimTimer();
  Suelta(f, QPoint(20, 14 + dy));
}

TEST_F(Simulador, SliderDragsAtARateWithinItsLimits) {
  TSimulador s;
  s.Inicia(En(0), Origen(), 0);
  TFrame_Control_Simulador barra;
  std::vector<TVolGPS*> tracks;
  barra.Inicializa(&s, [&](TVolGPS* t) { tracks.push_back(t); });
  barra.show();
  TFrame_Control_Parametro_Sim& vel = *barra.Frame_Control_Parametro_Sim_Speed;

  s.Velocidad = 10;
  Arrastra(vel, -10, 20);  // 10 pixels up for a second
  // Each tick adds the pixels dragged up divided by 300: 20 * 10 / 300 = 0.67 m/s. Dragging down
  // works four times as fast, so the second drag takes off 2.67 m/s.
  EXPECT_NEAR(s.Velocidad, 10 + 20 * 10 / 300.0, 1e-9);
  s.Velocidad = 10;
  Arrastra(vel, 10, 20);
  EXPECT_NEAR(s.Velocidad, 10 - 4 * 20 * 10 / 300.0, 1e-9);
  EXPECT_FALSE(vel.Pulsado());
  EXPECT_FALSE(vel.TimerSim->isActive());

  struct Caso {
    const char* nombre;
    TFrame_Control_Parametro_Sim* f;
    double inicio;
    int dy;
    double fin;
  };
  // The drags are long enough to pass the limit. From 999, for instance, 40 ticks of 100 / 300
  // would reach about 1012 without the clamp.
  const Caso casos[] = {
      {"speed not below 0", barra.Frame_Control_Parametro_Sim_Speed, 1, 100, 0},
      {"speed not above 1000", barra.Frame_Control_Parametro_Sim_Speed, 999, -100, 1000},
      {"altitude not above 20000", barra.Frame_Control_Parametro_Sim_Altura, 19999, -100, 20000},
      {"altitude not below 0", barra.Frame_Control_Parametro_Sim_Altura, 5, 100, 0},
      {"vertical speed not above 50", barra.Frame_Control_Parametro_Vario, 49.9, -1000, 50},
      {"vertical speed not below -50", barra.Frame_Control_Parametro_Vario, -49.9, 1000, -50},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.f->Pon_Valor(c.inicio);
    Arrastra(*c.f, c.dy, 40);
    EXPECT_NEAR(c.f->Valor(), c.fin, 1e-4);
  }
  // The sliders write into the simulator itself. These values come from the last altitude row and
  // the last vertical speed row, so they depend on the order of the table.
  EXPECT_NEAR(s.Posicion.Altitud, 0, 1e-4);
  EXPECT_NEAR(s.Vario, -50, 1e-9);
}

TEST_F(Simulador, SliderShowsTheValueInTheUsersUnitAndTakesTypedValues) {
  config->Unidad_Velocidad.Set_Valor(21);  // km/h
  TSimulador s;
  s.Inicia(En(0), Origen(), 0);
  s.Velocidad = 10;
  TFrame_Control_Simulador barra;
  barra.Inicializa(&s, [](TVolGPS* t) { delete t; });
  barra.show();
  TFrame_Control_Parametro_Sim& vel = *barra.Frame_Control_Parametro_Sim_Speed;
  // The painted text: 36 km/h with the unit's name, black while pressed.
  QImage suelto = vel.grab().toImage();
  // Ultimo_Texto holds the text of the last painting, so the grab above has to come first.
  EXPECT_STREQ(vel.Ultimo_Texto().Texto(), vel.Texto_Valor(true).Texto());
  EXPECT_NE(std::string(vel.Ultimo_Texto().Texto()).find("36"), std::string::npos);
  EXPECT_NE(std::string(vel.Ultimo_Texto().Texto()).find("Km/h"), std::string::npos);
  // The corner pixel lies away from the text and shows the background.
  EXPECT_NE(suelto.pixelColor(vel.width() - 1, vel.height() - 1), QColor(Qt::black));
  Pulsa(vel, QPoint(20, 14));
  QImage pulsado = vel.grab().toImage();
  EXPECT_EQ(pulsado.pixelColor(vel.width() - 1, vel.height() - 1), QColor(Qt::black));
  Suelta(vel, QPoint(20, 14));

  // Typed: "50" km/h, then a value beyond the limit, which stays.
  struct Caso {
    const char* texto;
    double valor;
  };
  // Typed values are in the user's unit and are divided by 3.6: 7200 km/h becomes 2000 m/s, beyond
  // the 1000 that dragging allows. A decimal comma is accepted, 12,6 giving 3.5, and an empty text
  // counts as 0. The empty text has to stay last, since the check after the loop expects the
  // editor to open with 0.
  for (const Caso& c : {Caso{"50", 50 / 3.6}, Caso{"7200", 2000}, Caso{"12,6", 3.5}, Caso{"", 0}}) {
    SCOPED_TRACE(c.texto);
    Doble_Clic(vel, QPoint(20, 14));
    ASSERT_FALSE(vel.EditValor->isHidden());
    vel.EditValor->setText(QString::fromUtf8(c.texto));
    Tecla(*vel.EditValor, Qt::Key_Return);
    EXPECT_TRUE(vel.EditValor->isHidden());
    EXPECT_NEAR(s.Velocidad, c.valor, 1e-9);
  }
  // Escape applies the typed value too.
  Doble_Clic(vel, QPoint(20, 14));
  EXPECT_EQ(vel.EditValor->text(), QStringLiteral("0"));
  vel.EditValor->setText(QStringLiteral("18"));
  Tecla(*vel.EditValor, Qt::Key_Escape);
  EXPECT_NEAR(s.Velocidad, 5, 1e-9);
}

TEST_F(Simulador, BarRecordsIntoOneTrackAndSwitchesModes) {
  TSimulador s;
  s.Inicia(En(0), Origen(), 1.0);
  TFrame_Control_Simulador barra;
  std::vector<std::unique_ptr<TVolGPS>> lista;
  // The callback takes ownership of the new track, while the simulator and the bar go on using it
  // through a plain pointer.
  barra.Inicializa(&s, [&](TVolGPS* t) { lista.emplace_back(t); });
  barra.show();
  EXPECT_EQ(barra.CheckBoxCrearTrack->text(), QString::fromUtf8(Idioma_3D.Texto(8)));

  barra.CheckBoxCrearTrack->click();
  ASSERT_EQ(lista.size(), 1u);
  TVolGPS* track = lista[0].get();
  EXPECT_EQ(s.Track, track);
  EXPECT_TRUE(s.Grabando);
  // Ticking the box creates the track but records nothing yet; points come with the simulator's
  // steps.
  EXPECT_EQ(track->Num_Puntos(), 0);
  EXPECT_NE(std::string(track->Fichero.Texto()).find("simulated3D"), std::string::npos) << track->Fichero.Texto();
  barra.CheckBoxCrearTrack->click();
  EXPECT_FALSE(s.Grabando);
  barra.CheckBoxCrearTrack->click();
  EXPECT_TRUE(s.Grabando);
  // Ticking the box again resumes the same track, so a pause in recording does not split the
  // flight.
  EXPECT_EQ(lista.size(), 1u);
  EXPECT_EQ(s.Track, track);

  barra.BotIzquierda->click();
  // One click turns by 10 degrees (pi / 18). Left adds, as headings grow anticlockwise, and the
  // two clicks to the right end 10 degrees below the start.
  EXPECT_NEAR(s.Rumbo, 1.0 + kPi / 18, 1e-12);
  barra.BotDerecha->click();
  barra.BotDerecha->click();
  EXPECT_NEAR(s.Rumbo, 1.0 - kPi / 18, 1e-12);

  barra.CheckBoxSimCoches->click();
  EXPECT_EQ(config->ModoSimulador3D.Valor(), 2);
  barra.CheckBoxSimCoches->click();
  EXPECT_EQ(config->ModoSimulador3D.Valor(), 1);

  EXPECT_TRUE(barra.LabelJoystick->isHidden());
  s.Joystick_Presente = true;
  // The label does not follow the flag by itself; it changes when the bar is refreshed.
  barra.Refresca();
  EXPECT_FALSE(barra.LabelJoystick->isHidden());

  // The options item opens the simulator page for this simulator.
  TSimulador* abierto = nullptr;
  // The bar is initialised a second time, now with the optional third callback. It receives the
  // simulator by reference, so comparing addresses proves that it is this object and not a copy.
  barra.Inicializa(&s, [&](TVolGPS* t) { lista.emplace_back(t); }, [&](TSimulador& x) { abierto = &x; });
  barra.PopupItemCustomize->trigger();
  EXPECT_EQ(abierto, &s);
  EXPECT_EQ(barra.PopupItemCustomize->text(), QString::fromUtf8(Idioma_Menu.Texto(142)));
}

}  // namespace prueba_simulador
