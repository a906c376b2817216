// The SiRF binary protocol against packets on a port in memory (virtual
// clock, so its 2 s waits cost nothing) and on a pseudo-terminal.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "Config_gps.h"
#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Plat_audio.h"
#include "Protocolo_sirf.h"
#include "Puerto_com.h"
#include "Punt_grados.h"
#include "Test_util.h"

namespace {

// High byte first. For example, 501 gives 01 F5.
std::string Be16(int v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string Be32(int32_t v) {
  // Going through unsigned keeps the shifts well defined for negative coordinates: -1 becomes FF
  // FF FF FF.
  const auto u = uint32_t(v);
  return {char(u >> 24), char(u >> 16 & 0xFF), char(u >> 8 & 0xFF), char(u & 0xFF)};
}

// A0 A2, length, payload, a checksum the program does not check, B0 B3.
std::string Paquete(const std::string& carga, const std::string& fin = "\xB0\xB3") {
  // The header takes 4 bytes, so the payload's first byte, its message number, is at offset 4.
  // Passing another fin builds a packet whose framing is wrong at the very end.
  return "\xA0\xA2" + Be16(int(carga.size())) + carga + "\x12\x34" + fin;
}

// Message 2 of a position: earth-centred metres of WGS 84 degrees.
std::string Mensaje_2(double lat, double lon, double h, int modo, int hdop, int semana, int32_t centesimas) {
  // Converts degrees and height on the ellipsoid to X, Y, Z. Rounding to whole metres loses up to
  // half a metre per axis, which is why the tests compare degrees to 1e-5 (about a metre) and
  // height to 1.5 m.
  const double a = 6378137.0, e2 = 0.00669437999014;
  const double f = lat * M_PI / 180, l = lon * M_PI / 180;
  // Radius of curvature in the prime vertical. Z uses it scaled by 1 - e2 because the ellipsoid is
  // flattened towards the poles.
  const double n = a / std::sqrt(1 - e2 * std::sin(f) * std::sin(f));
  std::string m(1, '\x02');
  m += Be32(int32_t(std::lround((n + h) * std::cos(f) * std::cos(l))));
  m += Be32(int32_t(std::lround((n + h) * std::cos(f) * std::sin(l))));
  m += Be32(int32_t(std::lround((n * (1 - e2) + h) * std::sin(f))));
  m += std::string(6, '\0');  // velocities
  m += char(modo);
  m += char(hdop);
  m += '\0';
  m += Be16(semana);
  m += Be32(centesimas);
  // The fields so far add up to 28 bytes: 1 + 12 + 6 + 3 + 2 + 4. The zeros bring the payload to
  // 41, and a test below shows that one of 40 is ignored.
  m += std::string(41 - 28, '\0');
  return m;
}

// Message 4: the channel count and 12 blocks (satellite, azimuth, elevation, state).
std::string Mensaje_4(int canales, const std::vector<std::array<int, 4>>& bloques) {
  // The payload is 188 bytes whatever the number of blocks given: 8 of header and 12 blocks of 15.
  // canales is written as passed and need not match bloques.size().
  std::string m(1, '\x04');
  m += std::string(6, '\0');
  m += char(canales);
  for (int i = 0; i < 12; ++i) {
    std::array<int, 4> b{0, 0, 0, 0};
    // Channels beyond the given list go out as zero blocks, so the message keeps its fixed size.
    if (size_t(i) < bloques.size()) b = bloques[size_t(i)];
    m += char(b[0]);
    m += char(b[1]);
    m += char(b[2]);
    m += Be16(b[3]);
    m += std::string(10, '\0');
  }
  return m;
}

// NMEA text, n bytes of it (no byte 0xA0).
std::string Ruido(size_t n) {
  std::string s;
  while (s.size() < n) s += kit::Linea_NMEA("GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,");
  // The cut may fall in the middle of a sentence. The exact size matters because the tests probe
  // limits one byte apart.
  return s.substr(0, n);
}

// Records the three arguments of every notification, so a test can compare both the content and
// the number of events.
class EventosSirf : public TEventoGPS {
 public:
  std::vector<std::vector<int>> recibidos;
  void Notifica(int m, int w, int l) override { recibidos.push_back({m, w, l}); }
};

// Fixture that runs the protocol on a memory port with a virtual clock, a silent audio device that
// logs its events, and a fresh configuration. The configuration and audio are set through globals,
// so TearDown has to undo both before the members they point to are destroyed.
class SirfMemoria : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
    puertos_com::Olvida_Memoria();
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 4800, true));
    plat::Set_Audio(&audio_);
  }
  void TearDown() override {
    plat::Set_Audio(nullptr);
    // The port is closed while its channel is still installed.
    p_.Cierra();
    kit::TCanalMemoria::Desinstala();
    puertos_com::Olvida_Memoria();
    config = antes_;
  }
  void Llega(const std::string& bytes, int64_t retraso_ms = 10) {
    std::lock_guard<std::mutex> l(e_->mutex);
    // The delay counts from the last queued arrival, or from the clock if the queue is empty. At
    // clock 0, two calls with the default delay arrive at 10 and 20 ms, so the queue stays in time
    // order.
    const int64_t t = (e_->llegadas.empty() ? e_->reloj_ms : e_->llegadas.back().first) + retraso_ms;
    e_->llegadas.push_back({t, bytes});
  }
  int64_t Reloj() {
    std::lock_guard<std::mutex> l(e_->mutex);
    return e_->reloj_ms;
  }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  TPuertoCom p_;
  plat::Silent_Audio audio_;
  EventosSirf ev_;
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
};

