// The moving map's simulator replaying GPX files written as receivers write
// them, in both replay modes, and the empty file that leaves it idle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Plat_dialogs.h"
#include "Registro_formatos.h"
#include "Simulador_movingmap.h"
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

// Mode 1: the recorded points one per tick, stamped now, then nothing.
TEST_F(SimuladorMovingMap, PointByPointMode) {
  config->Tipo_Simulador_Movingmap.Set_Valor(1);
  TSimuladorMovingMap s;
  ASSERT_TRUE(s.Carga(dir_.File("sim.gpx").c_str()));
  EXPECT_TRUE(s.Activo());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TDatosGPSActual d;
    d.Velocidad = 7.0;
    ASSERT_TRUE(s.Siguiente_Dato(d));
    EXPECT_NEAR(d.Coord.Latitud, 41.5 + i * 0.0001, 1e-9);
    EXPECT_NEAR(d.Coord.Longitud, 2.25 + i * 0.0001, 1e-9);
    EXPECT_LT(std::fabs(Ahora().Diferencia(d.Hora).Segundos()), 2.0);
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

}  // namespace prueba_simulador_movingmap
