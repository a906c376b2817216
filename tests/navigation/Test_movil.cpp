#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "Config_util.h"
#include "../routing/Mapa_prueba.h"
#include "Busca_camino.h"
#include "Contenedor.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Polilineas.h"
#include "Proy_utm.h"
#include "Proyeccion.h"
#include "Registra.h"
#include "Registro_formatos.h"
#include "Test_util.h"

namespace {

constexpr double kPi = std::numbers::pi;
const TPuntoCoord kOrigen(2.0, 41.5, 300.f);

// A point d metres from the origin along the course (radians from north).
TPuntoCoord En(double rumbo, double d) {
  TPuntoCoord c;
  kOrigen.Desplaza(c, rumbo, d);
  c.Altitud = 300.f;
  return c;
}

// Whole seconds an hour ago, so that no fix is far from the present.
TTempsUTC Base() {
  static const TTempsUTC base = [] {
    TTempsUTC t;
    t.Pon_Ahora();
    t.Segundo = 0;
    t.Resta(TDifTemps(3600));
    return t;
  }();
  return base;
}

TDatosGPSActual Fix(const TPuntoCoord& c, double segundos, double velocidad = -1) {
  TDatosGPSActual d;
  d.Coord = c;
  d.Alt_GPS = c.Altitud;
  d.Hora = Base();
  d.Hora.Suma(TDifTemps(segundos));
  d.Fix = true;
  d.Velocidad = velocidad;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

class Movil : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    Registra_Formatos_GPS();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
    movingmap::Pon_Acciones_Baliza({[this](const std::vector<std::string>& l) { sonado_.push_back(l); },
                                    [this](const std::string& p) {
                                      ejecutado_.push_back(p);
                                      return true;
                                    }});
  }
  void TearDown() override {
    movingmap::Pon_Acciones_Baliza({});
    movingmap::Pon_Sonidos_Ruta({});
    movingmap::Pon_Creador_Enviador(nullptr);
    movingmap::Libera_Enviador();
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }
  // A recording track whose file lies in the test folder.
  std::unique_ptr<TVolGPS> Track(const char* nombre) {
    auto t = std::make_unique<TVolGPS>(nullptr);
    t->Fichero = TStringNomFitx(carpeta_.File(nombre));
    return t;
  }
  std::vector<double> Segundos(const TVolGPS& t) {
    std::vector<double> s;
    for (int i = 0; i < t.Num_Puntos(); ++i) s.push_back(std::round(t.Punto(i).Hora.Diferencia(Base()).Seg));
    return s;
  }

  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
  std::vector<std::vector<std::string>> sonado_;
  std::vector<std::string> ejecutado_;
};

// ---- intake ----

TEST_F(Movil, AltitudeOfRmcFixesComesFromTheLastFix) {
  TDatosMovilMovingMap m(nullptr);
  TDatosGPSActual rmc = Fix(kOrigen, 0);
  rmc.Coord.Altitud = -9999.f;
  rmc.Textos[TEXTO_SENTENCIA] = "GPRMC,120000";
  // First fix: nothing to take from.
  ASSERT_TRUE(m.Anyade(rmc, true));
  EXPECT_LT(m.Ultimo_Dato.Coord.Altitud, -1000);

  TDatosGPSActual gga = Fix(En(0, 10), 1);
  gga.Coord.Altitud = 350.f;
  ASSERT_TRUE(m.Anyade(gga, true));
  rmc = Fix(En(0, 20), 2);
  rmc.Coord.Altitud = -9999.f;
  rmc.Textos[TEXTO_SENTENCIA] = "GPRMC,120002";
  ASSERT_TRUE(m.Anyade(rmc, true));
  EXPECT_EQ(m.Ultimo_Dato.Coord.Altitud, 350.f);
  EXPECT_EQ(m.Ultimo_Punto().Coord.Altitud, 350.f);
  // Not an RMC sentence: the missing altitude stays missing in the record.
  TDatosGPSActual gll = Fix(En(0, 30), 3);
  gll.Coord.Altitud = -9999.f;
  gll.Textos[TEXTO_SENTENCIA] = "GPGLL,";
  ASSERT_TRUE(m.Anyade(gll, true));
  EXPECT_LT(m.Ultimo_Dato.Coord.Altitud, -1000);
}

TEST_F(Movil, FixesDatedFarBackOrUndatedTakeThePresentTime) {
  struct Caso {
    const char* nombre;
    double edad;  // seconds before the present; < 0: no time at all
    bool ahora;
  } casos[] = {
      {"93 days less 10 s", 8035200 - 10, false},
      {"93 days and 10 s", 8035200 + 10, true},
      {"no time", -1, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TDatosMovilMovingMap m(nullptr);
    TDatosGPSActual d = Fix(kOrigen, 0);
    TTempsUTC ahora;
    ahora.Pon_Ahora();
    if (c.edad < 0) {
      d.Hora = TTempsUTC();
    } else {
      d.Hora = ahora;
      d.Hora.Resta(TDifTemps(c.edad));
    }
    ASSERT_TRUE(m.Anyade(d, true));
    const double desfase = ahora.Diferencia(m.Ultimo_Punto().Hora).Seg;
    if (c.ahora)
      EXPECT_LT(std::fabs(desfase), 5.0);
    else
      EXPECT_NEAR(desfase, c.edad, 5.0);
  }
}

TEST_F(Movil, JumpFilterHoldsAFarFixUntilASecondConfirmsIt) {
  TDatosMovilMovingMap m(nullptr);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, 0), true));
  // 150 km away: held back.
  EXPECT_FALSE(m.Anyade(Fix(En(0, 150000), 10), true));
  EXPECT_TRUE(m.Sospechoso_Pendiente);
  EXPECT_LT(m.Ultimo_Punto().Coord.Distancia(kOrigen, 1), 1.0);
  // Far from both (and from the held one): it replaces the held fix.
  EXPECT_FALSE(m.Anyade(Fix(En(kPi, 150000), 20), true));
  EXPECT_TRUE(m.Sospechoso_Pendiente);
  EXPECT_LT(m.Punto_Sospechoso.Coord.Distancia(En(kPi, 150000), 1), 1.0);
  // Within 100 km and below 500 m/s of the held fix: accepted, the held one not added.
  EXPECT_TRUE(m.Anyade(Fix(En(kPi, 150000 + 4900), 30), true));
  EXPECT_FALSE(m.Sospechoso_Pendiente);
  const int n = m.Cola.Num_Puntos();
  EXPECT_LT(m.Cola.Punto(n - 1).Coord.Distancia(En(kPi, 154900), 1), 1.0);
  EXPECT_LT(m.Cola.Punto(n - 2).Coord.Distancia(kOrigen, 1), 1.0);

  // The speed limit: 100 km in 190 s is 526 m/s, in 210 s 476 m/s.
  TDatosMovilMovingMap v(nullptr);
  ASSERT_TRUE(v.Anyade(Fix(kOrigen, 0), true));
  EXPECT_FALSE(v.Anyade(Fix(En(0, 99000), 190), true));
  TDatosMovilMovingMap w(nullptr);
  ASSERT_TRUE(w.Anyade(Fix(kOrigen, 0), true));
  EXPECT_TRUE(w.Anyade(Fix(En(0, 99000), 210), true));
  // An invalid position and a fix that is not live are dropped.
  TDatosGPSActual malo = Fix(TPuntoCoord(), 300);
  EXPECT_FALSE(w.Anyade(malo, true));
  TDatosGPSActual viejo = Fix(En(0, 99100), 300);
  viejo.Vivo = false;
  EXPECT_FALSE(w.Anyade(viejo, true));
}