TEST_F(SirfMemoria, PacketFramingAndItsFaults) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    bool bien;
    const char* mensaje;
    bool reintentable;
  };
  const std::string carga = Mensaje_4(0, {});
  std::string corto = Paquete(carga);
  // Keeps the 4 header bytes and 100 of the 188 payload bytes, so the announced length is never
  // reached.
  corto.resize(4 + 100);
  // The pairs 499/500 and 500/501 pin both limits: 500 bytes without a start mean another
  // protocol, while a payload of 500 bytes is still accepted. Literals containing zero bytes carry
  // an explicit length, or the string would end at the first zero.
  const Caso casos[] = {
      {"499 bytes of NMEA first", Ruido(499) + Paquete(carga), true, "", false},
      {"500 bytes of NMEA", Ruido(500) + Paquete(carga), false, "Error, received data is not SIRF protocol!", false},
      {"a length of 501", "\xA0\xA2" + Be16(501) + std::string(501, 'x') + std::string("\x00\x00\xB0\xB3", 4), false,
       "Error in packet size.", true},
      {"a length of 500", Paquete(std::string(500, '\x29')), true, "", false},
      {"a short payload", corto, false, "Error in lendata.", true},
      {"wrong end bytes", Paquete(carga, "\xB0\xB4"), false, "Error last bytes 2", true},
      {"no trailer", "\xA0\xA2" + Be16(int(carga.size())) + carga + "\x12", false, "Error last bytes 1", true},
      {"no length", std::string("\xA0\xA2\x00", 3), false, "Error tout in 2 len bytes", true},
      {"no second start byte", "\xA0", false, "Timeout error in start byte 2", true},
      {"silence", "", false, "Timeout error in start byte", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The silence case queues nothing at all, so the read has to run into its timeout.
    if (!c.bytes.empty()) Llega(c.bytes);
    TPaqueteSirf pq;
    // Later steps change only the text: the flag stays as the caller's error had it.
    TErrorPr error(true, "", "");
    EXPECT_EQ(pq.Lee(p_, error), c.bien);
    if (c.bien) {
      // The message number sits 4 bytes after the start mark. With 499 bytes of noise the mark is
      // found at 499 and the number at 503.
      EXPECT_EQ(pq.Id_Mensaje(), uint8_t(c.bytes[c.bytes.find("\xA0\xA2") + 4]));
    } else {
      EXPECT_STREQ(error.Mensaje.Texto(), c.mensaje);
      EXPECT_EQ(error.Reintentable, c.reintentable);
    }
    std::lock_guard<std::mutex> l(e_->mutex);
    // Bytes left by a failed case would otherwise be read as the beginning of the next one.
    e_->llegadas.clear();
  }
  // A lost second start byte is forgiven after 50 bytes of noise, not before.
  const std::string sin_a2 = "\xA0\x55" + Be16(int(carga.size())) + carga + "\x12\x34\xB0\xB3";
  Llega(Ruido(50) + sin_a2);
  TPaqueteSirf pq;
  TErrorPr error;
  ASSERT_TRUE(pq.Lee(p_, error));
  EXPECT_EQ(pq.Id_Mensaje(), 4);
  EXPECT_EQ(pq.Longitud, carga.size());
  Llega(Ruido(49) + sin_a2);
  // With 49 bytes of noise the read may fail or may lock onto something else. The test rules out
  // just one result, the intact packet with its full length.
  EXPECT_FALSE(pq.Lee(p_, error) && pq.Longitud == carga.size());
  { std::lock_guard<std::mutex> l(e_->mutex); e_->llegadas.clear(); }
  // Silence costs the 2 s wait of the first read.
  const int64_t antes = Reloj();
  EXPECT_FALSE(pq.Lee(p_, error));
  EXPECT_EQ(Reloj() - antes, TPaqueteSirf::ESPERA_MS);
}

