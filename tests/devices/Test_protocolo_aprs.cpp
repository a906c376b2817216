// The APRS receiver protocol: packet lines read from a port in memory into
// the live record, NMEA payloads through the live NMEA reader, and its refusals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Balizas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Enum_serial.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Monitor_proc.h"
#include "Protocolo_aprs.h"
#include "Puerto_com.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

// The text after the colon gives degrees and minutes: 4027.55N is 40 + 27.55/60 = 40.459167, and
// 00342.10W is -(3 + 42.10/60) = -3.701667, the figures the first test expects.
const char* const POSICION = "EA1ABC>APRS,WIDE2-2:!4027.55N/00342.10W>comment";
const char* const ESTADO = "EA1ABC>APRS,WIDE2-2:>on the air";

// Gives each test a fresh configuration and a port in memory with its own clock, so that arrivals
// and time-outs are measured on that clock and not on the machine's.
class AprsMemoria : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
    puertos_com::Olvida_Memoria();
    // The channel has to be installed before port 0 is opened, since the opened port is then
    // served from it. The returned state is the way the tests feed bytes in and read the clock.
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 4800, true));
  }
  void TearDown() override {
    p_.Cierra();
    kit::TCanalMemoria::Desinstala();
    puertos_com::Olvida_Memoria();
    // The global pointer goes back here, before cfg_ is destroyed with the fixture; otherwise it
    // would dangle into the next test.
    config = antes_;
  }
  void Llega(const std::string& bytes) {
    // The lock covers both the reading of the clock and the insertion, so the arrival time, 10 ms
    // ahead, is taken from the same state that receives the bytes.
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->llegadas.push_back({e_->reloj_ms + 10, bytes});
  }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  TPuertoCom p_;
  TProtocolo_APRS aprs_;
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
};

