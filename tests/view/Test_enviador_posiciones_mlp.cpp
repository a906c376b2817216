// The live-tracking sender behind the moving map and the viewer: the start-up
// installation, a real mobile's fixes arriving at a loopback receiver as MLP
// records, and the viewer stopping a sender that failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Datums_util.h"
#include "Enviador_posiciones_mlp.h"
#include "Movingmap.h"
#include "Plat_folders.h"
#include "Receptor_mlp.h"
#include "Registro_formatos.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

// Longitude comes first, then latitude, both in degrees, then the altitude that Fix copies into
// the GPS altitude.
const TPuntoCoord kOrigen(2.0, 41.5, 300.f);

// The time is taken once and kept in a static, so two calls of Fix with the same offset give the
// same Hora. The record test relies on this when it builds Fix(ultimo, 7) again to get the
// expected time. An hour back and on a whole minute, the offsets used here, 0 to 7 s, stay in the
// past and within one minute.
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

TDatosGPSActual Fix(const TPuntoCoord& c, double segundos) {
  TDatosGPSActual d;
  d.Coord = c;
  d.Alt_GPS = c.Altitud;
  d.Hora = Base();
  d.Hora.Suma(TDifTemps(segundos));
  d.Fix = true;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

// Swaps the global config and the program folder for temporary ones in each test and puts both
// back afterwards.
class EnviadorMLP : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    Registra_Formatos_GPS();
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(carpeta_.File("gps.ini"));
    config = cfg_.get();
    config->Vuelos_moving_map.Set_Valor(carpeta_.Path().c_str());
    anterior_ = plat::Program_Folder();
    plat::Set_Program_Folder(carpeta_.Path());
  }
  void TearDown() override {
    movingmap::Libera_Enviador();
    // The creator set by the record test captures its local receiver by reference, so it must not
    // stay installed once that test has ended.
    movingmap::Pon_Creador_Enviador(nullptr);
    visor_senderix::Pon_Gestor_Envio_MLP({});
    // The global must point back to the earlier config before cfg_, which owns the temporary one,
    // is destroyed with the fixture.
    config = anterior_config_;
    plat::Set_Program_Folder(anterior_);
  }
  // The caller owns the track and the mobile gets only a raw pointer, so each test declares the
  // track before the mobile, which is then destroyed first.
  std::unique_ptr<TVolGPS> Track(const char* nombre) {
    auto t = std::make_unique<TVolGPS>(nullptr);
    t->Fichero = TStringNomFitx(carpeta_.File(nombre));
    return t;
  }
  test::Temp_Dir carpeta_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_;
};