TEST_F(SirfMemoria, PositionFixHdopAndTheGpsWeekEra) {
  TDatosGPSActual d;
  TPaqueteSirf pq;
  Llega(Paquete(Mensaje_2(41.5, 2.25, 100, 4, 5, 300, 0)));
  TErrorPr error;
  ASSERT_TRUE(pq.Lee(p_, error));
  // The message carries a week number that wraps every 1024 weeks, so the caller's clock has to
  // settle which cycle is meant.
  const double en_2005 = TTempsUTC::TTempsUTC_Fecha(2005, 6, 1).Segundos();
  pq.A_Posicion(d, en_2005);
  EXPECT_NEAR(d.Coord.Latitud, 41.5, 1e-5);
  EXPECT_NEAR(d.Coord.Longitud, 2.25, 1e-5);
  EXPECT_NEAR(d.Alt_GPS, 100, 1.5);
  EXPECT_TRUE(d.Fix);
  EXPECT_EQ(d.HDOP, 5);  // units of 0.2, as it comes
  // With a 2005 clock, week 300 means 1024 + 300 = 1324 weeks after 6 January 1980, which is 22
  // May 2005. With the 2026 clock below it is 2048 + 300 weeks, 5 January 2025.
  EXPECT_EQ(d.Hora, TTempsUTC::TTempsUTC_Fecha(2005, 5, 22));
  // The week counter rolled over in 2019: with today's clock the era is the third.
  pq.A_Posicion(d, TTempsUTC::TTempsUTC_Fecha(2026, 12, 12).Segundos());
  EXPECT_EQ(d.Hora, TTempsUTC::TTempsUTC_Fecha(2025, 1, 5));
  // 60479999 hundredths is 0.01 s short of a full week. The clock stands at the first day of the
  // new cycle, yet week 1023 must resolve to the week just ended and not to one almost 20 years
  // ahead. The expected time has no leap-second correction.
  EXPECT_NEAR(Segundos_Semana_GPS(1023, 60479999, TTempsUTC::TTempsUTC_Fecha(2019, 4, 7).Segundos()),
              TTempsUTC::TTempsUTC_Fecha(2019, 4, 6, 23, 59, 59).Segundos() + 0.99, 1e-6);

  // Mode 1 of 0x84 is negative as a signed byte: no fix. Under a configured
  // European datum the same place has other degrees.
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(ed50);
  Llega(Paquete(Mensaje_2(41.5, 2.25, 100, 0x84, 3, 300, 0)));
  ASSERT_TRUE(pq.Lee(p_, error));
  TDatosGPSActual e;
  pq.A_Posicion(e, en_2005);
  // The configured datum is global, so it is put back before the checks and set again just for the
  // reference conversion.
  Pon_Indice_Datum_Configurado(antes);
  EXPECT_FALSE(e.Fix);
  TPuntoGrados wgs(2.25, 41.5);
  DString texto;
  Pon_Indice_Datum_Configurado(ed50);
  // wgs is converted in place, with x as longitude and y as latitude, and then serves as the
  // expected position.
  ASSERT_TRUE(Transforma_Grados_Datum(wgs, 0, -1, texto));
  Pon_Indice_Datum_Configurado(antes);
  EXPECT_NEAR(e.Coord.Latitud, wgs.y, 1e-5);
  EXPECT_NEAR(e.Coord.Longitud, wgs.x, 1e-5);
  // Rough metres per degree at this latitude. A shift above 50 m proves that the datum change
  // really took place; the two comparisons above would also pass if neither side had been
  // converted.
  EXPECT_GT(std::fabs(e.Coord.Longitud - 2.25) * 83000 + std::fabs(e.Coord.Latitud - 41.5) * 111000, 50);
  // A payload of 40 bytes is not read.
  TPaqueteSirf corto;
  Llega(Paquete(Mensaje_2(10, 10, 0, 4, 1, 1, 0).substr(0, 40)));
  ASSERT_TRUE(corto.Lee(p_, error));
  // The payload is one byte short of 41, so e must keep the previous position instead of moving to
  // 10, 10.
  corto.A_Posicion(e, en_2005);
  EXPECT_NEAR(e.Coord.Latitud, wgs.y, 1e-5);
}

