// The moving map's simulator replaying GPX files written as receivers write
// them, in both replay modes, and the empty file that leaves it idle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "Config_util.h"
#include "Control_flota.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registro_formatos.h"
#include "Simulador_movingmap.h"
#include "Punt_utm.h"
#include "Test_util.h"

namespace prueba_simulador_movingmap {

// Three points one second apart, going north-east.
const char* const kGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><name>sim</name><trkseg>\n"
    "<trkpt lat=\"41.500000\" lon=\"2.250000\"><ele>300</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n"
    "<trkpt lat=\"41.500100\" lon=\"2.250100\"><ele>301</ele><time>2024-05-01T10:00:01Z</time></trkpt>\n"
    "<trkpt lat=\"41.500200\" lon=\"2.250200\"><ele>302</ele><time>2024-05-01T10:00:02Z</time></trkpt>\n"
    "</trkseg></trk></gpx>\n";

class Cajas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned) override {
    ++cajas;
    return plat::IDOK;
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  int cajas = 0;
};

class SimuladorMovingMap : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    Registra_Formatos_GPS();
    antes_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    cajas_ = std::make_shared<Cajas>();
    anterior_ = plat::Set_Dialog_Handler(cajas_);
    test::Write_File(dir_.File("sim.gpx"), kGpx);
  }
  void TearDown() override {
    plat::Set_Dialog_Handler(anterior_);
    config = antes_;
  }
  static TTempsUTC Ahora() {
    TTempsUTC t;
    t.Pon_Ahora();
    return t;
  }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  std::shared_ptr<Cajas> cajas_;
  std::shared_ptr<plat::Dialog_Handler> anterior_;
};

TEST_F(SimuladorMovingMap, FilesThatGiveNoTrackLeaveItIdle) {
  test::Write_File(dir_.File("vacio.gpx"),
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\"><trk><trkseg></trkseg></trk></gpx>\n");
  TSimuladorMovingMap s;
  EXPECT_FALSE(s.Carga(dir_.File("vacio.gpx").c_str()));
  EXPECT_FALSE(s.Activo());
  EXPECT_FALSE(s.Carga(dir_.File("no_existe.gpx").c_str()));
  EXPECT_FALSE(s.Activo());
  EXPECT_EQ(cajas_->cajas, 1);  // the unreadable file tells why
}

// Mode 1: the recorded points one per tick, then nothing. The first is
// stamped now, each next one the recorded second later, however fast the
// ticks come.
TEST_F(SimuladorMovingMap, PointByPointMode) {
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  TSimuladorMovingMap s;
  ASSERT_TRUE(s.Carga(dir_.File("sim.gpx").c_str()));
  EXPECT_TRUE(s.Activo());
  TTempsUTC primera;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TDatosGPSActual d;
    d.Velocidad = 7.0;
    ASSERT_TRUE(s.Siguiente_Dato(d));
    EXPECT_NEAR(d.Coord.Latitud, 41.5 + i * 0.0001, 1e-9);
    EXPECT_NEAR(d.Coord.Longitud, 2.25 + i * 0.0001, 1e-9);
    if (i == 0) {
      primera = d.Hora;
      EXPECT_LT(std::fabs(Ahora().Diferencia(d.Hora).Segundos()), 2.0);
    }
    EXPECT_NEAR(d.Hora.Diferencia(primera).Segundos(), i, 1e-3);
    EXPECT_TRUE(d.Fix);
    EXPECT_EQ(d.Estado_Enlace, ENLACE_DATOS);
    EXPECT_EQ(d.Velocidad, 7.0);  // left as it was
  }
  TDatosGPSActual d;
  EXPECT_FALSE(s.Siguiente_Dato(d));
  s.Para();
  EXPECT_FALSE(s.Activo());
  EXPECT_EQ(s.Indice_Movil, -1);
}