TEST_F(EnviadorMLP, StartUpInstallsOneSenderForTheMovingMapAndTheViewer) {
  // The installation splits this value: the sending host keeps only the address, while the web
  // host keeps the port too.
  config->Graba_Valor("Internet", "Tracking_Server", "127.0.0.1:8080");
  Instala_Enviador_Posiciones_MLP();
  EXPECT_STREQ(config->GPRS_Sending_Host.Copia().Texto(), "127.0.0.1");
  EXPECT_STREQ(config->GPRS_Web_Host.Copia().Texto(), "127.0.0.1:8080");
  const auto& gestor = visor_senderix::Gestor_Envio_MLP();
  ASSERT_TRUE(gestor.Enviador && gestor.Borra);
  EXPECT_EQ(gestor.Enviador(), nullptr);  // none made yet

  // Sending on: the mobile's first fix makes the sender and queues a batch.
  // No sender id: it stays logged out and sends nothing.
  config->GPRS_Sending_Enabled.Set_Valor(true);
  auto t = Track("inst.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  m.Anyade(Fix(kOrigen, 0), true);
  auto* e = dynamic_cast<TEnviadorPosicionesThread*>(movingmap::Enviador_Actual());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(gestor.Enviador(), static_cast<visor_senderix::TEnviadorPosicionesMLP*>(e));
  EXPECT_TRUE(e->En_Marcha());
  EXPECT_EQ(e->Hilo().Puerto, 8082);
  EXPECT_FALSE(e->Parado());
  gestor.Borra();
  EXPECT_EQ(movingmap::Enviador_Actual(), nullptr);
}

TEST_F(EnviadorMLP, MobileFixesReachTheReceiverAsRecords) {
  test::Receptor_MLP receptor;
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
  config->GPRS_User_Name.Set_Valor("31337");
  // Must be set before the fix that makes the sender, so that the sender connects to the port the
  // receiver listens on.
  movingmap::Pon_Creador_Enviador([&] {
    auto e = std::make_unique<TEnviadorPosicionesThread>();
    e->Hilo().Puerto = receptor.Puerto();
    return e;
  });
  auto t = Track("envio.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  std::vector<TPuntoCoord> puntos;
  // Sending is still off here, so these seven fixes make no sender and only feed the track.
  for (int i = 0; i <= 6; ++i) {
    TPuntoCoord c;
    kOrigen.Desplaza(c, 0.5, 10.0 * i);
    c.Altitud = float(300 + i);
    puntos.push_back(c);
    m.Anyade(Fix(c, i), true);
  }
  config->GPRS_Sending_Enabled.Set_Valor(true);
  TPuntoCoord ultimo;
  kOrigen.Desplaza(ultimo, 0.5, 70.0);
  ultimo.Altitud = -12.f;
  m.Anyade(Fix(ultimo, 7), true);
  ASSERT_TRUE(receptor.Espera_Recibidas(1));
  const auto tramas = receptor.Tramas();
  ASSERT_EQ(tramas.size(), 1u);
  EXPECT_EQ(tramas[0].emisor, 31337u);
  ASSERT_EQ(tramas[0].registros.size(), 4u);
  // The unsent track points, then the new fix, to 1/100000 degree.
  for (int i = 0; i < 3; ++i) {
    const auto& r = tramas[0].registros[size_t(i)];
    // 946684800 s is 10957 days, the span from 1970-01-01 to 2000-01-01.
    EXPECT_EQ(int64_t(r.tiempo), int64_t(t->Punto(i).Hora.Segundos()) - 946684800);
    // The cast truncates towards zero: 2.000019 degrees gives 200001, not 200002.
    EXPECT_EQ(r.longitud, int32_t(t->Punto(i).Coord.Longitud * 100000.0));
    EXPECT_EQ(r.latitud, int32_t(t->Punto(i).Coord.Latitud * 100000.0));
  }
  const auto& r = tramas[0].registros[3];
  EXPECT_EQ(int64_t(r.tiempo), int64_t(Fix(ultimo, 7).Hora.Segundos()) - 946684800);
  EXPECT_EQ(r.longitud, int32_t(ultimo.Longitud * 100000.0));
  EXPECT_EQ(r.latitud, int32_t(ultimo.Latitud * 100000.0));
  // A height below zero must keep its sign in the record.
  EXPECT_EQ(r.altitud, -12);
}

TEST_F(EnviadorMLP, ViewerReportsAndDeletesASenderThatStoppedOnAnError) {
  Instala_Enviador_Posiciones_MLP();
  config->GPRS_Sending_Enabled.Set_Valor(true);
  auto t = Track("err.IGC");
  TDatosMovilMovingMap m(nullptr);
  m.Asigna_Track(t.get());
  m.Anyade(Fix(kOrigen, 0), true);
  auto* e = dynamic_cast<TEnviadorPosicionesThread*>(movingmap::Enviador_Actual());
  ASSERT_NE(e, nullptr);
  // Raises the failure directly, with no need of a broken connection. It also switches the sending
  // option off.
  e->Hilo().Error_Envio("Start error");
  EXPECT_TRUE(e->En_Error());
  EXPECT_TRUE(e->Parado());
  EXPECT_STREQ(e->Texto_Error().Texto(), "MLP sending err: Start error");
  EXPECT_STREQ(e->Texto_Estado().Texto(), "Log Err.");
  EXPECT_FALSE(config->GPRS_Sending_Enabled.Valor());
  // The moving map queues nothing more into a stopped sender.
  config->GPRS_Sending_Enabled.Set_Valor(true);
  const int antes = e->Hilo().Num_Cola();
  m.Anyade(Fix(kOrigen, 5), true);
  EXPECT_EQ(e->Hilo().Num_Cola(), antes);
}

}  // namespace