TEST_F(SirfMemoria, SatellitesBecomeTheSkyViewSentence) {
  TDatosGPSActual d;
  // A stale active-satellites sentence, there to show that A_Satelites empties it when it writes
  // the new view.
  d.Textos[TEXTO_SATS_ACTIVOS] = "$GPGSA,old";
  Llega(Paquete(Mensaje_4(9, {{17, 180, 90, 0xBF}, {3, 20, 10, 0x3F}})));
  TPaqueteSirf pq;
  TErrorPr error;
  ASSERT_TRUE(pq.Lee(p_, error));
  pq.A_Satelites(d);
  // Azimuth arrives in units of 1.5 degrees and elevation in halves: 180 gives 270.0 and 90 gives
  // 45.0. Elevation is written before azimuth, the reverse of the message. The 9 is the channel
  // count from the message, while 12 is the number of blocks.
  std::string esperado = "$QORSIRFGSV,9,12,17,45.0,270.0,0.8,1,3,5.0,30.0,0.2,1,";
  // Empty blocks are written out too, so the sentence has twelve groups.
  for (int i = 2; i < 12; ++i) esperado += "0,0.0,0.0,0.2,1,";
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_VISTA].Texto()), esperado);
  EXPECT_STREQ(d.Textos[TEXTO_SATS_ACTIVOS].Texto(), "");
}