TEST_F(Movil, SameTimeFillsTheLastFixAndRecordsNothing) {
  auto t = Track("mismo.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  TDatosGPSActual a = Fix(kOrigen, 0);
  a.Satelites = -1;
  ASSERT_TRUE(m.Anyade(a, true));
  ASSERT_EQ(t->Num_Puntos(), 1);
  TDatosGPSActual b = Fix(En(0, 5), 0, 7.5);
  b.Satelites = 9;
  EXPECT_FALSE(m.Anyade(b, true));
  EXPECT_EQ(t->Num_Puntos(), 1);
  const TPuntVol u = m.Ultimo_Punto();
  EXPECT_EQ(u.Velocidad, 7.5f);
  EXPECT_EQ(u.Satelites, 9);
  EXPECT_LT(u.Coord.Distancia(kOrigen, 1), 1.0);  // the position stays the first's
  EXPECT_EQ(t->Punto(0).Satelites, 9);
}

TEST_F(Movil, TailTakesRepeatedSecondsWhenForcedAndHoldsEightPoints) {
  TDatosMovilMovingMap m(nullptr);
  EXPECT_EQ(m.Cola.Num_Puntos(), 8);
  ASSERT_TRUE(m.Anyade(Fix(kOrigen, 0), true));
  // A minute later the seconds field is the same.
  EXPECT_TRUE(m.Anyade(Fix(En(0, 100), 60), true));
  EXPECT_EQ(std::round(m.Ultimo_Punto().Hora.Diferencia(Base()).Seg), 60);
  EXPECT_FALSE(m.Anyade(Fix(En(0, 200), 120), false));
  EXPECT_EQ(std::round(m.Ultimo_Punto().Hora.Diferencia(Base()).Seg), 60);
  for (int i = 0; i < 20; ++i) {
    m.Anyade(Fix(En(0, 300 + 10.0 * i), 121 + i), true);
    EXPECT_EQ(m.Cola.Num_Puntos(), 8);
  }
}

// The tail's eight empty points have no time: the first fix, unforced, is
// taken whatever its seconds read, also 0 (as an empty point's), 0.04 and 59.98;
// a second fix at the same seconds is still a repeat.
TEST_F(Movil, FirstFixIsTakenWhateverItsSeconds) {
  for (double s : {0.0, 0.04, 59.98, 30.0}) {
    SCOPED_TRACE(s);
    TDatosMovilMovingMap m(nullptr);
    ASSERT_TRUE(m.Ultimo_Punto().Hora.Es_Nulo());
    EXPECT_TRUE(m.Anyade(Fix(kOrigen, s), false));
    EXPECT_NEAR(m.Ultimo_Punto().Hora.Diferencia(Base()).Seg, s, 0.002);
    EXPECT_LT(m.Ultimo_Punto().Coord.Distancia(kOrigen, 1), 1.0);
    EXPECT_FALSE(m.Anyade(Fix(En(0, 100), s + 60), false));
    EXPECT_NEAR(m.Ultimo_Punto().Hora.Diferencia(Base()).Seg, s, 0.002);
  }
}

// The main thread paints while the live thread feeds: the tail's points are
// dropped under the readers' lock, never under a reader.
TEST_F(Movil, ReadersOnAnotherThreadSeeWholePoints) {
  TDatosMovilMovingMap m(nullptr);
  std::atomic<bool> fin{false};
  std::atomic<int> lecturas{0};
  std::thread pintor([&] {
    while (!fin.load()) {
      TPuntoCoord c;
      m.Posicion_Actual(c, false, nullptr);
      const TPuntVol u = m.Ultimo_Punto();
      if (u.Coord.Es_Valida_Grados()) EXPECT_LT(u.Coord.Distancia(kOrigen, 1), 3000.0);
      lecturas.fetch_add(1);
    }
  });
  for (int i = 0; i < 300; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
  while (lecturas.load() < 10) std::this_thread::yield();
  fin.store(true);
  pintor.join();
  EXPECT_EQ(m.Cola.Num_Puntos(), 8);
}

// ---- motion ----

TEST_F(Movil, SpeedCourseAndOdometerFollowTheTail) {
  config->Total_Odometer.Set_Valor(1000.f);
  auto m = std::make_unique<TDatosMovilMovingMap>(nullptr);
  EXPECT_EQ(m->Odometro, 1000.0);
  // East at 10 m/s, computed from the positions (no speed in the records).
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(m->Anyade(Fix(En(kPi / 2, 10.0 * i), i), true));
  const double paso = En(kPi / 2, 0).Distancia(En(kPi / 2, 10), 1);
  const double este = kOrigen.Calcula_Rumbo(En(kPi / 2, 40));
  EXPECT_NEAR(m->Velocidad, paso, 0.01);
  EXPECT_NEAR(m->Rumbo, este, 0.001);
  // The odometer takes the speed of the fix before: the step out of the
  // first fix (speed 0) is not counted.
  EXPECT_NEAR(m->Odometro - 1000.0, 3 * paso, 0.01);
  EXPECT_NEAR(m->Odometro_Parcial, 3 * paso, 0.01);
  m->Anyade(Fix(En(kPi / 2, 40.4), 5), true);
  EXPECT_LT(m->Velocidad, 0.5);
  const double antes = m->Odometro_Parcial;
  // Below 0.5 m/s nothing is added.
  m->Anyade(Fix(En(kPi / 2, 40.8), 6), true);
  m->Anyade(Fix(En(kPi / 2, 50.0), 7), true);
  EXPECT_EQ(m->Odometro_Parcial, antes);
  // A step above 10000 m (allowed by the jump filter at 500 m/s) is no travel.
  EXPECT_GT(m->Velocidad, 0.5);
  m->Anyade(Fix(En(kPi / 2, 10100.0), 30), true);
  EXPECT_EQ(m->Odometro_Parcial, antes);
  // While still, the course is kept.
  m->Anyade(Fix(En(kPi / 2, 10100.0), 31), true);
  EXPECT_NEAR(m->Rumbo, este, 0.01);
  // The total is written at destruction.
  const double total = m->Odometro;
  m.reset();
  EXPECT_NEAR(config->Total_Odometer.Valor(), total, 0.01);
}

TEST_F(Movil, OdometerWrittenEveryFiveKilometres) {
  TDatosMovilMovingMap m(nullptr);
  // 50 m/s north: 100 fixes make 4950 m, the 102nd passes 5000 m.
  for (int i = 0; i <= 100; ++i) m.Anyade(Fix(En(0, 50.0 * i), i), true);
  EXPECT_EQ(config->Total_Odometer.Valor(), 0.f);
  m.Anyade(Fix(En(0, 50.0 * 101), 101), true);
  m.Anyade(Fix(En(0, 50.0 * 102), 102), true);
  EXPECT_GT(config->Total_Odometer.Valor(), 5000.f);
  m.Resetea_Odometro();
  EXPECT_EQ(m.Odometro, 0.0);
  EXPECT_EQ(config->Total_Odometer.Valor(), 0.f);
}

// ---- recording ----

TEST_F(Movil, TimeRuleReplacesTheLastPointUntilTwoSecondsPass) {
  auto t = Track("tiempo.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  std::vector<std::vector<double>> vistos;
  for (int i = 0; i < 8; ++i) {
    m.Anyade(Fix(En(0, 5.0 * i), i), true);
    vistos.push_back(Segundos(*t));
  }
  const std::vector<std::vector<double>> esperado = {
      {0}, {0, 1}, {0, 2}, {0, 2, 3}, {0, 2, 4}, {0, 2, 4, 5}, {0, 2, 4, 6}, {0, 2, 4, 6, 7}};
  EXPECT_EQ(vistos, esperado);
  EXPECT_EQ(t->Punto(0).Continua, 0);
  EXPECT_TRUE(t->Es_Track_Movil);
  EXPECT_EQ(t->Movil, &m);
}

TEST_F(Movil, DistanceRuleStandingStillOnlyMovesTheLastPoint) {
  config->Modo_Intervalo_Grabacion.Set_Valor(1);
  auto t = Track("quieto.TRK");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  for (int i = 0; i < 10; ++i) m.Anyade(Fix(kOrigen, i), true);
  EXPECT_EQ(Segundos(*t), (std::vector<double>{0, 9}));
  // Moving 101 m past the point before the last keeps a point.
  m.Anyade(Fix(En(0, 101), 10), true);
  EXPECT_EQ(Segundos(*t), (std::vector<double>{0, 9, 10}));
}

TEST_F(Movil, RecordingOffStartsANewSegmentLater) {
  auto t = Track("segmentos.TRK");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  m.Anyade(Fix(kOrigen, 0), true);
  m.Anyade(Fix(En(0, 10), 1), true);
  config->GravarTrack_MovingMap.Set_Valor(false);
  EXPECT_FALSE(TDatosMovilMovingMap::Grabando());
  m.Anyade(Fix(En(0, 20), 2), true);
  EXPECT_EQ(t->Num_Puntos(), 2);
  EXPECT_TRUE(m.Nuevo_Segmento);
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Modo_Intervalo_Grabacion.Set_Valor(3);
  EXPECT_FALSE(TDatosMovilMovingMap::Grabando());
  config->Modo_Intervalo_Grabacion.Set_Valor(0);
  m.Anyade(Fix(En(0, 30), 3), true);
  ASSERT_EQ(t->Num_Puntos(), 3);
  EXPECT_EQ(t->Punto(2).Continua, 0);
}

TEST_F(Movil, EveryKeptPointReachesTheFileAtOnceAndTheSaveIsLogged) {
  TRegistra registro("movil.log");
  TRegistra* anterior = Registro_Global.exchange(&registro);
  auto t = Track("crece.IGC");
  {
    TDatosMovilMovingMap m(nullptr);
    m.Asigna_Track(t.get());
    for (int i = 0; i < 12; ++i) {
      m.Anyade(Fix(En(0, 5.0 * i), i), true);
      // The file holds every point but the provisional last one.
      TVolGPS leido(nullptr);
      DString error;
      std::vector<double> en_disco;
      if (t->Num_Puntos() >= 2) {
        ASSERT_TRUE(leido.Abre(t->Fichero.Texto(), error, nullptr)) << error.Texto();
        en_disco = Segundos(leido);
      }
      std::vector<double> esperado = Segundos(*t);
      esperado.pop_back();
      SCOPED_TRACE(i);
      EXPECT_EQ(en_disco, esperado);
    }
    EXPECT_TRUE(t->Esta_Modificado());  // the provisional point is not on disk
  }
  Registro_Global.store(anterior);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  // The minute save ran once, for the first kept point (two points, one saved).
  EXPECT_NE(log.find("Starts recording MovingMap track n=2 " + std::string(t->Fichero.Texto())), std::string::npos)
      << log;
  EXPECT_NE(log.find("MovingMap track saved t="), std::string::npos);
  EXPECT_NE(log.find("ms, n=2"), std::string::npos);
  EXPECT_EQ(log.find("Starts recording MovingMap track n=3"), std::string::npos);
}

// Points kept between minute saves are appended under the header of the first
// save; ending the recording (switched off, or the port disconnects) saves it
// whole, so the header counts and bounds what the file holds.
TEST_F(Movil, EndingTheRecordingRewritesTheIgcHeader) {
  for (bool por_desconexion : {false, true}) {
    SCOPED_TRACE(por_desconexion);
    auto t = Track(por_desconexion ? "desconecta.IGC" : "apaga.IGC");
    TDatosMovilMovingMap m(nullptr);
    m.Asigna_Track(t.get());
    m.Conectado = true;
    for (int i = 0; i < 12; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
    auto cabecera = [&](const char* clave) {
      const std::string f = test::Read_File(t->Fichero.Texto());
      const size_t p = f.find(clave);
      return p == std::string::npos ? std::string() : f.substr(p, f.find('\r', p) - p);
    };
    EXPECT_EQ(cabecera("LXSX POINTSCOUNT:"), "LXSX POINTSCOUNT:1");  // the first save's
    if (por_desconexion)
      m.Desconecta();
    else
      m.Conmuta_Grabacion(nullptr);
    TVolGPS leido(nullptr);
    DString error;
    ASSERT_TRUE(leido.Abre(t->Fichero.Texto(), error, nullptr)) << error.Texto();
    ASSERT_GE(leido.Num_Puntos(), 3);
    EXPECT_EQ(cabecera("LXSX POINTSCOUNT:"), "LXSX POINTSCOUNT:" + std::to_string(leido.Num_Puntos()));
    // The box spans the points written, 5 m a fix to the north: more than
    // the first point alone (5 m of latitude is 0.000045 degrees).
    const std::string caja = cabecera("LXSX COORDBOX:");
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(std::sscanf(caja.c_str(), "LXSX COORDBOX:%lf,%lf,%lf,%lf", &x0, &y0, &x1, &y1), 4) << caja;
    EXPECT_GT(std::fabs(y1 - y0) + std::fabs(x1 - x0), 0.00004) << caja;
    // Nothing new since: the next end saves nothing.
    const std::string antes = test::Read_File(t->Fichero.Texto());
    m.Cierra_Grabacion();
    EXPECT_EQ(test::Read_File(t->Fichero.Texto()), antes);
    config->GravarTrack_MovingMap.Set_Valor(true);
  }
}

// The newest fix replaces the provisional last point in place, so the number
// of points stays; the drawing must still project the new point, or the track
// ends in a line to the projection's origin (due south of the mobile in UTM).
TEST_F(Movil, TheReplacedLastPointIsProjectedForDrawing) {
  auto t = Track("proyeccion.TRK");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  TProyeccion utm;
  utm.Asigna_Tipo(TProyeccionUTM::Numero_Proyeccion);
  utm.Asigna_Zona(TZonaUTM(31, 'T'));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    m.Anyade(Fix(En(0, 1.0 * i), i), true);  // 1 m a fix: the rule keeps few
    t->Proyecta_Puntos(&utm);
    const int n = t->Num_Puntos();
    for (int k = 0; k < n; ++k) {
      vector3D esperado(0, 0, 0);
      ASSERT_TRUE(utm.Grados_a_Proyeccion(t->Punto(k).Coord, esperado, -1));
      EXPECT_NEAR(t->Posiciones_Punto(k).Pos_Proyectada.x, esperado.x, 0.01) << k;
      EXPECT_NEAR(t->Posiciones_Punto(k).Pos_Proyectada.y, esperado.y, 0.01) << k;
    }
  }
}

// A track read from a file keeps its points in one block: the provisional
// point must leave it without being freed under the recorder.
TEST_F(Movil, RecordingOntoALoadedTrackAppendsAfterItsPoints) {
  auto t = Track("cargado.TRK");
  t->Puntos.Reserva(5, true);
  for (int i = 0; i < 5; ++i) {
    TPuntVol& p = t->Puntos.Nuevo_Elem();
    p.Asigna_Padre(t.get());
    p.Coord = En(kPi, 100.0 * (5 - i));
    p.Hora = Base();
    p.Hora.Suma(TDifTemps(-100.0 + i));
  }
  t->Recalculate(true);
  ASSERT_TRUE(t->Puntos.Es_Contiguo());
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  ASSERT_TRUE(m.Anexa_Puntos_Fijos());
  EXPECT_EQ(test::Read_File(t->Fichero.Texto()).empty(), false);
  EXPECT_EQ(t->Num_Puntos(), 5);
  for (int i = 0; i < 8; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
  EXPECT_EQ(t->Num_Puntos(), 5 + 5);  // the loaded points, then 0 2 4 6 7
  TVolGPS leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Abre(t->Fichero.Texto(), error, nullptr)) << error.Texto();
  std::vector<double> esperado = Segundos(*t);
  esperado.pop_back();
  EXPECT_EQ(Segundos(leido), esperado);
}

TEST_F(Movil, KilledRecorderLeavesEveryKeptPointOnDisk) {
  const std::string fichero = carpeta_.File("matado.IGC");
  constexpr int kFixes = 25;
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    close(tubo[0]);
    TVolGPS t(nullptr);
    t.Fichero = TStringNomFitx(fichero);
    TDatosMovilMovingMap m(nullptr);
    m.Asigna_Track(&t);
    for (int i = 0; i < kFixes; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
    const char listo = 'x';
    if (write(tubo[1], &listo, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(tubo[1]);
  char c = 0;
  ASSERT_EQ(read(tubo[0], &c, 1), 1);
  close(tubo[0]);
  kill(hijo, SIGKILL);
  int estado = 0;
  waitpid(hijo, &estado, 0);
  ASSERT_TRUE(WIFSIGNALED(estado));

  // The same fixes recorded here give what the rule kept.
  auto t = Track("referencia.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  for (int i = 0; i < kFixes; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
  std::vector<double> esperado = Segundos(*t);
  esperado.pop_back();

  TVolGPS leido(nullptr);
  DString error;
  ASSERT_TRUE(leido.Abre(fichero.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(Segundos(leido), esperado);
  EXPECT_EQ(esperado.size(), 12u);
}

TEST_F(Movil, SegmentCutWidthAndSecondaryTrack) {
  auto t = Track("tramos.TRK");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  for (int i = 0; i < 6; ++i) m.Anyade(Fix(En(0, 5.0 * i), i), true);
  ASSERT_EQ(t->Num_Puntos(), 4);
  m.Corta_Segmento();
  ASSERT_EQ(t->Num_Puntos(), 5);
  EXPECT_EQ(t->Punto(4).Continua, 0);
  struct Caso {
    int veces;
    int ancho;
  } casos[] = {{1, 1}, {1, 2}, {8, 10}, {1, 1}};
  for (const Caso& c : casos) {
    for (int i = 0; i < c.veces; ++i) m.Cambia_Grosor_Segmento();
    ASSERT_NE(t->Punto(4).Datos_Tramo, nullptr);
    EXPECT_EQ(t->Punto(4).Datos_Tramo->Ancho, c.ancho);
  }
  EXPECT_EQ(t->Ultimo_Pintado_Movil, 4);

  t->Grosor = 3;
  EXPECT_EQ(m.Conmuta_Track_Extra(), nullptr);
  ASSERT_NE(m.Track_Extra, nullptr);
  EXPECT_EQ(m.Track_Extra->Grosor, 5);
  EXPECT_EQ(m.Track_Extra->Num_Puntos(), 1);
  m.Anyade(Fix(En(0, 30), 6), true);
  EXPECT_EQ(m.Track_Extra->Num_Puntos(), 2);
  std::unique_ptr<TVolGPS> extra(m.Conmuta_Track_Extra());
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(m.Track_Extra, nullptr);
  EXPECT_EQ(extra->Num_Puntos(), 2);
}

TEST_F(Movil, TrackFileNamesKeepIdentifiersInsideTheFolder) {
  const TTempsLocal hoy = TTempsLocal::Ahora();
  char fecha[32];
  std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d", hoy.Anyo, hoy.Mes, hoy.Dia);
  struct Caso {
    const char* id;
    const char* parte;
  } casos[] = {
      {"EC-ABC", "EC-ABC"},
      {"../../etc/x", "______etc_x"},
      {"a\\b\x01.c", "a_b_.c"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    TDatosMovilMovingMap m(nullptr);
    m.Identificador = c.id;
    TStringNomFitx nombre;
    m.Nombre_Fichero_Track(nombre);
    EXPECT_EQ(std::string(nombre.Texto()),
              carpeta_.Path() + "/TrackMovingMap- " + c.parte + "-" + fecha + ".trk");
    EXPECT_EQ(m.Identificador, c.id);
  }
  // The own receiver: the first free number, IGC unless the format is 1.
  TDatosMovilMovingMap propio(nullptr);
  TStringNomFitx nombre;
  propio.Nombre_Fichero_Track(nombre);
  EXPECT_EQ(std::string(nombre.Texto()), carpeta_.Path() + "/" + fecha + "-SXP-xYYY-01.IGC");
  test::Write_File(nombre.Texto(), "x");
  config->Default_Track_Format.Set_Valor(1);
  propio.Nombre_Fichero_Track(nombre);
  EXPECT_EQ(std::string(nombre.Texto()), carpeta_.Path() + "/" + fecha + "-SXP-xYYY-01.TRK");
  config->Default_Track_Format.Set_Valor(2);
  propio.Nombre_Fichero_Track(nombre);
  EXPECT_EQ(std::string(nombre.Texto()), carpeta_.Path() + "/" + fecha + "-SXP-xYYY-02.IGC");
}

// ---- sender records ----

class Enviador_Falso : public TEnviadorPuntos {
 public:
  explicit Enviador_Falso(std::vector<std::vector<uint8_t>>* paquetes) : paquetes_(paquetes) {}
  bool En_Error() override { return false; }
  bool Listo() override { return true; }
  void Envia(const uint8_t* r, int n) override {
    paquetes_->emplace_back(r, r + size_t(n) * kBytes_Registro_Envio);
  }
  std::vector<std::vector<uint8_t>>* paquetes_;
};

int32_t Lee32(const std::vector<uint8_t>& b, size_t o) {
  return int32_t(uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24);
}

TEST_F(Movil, SenderGetsTwoHundredEightyByteRecords) {
  std::vector<std::vector<uint8_t>> paquetes;
  movingmap::Pon_Creador_Enviador([&] { return std::make_unique<Enviador_Falso>(&paquetes); });
  auto t = Track("envio.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  for (int i = 0; i <= 6; ++i) m.Anyade(Fix(En(0, 10.0 * i), i), true);
  EXPECT_TRUE(paquetes.empty());  // sending is off
  ASSERT_EQ(Segundos(*t), (std::vector<double>{0, 2, 4, 6}));
  config->GPRS_Sending_Enabled.Set_Valor(true);
  const TPuntoCoord c = En(0, 70);
  TDatosGPSActual d = Fix(c, 7);
  d.Coord.Altitud = 1234.f;
  m.Anyade(d, true);
  ASSERT_EQ(paquetes.size(), 1u);
  // The unsent points before the track's provisional last one (4 at most a
  // packet), then the new point.
  ASSERT_EQ(paquetes[0].size(), 4u * 280);
  const std::vector<uint8_t>& b = paquetes[0];
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Lee32(b, 280 * i + 4), int32_t(int64_t(t->Punto(i).Hora.Segundos()) - 946684800));
  EXPECT_EQ(Lee32(b, 8), int32_t(kOrigen.Longitud * 100000.0));
  EXPECT_EQ(Lee32(b, 840 + 4), int32_t(int64_t(d.Hora.Segundos()) - 946684800));
  EXPECT_EQ(Lee32(b, 840 + 8), int32_t(c.Longitud * 100000.0));
  EXPECT_EQ(Lee32(b, 840 + 12), int32_t(c.Latitud * 100000.0));
  EXPECT_EQ(int16_t(b[840 + 16] | b[840 + 17] << 8), 1234);
  // Later packets carry only the points after the last one sent.
  m.Anyade(Fix(En(0, 80), 8), true);
  ASSERT_EQ(paquetes.size(), 2u);
  EXPECT_EQ(paquetes[1].size(), 1u * 280);
  // A fleet member sends nothing.
  TDatosMovilMovingMap otro(nullptr);
  otro.Identificador = "B";
  otro.Anyade(Fix(kOrigen, 0), true);
  EXPECT_EQ(paquetes.size(), 2u);
}

// ---- connection and recording switches ----

TEST_F(Movil, SwitchingRecordingAndDelayedPosition) {
  auto t = Track("conmuta.PLT");
  TDatosMovilMovingMap m(nullptr);
  // No track anywhere: only the switch goes off.
  m.Conmuta_Grabacion(nullptr);
  EXPECT_FALSE(config->GravarTrack_MovingMap.Valor());
  m.Reinicia(1, nullptr);
  EXPECT_TRUE(m.Esta_Conectado());
  EXPECT_EQ(m.Puerto, 1);
  m.Anyade(Fix(kOrigen, 0), true);
  // Switching on with a track: it becomes the recording track and gets the last point.
  m.Conmuta_Grabacion(t.get());
  EXPECT_TRUE(config->GravarTrack_MovingMap.Valor());
  ASSERT_EQ(m.Track, t.get());
  EXPECT_TRUE(t->Fichero.Es_Extension("TRK"));
  EXPECT_TRUE(t->Tiene_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR));
  EXPECT_EQ(t->Color.valor, 255u);
  ASSERT_EQ(t->Num_Puntos(), 1);
  EXPECT_EQ(t->Punto(0).Continua, 0);
  m.Conmuta_Grabacion(nullptr);
  EXPECT_FALSE(config->GravarTrack_MovingMap.Valor());
  EXPECT_EQ(t->Num_Puntos(), 2);

  // The delayed state: off at 0.5 s, the track's state 10 s back otherwise.
  config->GravarTrack_MovingMap.Set_Valor(true);
  for (int i = 1; i <= 30; ++i) m.Anyade(Fix(En(0, 10.0 * i), i), true);
  TEstadoTrack e;
  e.Peticion = ESTADO_POSICION;
  config->Animacion_Retardada.Set_Valor(TDifTemps(0.5));
  EXPECT_FALSE(m.Estado_Retardado(e, nullptr));
  config->Animacion_Retardada.Set_Valor(TDifTemps(10));
  TTempsUTC hora = Base();
  hora.Suma(TDifTemps(30));
  TPuntoCoord c;
  m.Posicion_Actual(c, true, &hora);
  EXPECT_NEAR(c.Distancia(En(0, 200), 1), 0, 15.0);
  m.Posicion_Actual(c, false, &hora);
  EXPECT_NEAR(c.Distancia(En(0, 300), 1), 0, 0.5);
  // Ahead along the course by 1000 m (from the delayed position).
  m.Posicion_Adelantada(c, 1000, &hora);
  EXPECT_NEAR(c.Distancia(En(0, 1200), 1), 0, 15.0);
  config->Animacion_Retardada.Set_Valor(TDifTemps(0));
  m.Posicion_Adelantada(c, 500000, &hora);
  EXPECT_NEAR(c.Distancia(En(0, 300), 1), 300000, 1500.0);  // moved in UTM

  m.Desconecta();
  EXPECT_FALSE(m.Esta_Conectado());
  EXPECT_TRUE(m.Tiene_Posicion());
  TRectCoord r;
  EXPECT_FALSE(m.Anyade_Limites(r));
}

// ---- navigation ----

TRuta* Ruta_Norte(TElementoGPS* padre, bool tramos) {
  auto* r = new TRuta(padre);
  const char* nombres[] = {"W0", "W1", "W2"};
  for (int i = 0; i < 3; ++i) r->Anyade_Baliza(En(0, 2000.0 + 2000.0 * i), nombres[i]);
  if (tramos)
    for (int i = 0; i < 2; ++i) {
      auto* p = new TPolilineaCoords(nullptr);
      p->Anyade_Punto(r->Elem(i).Coord);
      p->Anyade_Punto(r->Elem(i + 1).Coord);
      r->Asigna_Tramo(p, i);
    }
  return r;
}

TEST_F(Movil, RouteStartsBeforeItsFirstWaypointAndCountsOffRouteFixes) {
  std::unique_ptr<TRuta> ruta(Ruta_Norte(nullptr, true));
  TDatosMovilMovingMap m(nullptr);
  m.Anyade(Fix(kOrigen, 0), true);
  m.Pon_Ruta(ruta.get(), 0);
  m.Anyade(Fix(En(0, 10), 1), true);
  EXPECT_EQ(m.Posicion_Ruta, -1.0);
  ASSERT_NE(m.Destino, nullptr);
  EXPECT_EQ(m.Destino->Nombre_Baliza, "W0");
  EXPECT_TRUE(m.Esta_Navegando());
  EXPECT_FALSE(m.Ruta_Empezada());

  // Beside the first leg: 60 m off counts at each fix, 10 m clears the count.
  TPuntoCoord lado;
  const int antes = m.Fuera_Ruta;  // not projected before the start
  EXPECT_GT(antes, 0);
  for (int i = 0; i < 3; ++i) {
    En(0, 2500 + 10.0 * i).Desplaza(lado, kPi / 2, 60);
    m.Anyade(Fix(lado, 100 + i), true);
    EXPECT_EQ(m.Fuera_Ruta, antes + i + 1);
  }
  EXPECT_NEAR(m.Distancia_Transversal, 60, 1);
  EXPECT_TRUE(m.Ruta_Empezada());
  EXPECT_EQ(m.Destino, &m.Punto_Ruta);
  EXPECT_EQ(m.Punto_Ruta.Nombre_Baliza, "W1");
  En(0, 2540).Desplaza(lado, kPi / 2, 10);
  m.Anyade(Fix(lado, 103), true);
  EXPECT_EQ(m.Fuera_Ruta, 0);
  // Made along the route from W0; the rest to W1 and to the end as the route
  // measures its legs.
  EXPECT_NEAR(m.Distancia_Hecha, 540, 5);
  EXPECT_NEAR(m.Distancia_Siguiente, ruta->Distancia_Hasta(1) - m.Distancia_Hecha, 0.01);
  EXPECT_NEAR(m.Distancia_Destino, m.Distancia_Siguiente + ruta->Distancia_Tramo(1, 2), 0.01);

  m.Pon_Destino(&ruta->Elem(2));
  EXPECT_EQ(m.Posicion_Ruta, 1.0);
  TBaliza suelta(nullptr);
  m.Pon_Destino(&suelta);
  EXPECT_EQ(m.Ruta, nullptr);
  EXPECT_EQ(m.Destino, &suelta);
}

TEST_F(Movil, AvanzaRutaByMinusFiveFromOneGivesMinusOne) {
  std::unique_ptr<TRuta> ruta(Ruta_Norte(nullptr, false));
  TDatosMovilMovingMap m(nullptr);
  m.Pon_Ruta(ruta.get(), 2);
  EXPECT_EQ(m.Posicion_Ruta, 1.0);
  EXPECT_TRUE(m.Puede_Avanzar_Ruta() == false);
  m.Avanza_Ruta(-5);
  EXPECT_EQ(m.Posicion_Ruta, -1.0);
  EXPECT_TRUE(m.Puede_Avanzar_Ruta());
}

TEST_F(Movil, TriggerDistancesFireOnceWithTheSpokenDistanceFirst) {
  std::vector<double> dichas;
  movingmap::Pon_Sonidos_Ruta({nullptr, nullptr, nullptr, [&](double d, std::vector<std::string>& l) {
                                 dichas.push_back(d);
                                 l.push_back("after.wav");
                                 l.push_back("990m.wav");
                               }});
  TDatosMovilMovingMap m(nullptr);
  TBaliza w(nullptr);
  w.Adjuntos = new TContenedor(&w);
  w.Adjuntos->Anyade_Fichero("turn.wav", "", ADJUNTO_SIMBOLO);
  w.Adjuntos->Marcas_Aviso.Inserta(1000.0);
  w.Adjuntos->Marcas_Aviso.Inserta(500.0);
  m.Velocidad = 20;
  m.Ejecuta_Accion_Baliza(w, false, 1110);  // 1010 m after 5 s
  EXPECT_TRUE(sonado_.empty());
  m.Ejecuta_Accion_Baliza(w, false, 1090);  // 990 m
  ASSERT_EQ(sonado_.size(), 1u);
  EXPECT_EQ(sonado_[0], (std::vector<std::string>{"after.wav", "990m.wav", "turn.wav"}));
  EXPECT_EQ(dichas, std::vector<double>{990});
  m.Ejecuta_Accion_Baliza(w, false, 1000);  // the 1000-m trigger is gone
  EXPECT_EQ(sonado_.size(), 1u);
  m.Ejecuta_Accion_Baliza(w, false, 590);  // 490 m: the 500-m trigger
  EXPECT_EQ(sonado_.size(), 2u);
  EXPECT_EQ(dichas.size(), 2u);
  // 55 m or less to go after 5 s: the sound without the spoken distance.
  TBaliza cerca(nullptr);
  cerca.Adjuntos = new TContenedor(&cerca);
  cerca.Adjuntos->Anyade_Fichero("near.wav", "", ADJUNTO_SIMBOLO);
  cerca.Adjuntos->Marcas_Aviso.Inserta(100.0);
  m.Ejecuta_Accion_Baliza(cerca, false, 155);
  ASSERT_EQ(sonado_.size(), 3u);
  EXPECT_EQ(sonado_[2], std::vector<std::string>{"near.wav"});
  EXPECT_EQ(dichas.size(), 2u);
  // Forced plays at once; "exe" starts, "mp3" does nothing.
  TBaliza e(nullptr);
  e.Adjuntos = new TContenedor(&e);
  e.Adjuntos->Anyade_Fichero("/bin/true.exe", "", ADJUNTO_SIMBOLO);
  m.Ejecuta_Accion_Baliza(e, true, 0);
  EXPECT_EQ(ejecutado_, std::vector<std::string>{"/bin/true.exe"});
  TBaliza s(nullptr);
  s.Adjuntos = new TContenedor(&s);
  s.Adjuntos->Anyade_Fichero("song.mp3", "", ADJUNTO_SIMBOLO);
  m.Ejecuta_Accion_Baliza(s, true, 0);
  EXPECT_EQ(sonado_.size(), 3u);
  EXPECT_EQ(ejecutado_.size(), 1u);
}

TEST_F(Movil, ArrivalAtTheLastWaypointPlaysItsActionOnceAndEndsTheRoute) {
  std::unique_ptr<TRuta> ruta(Ruta_Norte(nullptr, false));
  TBaliza& ultima = ruta->Elem(2);
  ultima.Adjuntos = new TContenedor(&ultima);
  ultima.Adjuntos->Anyade_Fichero("arrived.wav", "", ADJUNTO_SIMBOLO);
  TDatosMovilMovingMap m(nullptr);
  m.Anyade(Fix(En(0, 5800), 0), true);
  m.Pon_Ruta(ruta.get(), 2);
  for (int i = 1; i <= 12; ++i) m.Anyade(Fix(En(0, 5800 + 20.0 * i), i), true);
  ASSERT_EQ(sonado_.size(), 1u);
  EXPECT_EQ(sonado_[0], std::vector<std::string>{"arrived.wav"});
  EXPECT_FALSE(m.Esta_Navegando());
  EXPECT_EQ(m.Posicion_Ruta, -1.0);
  m.Anyade(Fix(En(0, 6100), 13), true);
  EXPECT_EQ(sonado_.size(), 1u);
}

TEST_F(Movil, MarkHomeMakesHomeTheTargetOnTheFirstFix) {
  config->Mark_Home_WPT.Set_Valor(true);
  TDatosMovilMovingMap m(nullptr);
  m.Anyade(Fix(kOrigen, 0), true);
  ASSERT_TRUE(m.Casa);
  EXPECT_EQ(m.Casa->Nombre_Baliza, "Home");
  EXPECT_EQ(m.Casa->Simbolo, "Residence 2");
  EXPECT_EQ(m.Destino, m.Casa.get());
  EXPECT_LT(m.Casa->Coord.Distancia(kOrigen, 1), 1.0);
  // Going away from home: the distance grows, the speed made good is negative.
  for (int i = 1; i <= 5; ++i) m.Anyade(Fix(En(0, 10.0 * i), i), true);
  EXPECT_NEAR(m.Distancia_Siguiente, 50, 0.5);
  EXPECT_NEAR(m.Rumbo_Destino, En(0, 50).Calcula_Rumbo(kOrigen), 0.001);
  EXPECT_NEAR(m.Velocidad_Aproximacion, -10, 0.1);
  EXPECT_NEAR(m.Tiempo_Siguiente.Seg, -5, 0.1);
  const TBaliza* casa = m.Casa.get();
  m.Anyade(Fix(En(0, 60), 6), true);
  EXPECT_EQ(m.Casa.get(), casa);
}

}  // namespace

namespace {

TEST_F(Movil, TheInstalledHookSpeaksTheManoeuvresOfAnOnRoadRoute) {
  config->IconosBalizas_Tot_2.Set_Valor(carpeta_.File("iconos").c_str());
  // A one-way ring (road kind 3) with a road at each of its four nodes: from
  // the south road to the west one is the third exit.
  mapa_prueba::Mapa m;
  m.Capa(1, 1, 50);
  m.Capa(2, 3, 30);
  const double x[4] = {2.0, 2.0013, 2.0, 1.9987}, y[4] = {40.999, 41.0, 41.001, 41.0};
  for (int i = 0; i < 4; ++i) m.Segmento(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4], 2, true);
  m.Segmento(2.0, 40.99, x[0], y[0], 1);
  m.Segmento(x[1], y[1], 2.01, 41.0, 1);
  m.Segmento(x[2], y[2], 2.0, 41.01, 1);
  m.Segmento(x[3], y[3], 1.99, 41.0, 1);
  mapa_prueba::TRedRecta red;
  ASSERT_TRUE(m.Crea(red));
  TRuta ruta(nullptr);
  TDadesCamiCurt q;
  q.Ruta = &ruta;
  q.Inicio_Copia = TPuntoCoord(2.0, 40.99);
  q.Destino_Copia = TPuntoCoord(1.99, 41.0);
  ASSERT_TRUE(red.Calcula_Ruta(q, 0.002 * 0.002, nullptr, 0)) << q.Texto.Texto();
  ASSERT_EQ(ruta.Num_Balizas(), 4);
  TBaliza& entrada = ruta.Elem(1);
  ASSERT_EQ(entrada.Simbolo_Garmin, 507);

  TDatosMovilMovingMap mm(nullptr);
  const std::string voz = carpeta_.File("iconos") + "/sounds/es/";
  mm.Ejecuta_Accion_Baliza(entrada, false, 790);
  ASSERT_EQ(sonado_.size(), 1u);
  EXPECT_EQ(sonado_[0], std::vector<std::string>{voz + "Roundpoint3.wav"}) << "without the hook: the recording alone";
  entrada.Adjuntos->Marcas_Aviso.Vacia();
  for (double d : {800.0, 300.0, 40.0}) entrada.Adjuntos->Marcas_Aviso.Inserta(d);
  sonado_.clear();

  movingmap::Instala_Sonidos_Carretera();
  mm.Ejecuta_Accion_Baliza(entrada, false, 790);
  ASSERT_EQ(sonado_.size(), 1u);
  EXPECT_EQ(sonado_[0], (std::vector<std::string>{voz + "after.wav", voz + "700.wav", voz + "meters.wav",
                                                  voz + "RbCross.wav", voz + "RbExit3.wav"}));
  mm.Ejecuta_Accion_Baliza(entrada, false, 700);
  EXPECT_EQ(sonado_.size(), 1u) << "the 800-m trigger is spent";
  // A waypoint of another route has no manoeuvre.
  TRuta otra(nullptr);
  TBaliza* w = otra.Anyade_Baliza(TPuntoCoord(2.0, 41.0), "W");
  w->Simbolo_Garmin = 507;
  w->Adjuntos = new TContenedor(w);
  w->Adjuntos->Anyade_Fichero("turn.wav", "", ADJUNTO_SIMBOLO);
  w->Adjuntos->Marcas_Aviso.Inserta(100.0);
  mm.Ejecuta_Accion_Baliza(*w, false, 90);
  ASSERT_EQ(sonado_.size(), 2u);
  EXPECT_EQ(sonado_[1].back(), "turn.wav");
}

}  // namespace