TEST_F(AprsMemoria, LinesUntilAPosition) {
  TErrorPr error;
  DString v, a, b, c;
  ASSERT_TRUE(aprs_.ConectaP(nullptr, &p_, v, nullptr, nullptr, 0, a, b, c, false, error));
  EXPECT_EQ(p_.Timeout_Intervalo(), 300);
  // A short line is noise; a status line is kept as the last line without a position.
  Llega(std::string("x>y:!\r\n") + ESTADO + "\r\n" + POSICION + "\r\n");
  TVecDatosGPSActual lista;
  TMonitorProc monitor;
  // A single poll consumes all three lines: it reads on past the two that hold no position and
  // returns at the first one that does.
  ASSERT_TRUE(aprs_.Pregunta_Datos_Actual(lista, &p_, &monitor, false, error, nullptr));
  const TDatosGPSActual& d = lista.Ultimo();
  EXPECT_NEAR(d.Coord.Latitud, 40.459167, 1e-6);
  EXPECT_NEAR(d.Coord.Longitud, -3.701667, 1e-6);
  EXPECT_STREQ(d.Id_Movil.Texto(), "EA1ABC");
  // The comment keeps the character that follows the W, so it begins with the > of the packet.
  EXPECT_STREQ(d.Comentario.Texto(), ">comment");
  EXPECT_TRUE(d.Fix);
  // The two texts are separate: the last line read, and the last line that gave no position.
  EXPECT_STREQ(aprs_.Texto_Ultimos().Texto(), POSICION);
  EXPECT_STREQ(aprs_.Texto_No_Tratados().Texto(), ESTADO);

  // An NMEA payload is read by the live NMEA reader, satellites included.
  Llega("EA1ABC>APRS:" + kit::Linea_NMEA("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
  ASSERT_TRUE(aprs_.Pregunta_Datos_Actual(lista, &p_, &monitor, false, error, nullptr));
  // 4807.038,N is 48 + 7.038/60 = 48.1173 degrees. The mobile's name still comes from the packet
  // header, not from the NMEA sentence.
  EXPECT_NEAR(lista.Ultimo().Coord.Latitud, 48 + 7.038 / 60, 1e-9);
  EXPECT_STREQ(lista.Ultimo().Id_Movil.Texto(), "EA1ABC");
  // ... and one whose checksum part is malformed ends the wait with the parser's error.
  Llega("EA1ABC>APRS:$GPGGA,1*4\r\n");
  EXPECT_FALSE(aprs_.Pregunta_Datos_Actual(lista, &p_, &monitor, false, error, nullptr));
  EXPECT_STREQ(error.Mensaje.Texto(), "Error in NMEA message in checksum section");

  // Cancelled while nothing comes.
  monitor.Cancela();
  // The cancel is told apart from the parser's error above by its message, and it can be retried.
  EXPECT_FALSE(aprs_.Pregunta_Datos_Actual(lista, &p_, &monitor, false, error, nullptr));
  EXPECT_STREQ(error.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_TRUE(error.Reintentable);
}

TEST_F(AprsMemoria, WithoutAMonitorASilentRoundEndsTheWait) {
  TVecDatosGPSActual lista;
  TErrorPr error;
  // The interval is taken on the simulated clock: 8 reads of 500 ms make 4000 ms exactly, which a
  // real clock could not guarantee.
  const int64_t antes = e_->reloj_ms;
  EXPECT_FALSE(aprs_.Pregunta_Datos_Actual(lista, &p_, nullptr, false, error, nullptr));
  // Eight reads of 500 ms.
  EXPECT_EQ(e_->reloj_ms - antes, TProtocolo_APRS::INTENTOS_LECTURA * 500);
}

TEST(ProtocoloAprs, AnswersAndRefusals) {
  TProtocolo_APRS a;
  EXPECT_STREQ(a.Nombre().Texto(), "APRS");
  EXPECT_STREQ(a.Codigo().Texto(), "XXX");
  EXPECT_EQ(a.Baudios_Defecto(nullptr, 0), -1);
  EXPECT_TRUE(a.Puede_Tiempo_Real());
  EXPECT_TRUE(a.Recibe_Balizas_Con_Vuelo());
  EXPECT_FALSE(a.Puede_Pregunta_Version() || a.Puede_Recibir_Tracks() || a.Puede_Enviar_Tracks() ||
               a.Puede_Enviar_Balizas() || a.Puede_Recibir_Balizas(nullptr) || a.Puede_Borrar_Tracks() ||
               a.Puede_Poner_Nombre() || a.Puede_Recibir_Rutas() || a.Puede_Dar_Hora());
  // Both flags start with the opposite of the expected value, so the test fails if the call leaves
  // either one alone.
  bool datum = false, geoide = true;
  a.Opciones_Puertos_Aux(datum, geoide);
  EXPECT_TRUE(datum);
  EXPECT_FALSE(geoide);
  std::vector<int> baudios;
  int defecto = 0;
  DString nota;
  a.Lista_Baudios(baudios, defecto, nota);
  EXPECT_EQ(baudios, (std::vector<int>{1200, 2400, 4800, 9600}));
  EXPECT_EQ(defecto, 4800);
  TBalizas balizas(nullptr);
  TRuta ruta(nullptr);
  // The port argument is null in each of these calls, so the refusal has to be raised before the
  // port is used.
  const std::function<void()> refusados[] = {
      [&] { VectorP<TVolGPS> v(1, 1, true); a.Recibe_Tracks(nullptr, v, nullptr, nullptr, false, 0); },
      [&] { a.Envia_Balizas(nullptr, balizas, nullptr, nullptr); },
      [&] { a.Recibe_Balizas(nullptr, balizas, nullptr, nullptr); },
      [&] { a.Envia_Ruta(nullptr, ruta, nullptr, nullptr); },
      [&] { VectorP<TRuta> r(1, 1, true); a.Recibe_Rutas(nullptr, r, nullptr, nullptr); },
      [&] { a.Apaga(nullptr); },
  };
  for (const auto& f : refusados) {
    try {
      f();
      // Reached when the call returns normally. ADD_FAILURE does not leave the loop, so the
      // remaining calls are still tried.
      ADD_FAILURE() << "no refusal";
    } catch (const TErrorPr& e) {
      EXPECT_STREQ(e.Mensaje.Texto(), "NOP");
      EXPECT_FALSE(e.Reintentable);
    }
  }
}

}  // namespace