TEST_F(SirfMemoria, LivePositionsReadThroughOtherMessages) {
  TProtocolo_Sirf sirf;
  TVecDatosGPSActual lista;
  TErrorPr error;
  Llega(Paquete(Mensaje_4(5, {{17, 180, 90, 0xBF}})) + Paquete(std::string("\x29\x01\x02", 3)) +
        Paquete(Mensaje_2(41.5, 2.25, 100, 4, 5, 300, 0)));
  ASSERT_TRUE(sirf.Pregunta_Datos_Actual(lista, &p_, nullptr, false, error, nullptr));
  EXPECT_NEAR(lista.Ultimo().Coord.Latitud, 41.5, 1e-5);
  EXPECT_TRUE(lista.Ultimo().Fix);
  // rfind with position 0 tests for a prefix. The satellites came in an earlier packet than the
  // position, and both must end up in the same entry.
  EXPECT_EQ(std::string(lista.Ultimo().Textos[TEXTO_SATS_VISTA].Texto()).rfind("$QORSIRFGSV,5,12,17,", 0), 0u);

  // Fifty packets without a position.
  std::string otros;
  for (int i = 0; i < 50; ++i) otros += Paquete(std::string("\x29\x01", 2));
  // The position is packet 51, one past the limit, so the call has to give up before reaching it.
  Llega(otros + Paquete(Mensaje_2(1, 1, 0, 4, 1, 300, 0)));
  EXPECT_FALSE(sirf.Pregunta_Datos_Actual(lista, &p_, nullptr, false, error, nullptr));
  EXPECT_STREQ(error.Mensaje.Texto(), "Sirf error: No position messages received!");
  { std::lock_guard<std::mutex> l(e_->mutex); e_->llegadas.clear(); }
  // Three reads that bring nothing.
  const int64_t antes = Reloj();
  EXPECT_FALSE(sirf.Pregunta_Datos_Actual(lista, &p_, nullptr, false, error, nullptr));
  // Three reads, each waiting its full time, and then the error of the read itself is reported
  // instead of the one about missing positions.
  EXPECT_EQ(Reloj() - antes, 3 * TPaqueteSirf::ESPERA_MS);
  EXPECT_STREQ(error.Mensaje.Texto(), "Timeout error in start byte");
}

TEST_F(SirfMemoria, IdentificationAndConnection) {
  TProtocolo_Sirf sirf;
  DString version, a, b, c;
  // Four attempts without a packet: the beep and the read error.
  const int64_t antes = Reloj();
  try {
    sirf.Pregunta_Version(nullptr, version, &p_, nullptr, nullptr, false, a, b, c, 0);
    FAIL();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Timeout error in start byte");
    EXPECT_TRUE(e.Reintentable);
  }
  EXPECT_EQ(Reloj() - antes, 4 * TPaqueteSirf::ESPERA_MS);
  // One beep for the whole failed identification, not one for each attempt.
  ASSERT_EQ(audio_.Events().size(), 1u);
  EXPECT_EQ(audio_.Events()[0].What, "beep");
  version = "";
  // With this flag true the call gives the version even though nothing has arrived; with false,
  // above, the same silence threw.
  sirf.Pregunta_Version(nullptr, version, &p_, nullptr, nullptr, true, a, b, c, 0);
  EXPECT_STREQ(version.Texto(), "Sirf");

  // Connecting waits through a silence (telling the port's live state), then takes a packet.
  std::atomic<int> celda{1};
  p_.Celda_Estado = &celda;
  // 2500 ms is longer than a single read's wait, so at least one read times out before the packet
  // comes and the connection has to survive it.
  Llega(Paquete(Mensaje_4(0, {})), 2500);
  TErrorPr error;
  version = "";
  ASSERT_TRUE(sirf.ConectaP(&ev_, &p_, version, nullptr, nullptr, 0, a, b, c, true, error));
  EXPECT_STREQ(version.Texto(), "Sirf");
  // The cell started at 1, so the 0 shows that the port's state was written during the connection.
  EXPECT_EQ(celda, 0);
  EXPECT_EQ(ev_.recibidos, (std::vector<std::vector<int>>{{MSG_TIEMPO_REAL, 4, 0}}));
  // celda is local to this test while p_ belongs to the fixture and is closed later, so the
  // pointer is detached first.
  p_.Celda_Estado = nullptr;
  // Data of another protocol ends it at once; so does the cancel flag.
  Llega(Ruido(600));
  EXPECT_FALSE(sirf.ConectaP(&ev_, &p_, version, nullptr, nullptr, 0, a, b, c, true, error));
  EXPECT_STREQ(error.Mensaje.Texto(), "Error, received data is not SIRF protocol!");
  std::atomic<bool> cancela{true};
  EXPECT_FALSE(sirf.ConectaP(&ev_, &p_, version, &cancela, nullptr, 0, a, b, c, true, error));
  EXPECT_STREQ(error.Mensaje.Texto(), Idioma_Comunicaciones.Texto(8));
  EXPECT_FALSE(error.Reintentable);
}