// Mode 0: real time from the loading on; the first fix is the first point,
// heading north-east at the recorded speed; after the track's end nothing.
TEST_F(SimuladorMovingMap, RealTimeMode) {
  config->Tipo_Simulador_Movingmap.Set_Valor(0);
  TSimuladorMovingMap s;
  TTempsUTC reloj;
  reloj.Pon_Ahora();
  s.Reloj = [&reloj] { return reloj; };
  ASSERT_TRUE(s.Carga(dir_.File("sim.gpx").c_str()));
  TDatosGPSActual d;
  ASSERT_TRUE(s.Siguiente_Dato(d));
  EXPECT_NEAR(d.Coord.Latitud, 41.5, 2e-5);
  EXPECT_NEAR(d.Coord.Longitud, 2.25, 2e-5);
  EXPECT_EQ(d.Rumbo, -1.0);  // no motion at the first point itself
  // 0.0001 degrees north and east a second: a course near 37 degrees (the
  // east step is shorter at this latitude), about 14 m/s.
  reloj.Suma(TDifTemps(1.3));
  ASSERT_TRUE(s.Siguiente_Dato(d));
  EXPECT_GT(d.Coord.Latitud, 41.5001);
  EXPECT_LT(d.Coord.Latitud, 41.5002);
  EXPECT_NEAR(d.Rumbo * 180.0 / M_PI, 36.8, 1.0);
  EXPECT_NEAR(d.Velocidad, 13.9, 0.5);
  reloj.Suma(TDifTemps(2.0));
  EXPECT_FALSE(s.Siguiente_Dato(d));
}

// A point-by-point replay, ticked faster than a second, of a walk whose
// points lie about 190 m and a minute apart: the simulated mobile steps onto
// every point, and its recording (default settings) keeps each of them, in
// order, a minute apart, where the file puts them.
TEST_F(SimuladorMovingMap, APointByPointReplayRecordsEveryPointOfASparseTrack) {
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  config->GravarTrack_MovingMap.Set_Valor(true);
  config->Vuelos_moving_map.Set_Valor(dir_.Path().c_str());
  test::Carga_Idioma();
  const std::string carpeta_antes = plat::Program_Folder();
  plat::Set_Program_Folder(dir_.Path());
  // The fixture's UTM positions, zone 31, as its lines give them.
  const double kEste[] = {500000, 500150, 500300, 500450, 500600, 500750,
                          500900, 501050, 501200, 501350, 501500, 501650};
  const double kNorte[] = {4500000, 4500120, 4500240, 4500300, 4500420, 4500540,
                           4500600, 4500720, 4500840, 4500900, 4501020, 4501140};
  const int n = 12;
  {
    TControlFlota f(nullptr);
    TSimuladorMovingMap s;
    ASSERT_TRUE(s.Carga(test::Fixture("trk_ridge.trk").c_str()));
    s.Indice_Movil = f.Inicia_Simulacion();
    ASSERT_EQ(s.Indice_Movil, 0);
    auto utm = [](const TPuntoCoord& c) {
      TPuntoUTM u;
      EXPECT_TRUE(c.A_UTM(u));
      EXPECT_EQ(int(u.Zona.Numero), 31);
      return u;
    };
    int pasos = 0;
    TDatosGPSActual d;
    while (f.Es_Movil_Simulado(s.Indice_Movil) && s.Siguiente_Dato(d)) {
      SCOPED_TRACE(pasos);
      ASSERT_LT(pasos, n);
      f.Anyade_Dato_Indice(s.Indice_Movil, d);
      TPuntoCoord aqui;
      f.Movil(0).Posicion_Actual(aqui, false, nullptr);
      const TPuntoUTM u = utm(aqui);
      EXPECT_NEAR(u.x, kEste[pasos], 0.01);
      EXPECT_NEAR(u.y, kNorte[pasos], 0.01);
      ++pasos;
      d = TDatosGPSActual();
    }
    EXPECT_EQ(pasos, n);
    // The first point lies on the zone's central meridian.
    TVolGPS* t = f.Movil(0).Track;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Num_Puntos(), n);
    EXPECT_NEAR(t->Punto(0).Coord.Longitud, 3.0, 1e-9);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const TPuntoUTM u = utm(t->Punto(i).Coord);
      EXPECT_NEAR(u.x, kEste[i], 0.01);
      EXPECT_NEAR(u.y, kNorte[i], 0.01);
      if (i > 0) {
        const double dt = t->Punto(i).Hora.Diferencia(t->Punto(i - 1).Hora).Segundos();
        EXPECT_GE(dt, 60.0 - 1e-3);  // seconds are kept as floats
        EXPECT_LE(dt, 61.0 + 1e-3);
      }
    }
    // A walker's speed, not a jump.
    EXPECT_GT(f.Movil(0).Velocidad, 2.5);
    EXPECT_LT(f.Movil(0).Velocidad, 3.5);
    f.Termina_Simulacion();
  }
  plat::Set_Program_Folder(carpeta_antes);
}

}  // namespace prueba_simulador_movingmap