TEST(ProtocoloSirf, Answers) {
  TProtocolo_Sirf s;
  EXPECT_STREQ(s.Nombre().Texto(), "Sirf");
  EXPECT_STREQ(s.Codigo().Texto(), "Sirf");
  EXPECT_STREQ(s.Codigo_Detectado().Texto(), "Sirf");
  EXPECT_EQ(s.Baudios_Defecto(nullptr, 0), -1);
  EXPECT_TRUE(s.Puede_Tiempo_Real());
  EXPECT_TRUE(s.Recibe_Balizas_Con_Vuelo());
  // A single check for three answers: it fails if any of them is true.
  EXPECT_FALSE(s.Puede_Recibir_Tracks() || s.Puede_Pregunta_Version() || s.Puede_Enviar_Balizas());
  std::vector<int> baudios;
  int defecto = 0;
  DString nota;
  s.Lista_Baudios(baudios, defecto, nota);
  EXPECT_EQ(baudios, (std::vector<int>{4800, 9600, 19200, 38400, 57600, 115200}));
  EXPECT_EQ(defecto, 4800);
}

// The real serial port: a receiver on a pseudo-terminal that sends its
// packets split across writes, after some NMEA start-up text.
TEST(ProtocoloSirfPty, LivePositionFromASimulatedReceiver) {
  // This test does not use the fixture, so it loads the datums and resets the port memory itself.
  test::Carga_Datums();
  puertos_com::Olvida_Memoria();
  kit::TPty pty;
  // The number has to match the one given to Abre below, as must the receiver's 38400 baud.
  pty.Entra_Como_COM(3);
  std::string bytes = Ruido(120) + Paquete(Mensaje_4(7, {{17, 180, 90, 0xBF}})) +
                      Paquete(Mensaje_2(-33.9, 151.2, 40, 4, 4, 300, 0));
  kit::TDispositivoSimulado gps(pty);
  // The stream is 365 bytes: 120 of text, a 196-byte packet and a 49-byte one. The first cut falls
  // inside the text and the next inside the satellite packet, so a packet must be put together
  // from several reads.
  gps.Baudios(38400).Envia_Partido(bytes, {50, 130, 200}, 20);
  gps.Arranca();
  TPuertoCom p;
  ASSERT_TRUE(p.Abre(3, 38400, true));
  TProtocolo_Sirf sirf;
  TVecDatosGPSActual lista;
  TErrorPr error;
  ASSERT_TRUE(sirf.Pregunta_Datos_Actual(lista, &p, nullptr, false, error, nullptr)) << error.Mensaje.Texto();
  // A southern position far to the east makes both X and Z negative, which exercises the sign of
  // the 32-bit fields.
  EXPECT_NEAR(lista.Ultimo().Coord.Latitud, -33.9, 1e-5);
  EXPECT_NEAR(lista.Ultimo().Coord.Longitud, 151.2, 1e-5);
  EXPECT_EQ(std::string(lista.Ultimo().Textos[TEXTO_SATS_VISTA].Texto()).rfind("$QORSIRFGSV,7,12,17,45.0,270.0,0.8,1,", 0),
            0u);
  EXPECT_TRUE(gps.Termina());
  p.Cierra();
  puertos_com::Olvida_Memoria();
}

}  // namespace
