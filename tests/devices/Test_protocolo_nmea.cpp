// The line-oriented protocol base and the NMEA protocol against simulated
// receivers on pseudo-terminals and ports in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Enum_serial.h"
#include "Evento_gps.h"
#include "Kit_dispositivo.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Protocolo_nmea.h"
#include "Puerto_com.h"
#include "Test_util.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

using Reloj = std::chrono::steady_clock;

// The three position sentences differ by one second and by 0.010 minutes of latitude, so a test
// can tell which one gave the position. GSV and GSA carry satellites and no position.
const std::string GGA = kit::Linea_NMEA("GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,");
const std::string RMC = kit::Linea_NMEA("GPRMC,101501,A,4123.010,N,00210.510,E,12.5,045.0,070621,,,A");
const std::string GLL = kit::Linea_NMEA("GPGLL,4123.020,N,00210.520,E,101502,A,A");
const std::string GSV = kit::Linea_NMEA("GPGSV,3,1,11,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45");
const std::string GSA = kit::Linea_NMEA("GPGSA,A,3,01,02,12,14,,,,,,,,,1.8,1.0,1.5");

// A port whose waits between sentences are only recorded.
class Puerto_Prueba : public TPuertoCom {
 public:
  std::vector<int> esperas;
  // The pauses are collected instead of slept; the sending tests compare this list with the pacing
  // they expect.
  void Espera(int ms) override { esperas.push_back(ms); }
};

class Eventos : public TEventoGPS {
 public:
  std::vector<std::vector<int>> recibidos;
  // Keeps the three numbers of a message in order of arrival, so that the progress reports of an
  // upload can be compared afterwards.
  void Notifica(int m, int w, int l) override { recibidos.push_back({m, w, l}); }
};

// gps.ini of the tests (made once: a first configuration writes every
// default), with the reading settings back at their defaults for each test.
class Con_Config : public ::testing::Test {
 protected:
  void SetUp() override {
    static test::Temp_Dir dir;
    // Shared by all the tests of this fixture and its descendants. The directory is declared
    // first, so it exists before the configuration is written and outlives it at the end.
    static TConfig cfg(dir.File("gps.ini").c_str());
    cfg_ = &cfg;
    antes_ = config;
    // The protocols read their settings through this global pointer. The previous one is kept and
    // put back in TearDown, whatever the test did.
    config = cfg_;
    Ajuste("TiempoReal", "Comanda_NMEA_MovingMap", "");
    Ajuste("TiempoReal", "Use_Checksum_NMEA", "1");
    Ajuste("TiempoReal", "Num_Mensajes_NMEA_Error", "50");
    // Several tests shorten this time-out or change the sentence setting, and the values are
    // stored in the shared configuration. Without these four lines a test would inherit what the
    // one before it left.
    Ajuste("Com", "Comm_NNEA_Timeout", "2000");
    puertos_com::Olvida_Memoria();
  }
  void TearDown() override {
    config = antes_;
    puertos_com::Olvida_Memoria();
  }
  void Ajuste(const char* s, const char* k, const char* v) { cfg_->Graba_Valor(s, k, v); }
  TConfig* cfg_ = nullptr;
  TConfig* antes_ = nullptr;
};

// ---------------------------------------------------------------- cutting lines

class Lineas : public Con_Config {
 protected:
  void SetUp() override {
    Con_Config::SetUp();
    // The channel must be installed before the port opens, as the port reads from it. TearDown
    // goes the other way round: first the channel, then the configuration.
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 4800, true));
  }
  void TearDown() override {
    kit::TCanalMemoria::Desinstala();
    Con_Config::TearDown();
  }
  void Pendiente(const std::string& s) {
    // Text and count are set together because the count, and not a closing zero, tells how many
    // bytes wait. The reading function below cuts by the same count.
    p_.Pendiente.Asigna_N(s.data(), int(s.size()));
    p_.Num_Pendiente = int(s.size());
  }
  std::string Pendiente() { return std::string(p_.Pendiente.Texto(), size_t(p_.Num_Pendiente)); }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  Puerto_Prueba p_;
  TProtocoloNMEA nmea_;
};

TEST_F(Lineas, PacketsAreCutAtTheEndCharacterAndTheRestStaysPending) {
  DString l;
  Pendiente("ABC\nDE");
  // The return value is the index of the end character, 3 for "ABC\nDE". That character is
  // consumed but does not become part of the line.
  EXPECT_EQ(nmea_.Lee_Paquete(p_, l, false, 1, 0), 3);
  EXPECT_STREQ(l.Texto(), "ABC");
  EXPECT_EQ(Pendiente(), "DE");
  EXPECT_TRUE(e_->pedidos.empty());  // nothing was read

  Pendiente("ABC");
  // No end character comes, so after the time-out the waiting bytes are taken as a packet and the
  // last of them is dropped, as if it were the end: "ABC" gives "AB" and index 2.
  EXPECT_EQ(nmea_.Lee_Paquete(p_, l, false, 1, 0), 2);
  EXPECT_STREQ(l.Texto(), "AB");  // the last byte stands for the end
  EXPECT_EQ(Pendiente(), "");
  EXPECT_EQ(e_->reloj_ms, 500);  // one reply time-out

  // With no bytes at all the result is -1 and an empty text. With true as third argument the same
  // silence throws instead, as the next call shows.
  EXPECT_EQ(nmea_.Lee_Paquete(p_, l, false, 3, 0), -1);
  EXPECT_STREQ(l.Texto(), "");
  try {
    nmea_.Lee_Paquete(p_, l, true, 2, 0);
    FAIL();
  } catch (const TErrorPr& x) {
    EXPECT_TRUE(x.Reintentable);
    EXPECT_STREQ(x.Detalle.Texto(), " Packets stopped arriving");
  }
  // A short read is followed by one more: both halves make the line.
  e_->llegadas.push_back({e_->reloj_ms + 10, "$PSIL"});
  e_->llegadas.push_back({e_->reloj_ms + 20, "NPP,1\r\nX"});
  // The end character is at index 11 of the joined halves: 5 bytes of "$PSIL", 5 of "NPP,1" and
  // the CR. The CR stays in the line and the X behind the end waits for the next call.
  EXPECT_EQ(nmea_.Lee_Paquete(p_, l, true, 1, 0), 11);
  EXPECT_STREQ(l.Texto(), "$PSILNPP,1\r");
  EXPECT_EQ(Pendiente(), "X");
}

TEST_F(Lineas, NmeaLinesKeepTheirEnd) {
  DString l;
  TErrorPr e;
  int t = 0;
  Pendiente("\n" + GGA);
  // Zero is a valid result: it is the index of the line end in a line holding nothing else. Unlike
  // Lee_Paquete, this call leaves the end character in the text.
  EXPECT_EQ(nmea_.Lee_Linea_NMEA(p_, l, true, t, e), 0);
  EXPECT_STREQ(l.Texto(), "\n");
  EXPECT_EQ(nmea_.Lee_Linea_NMEA(p_, l, true, t, e), int(GGA.size()) - 1);
  EXPECT_EQ(std::string(l.Texto()), GGA);
  EXPECT_EQ(Pendiente(), "");
}

// A line without '$' ends at its line end: a receiver that sends such lines
// and then nothing costs no read time-out per line.
TEST_F(Lineas, ALineWithoutADollarEndsAtItsLineEnd) {
  std::string flujo;
  for (int i = 0; i < 10; ++i) flujo += "PGRMT,no start " + std::to_string(i) + "\r\n";
  e_->llegadas.push_back({0, flujo});
  DString l;
  TErrorPr e;
  int t = 0;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(nmea_.Lee_Linea_NMEA(p_, l, true, t, e), 0);
    EXPECT_EQ(std::string(l.Texto()), "PGRMT,no start " + std::to_string(i) + "\r\n");
  }
  // The clock of the channel moves on when a read has to wait, so zero shows that the ten lines
  // came out of bytes already there.
  EXPECT_EQ(e_->reloj_ms, 0) << "no read waited";
}

// Every line that gives no position counts towards [TiempoReal]
// Num_Mensajes_NMEA_Error (50): the 50th ends the query, 49 let a position through.
TEST_F(Lineas, EveryLineWithoutAPositionCountsTowardsTheLimit) {
  struct Caso {
    const char* nombre;
    std::string linea;
  } casos[] = {
      {"bad checksum", kit::Corrompe_Checksum(GGA)},
      {"no dollar", "GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,\r\n"},
      {"checksum section", "$GPGGA,1*4\r\n"},
      {"not a position", kit::Linea_NMEA("GPZDA,101500,07,06,2021,,")},
      {"empty", "\r\n"},
  };
  for (const Caso& c : casos) {
    for (const int malas : {49, 50}) {
      SCOPED_TRACE(std::string(c.nombre) + " x" + std::to_string(malas));
      // The earlier round may leave unread sentences behind, so the pending bytes, the arrivals
      // and the clock are all reset before the next one.
      Pendiente("");
      e_->llegadas.clear();
      e_->reloj_ms = 0;
      std::string flujo;
      for (int i = 0; i < malas; ++i) flujo += c.linea;
      // A good sentence follows the bad ones. After 49 it is the 50th line and still gives a
      // position; after 50 the query has already ended and it is not reached.
      e_->llegadas.push_back({0, flujo + GGA});
      TVecDatosGPSActual v;
      TMonitorProc m;
      TErrorPr e;
      const bool r = nmea_.Pregunta_Datos_Actual(v, &p_, &m, false, e, nullptr);
      EXPECT_EQ(r, malas < 50);
      if (malas == 50) {
        EXPECT_STREQ(e.Mensaje.Texto(), "No NMEA position messages are received");
        EXPECT_TRUE(e.Reintentable);
        EXPECT_EQ(v.Ultimo().Estado_Enlace, ENLACE_SIN_POSICION);
      } else {
        EXPECT_TRUE(v.Ultimo().Fix);
      }
      EXPECT_EQ(e_->reloj_ms, 0) << "no read waited";
    }
  }
  // A receiver that sends only damaged sentences: the query ends after 50.
  Pendiente("");
  e_->llegadas.clear();
  std::string flujo;
  for (int i = 0; i < 400; ++i) flujo += kit::Corrompe_Checksum(GGA);
  e_->llegadas.push_back({0, flujo});
  TVecDatosGPSActual v;
  TMonitorProc m;
  TErrorPr e;
  EXPECT_FALSE(nmea_.Pregunta_Datos_Actual(v, &p_, &m, false, e, nullptr));
  EXPECT_STREQ(e.Mensaje.Texto(), "No NMEA position messages are received");
  // Unread bytes can be in two places, in the pending buffer of the port and in the arrivals not
  // yet fetched. Their sum must be the 350 sentences left of 400; damaging a checksum does not
  // change the length.
  size_t quedan = size_t(p_.Num_Pendiente);
  for (const auto& [cuando, bytes] : e_->llegadas) quedan += bytes.size();
  EXPECT_EQ(quedan, 350 * GGA.size()) << "50 lines were read";
}

// ---------------------------------------------------------------- receivers on a pseudo-terminal

class Receptor : public Con_Config {
 protected:
  void SetUp() override {
    Con_Config::SetUp();
    pty_.Entra_Como_COM(4);
    ASSERT_TRUE(p_.Abre(4, 4800, true));
    // The device uses the same pseudo-terminal as the port, but its script does not run before
    // Arranca, so a test can first write down what it sends.
    d_ = std::make_unique<kit::TDispositivoSimulado>(pty_);
  }
  // One live query of a fresh connection's copy.
  bool Consulta(TDatosGPSActual& out, TErrorPr& e, TProtocolo_Terminal* prot = nullptr) {
    TVecDatosGPSActual v;
    TMonitorProc m;
    // The protocol object is kept between the calls and the list is new for each one, so whatever
    // carries over from query to query lives in nmea_ or in the pending bytes of p_.
    const bool r = (prot ? *prot : nmea_).Pregunta_Datos_Actual(v, &p_, &m, false, e, nullptr);
    // Copied on failure too, because several tests look at the link state of a query that gave no
    // position.
    out = v.Ultimo();
    return r;
  }
  kit::TPty pty_;
  Puerto_Prueba p_;
  TProtocoloNMEA nmea_;
  std::unique_ptr<kit::TDispositivoSimulado> d_;
};

TEST_F(Receptor, AStreamOfGgaAndRmcGivesPositions) {
  // Junk and a satellite sentence come first. Neither ends the query: the junk is skipped and the
  // GSA text is kept and handed over with the position of the GGA.
  d_->Envia(kit::Basura(20) + GSA + GGA + RMC);
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  ASSERT_TRUE(Consulta(d, e)) << e.Mensaje.Texto();
  EXPECT_TRUE(d.Fix);
  EXPECT_NEAR(d.Coord.Latitud, 41 + 23.0 / 60, 1e-9);
  EXPECT_FLOAT_EQ(d.Coord.Altitud, 152.4f);
  EXPECT_EQ(d.Satelites, 8);
  EXPECT_STREQ(d.Textos[TEXTO_DISPOSITIVO].Texto(), "NMEA");
  EXPECT_EQ(std::string(d.Textos[TEXTO_SATS_ACTIVOS].Texto()), GSA);
  ASSERT_TRUE(Consulta(d, e));
  // RMC gives the speed in knots: 12.5 x 1852 / 3600 is about 6.43 m/s. The year checked next
  // comes from the same sentence, since GGA has no date.
  EXPECT_NEAR(d.Velocidad, 12.5 * 1852 / 3600, 1e-9);
  EXPECT_EQ(d.Hora.Anyo, 2021);
  EXPECT_TRUE(d_->Termina());
}

TEST_F(Receptor, GllCountsOnlyUntilAGgaCame) {
  d_->Envia(GLL + GLL + GGA + GLL + GLL);
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  // Three queries take the first three sentences: GLL, GLL and GGA. The GGA then turns Acepta_GLL
  // off, which is why the two GLL behind it no longer count.
  ASSERT_TRUE(Consulta(d, e));
  EXPECT_NEAR(d.Coord.Latitud, 41 + 23.02 / 60, 1e-9);
  ASSERT_TRUE(Consulta(d, e));
  ASSERT_TRUE(Consulta(d, e));
  EXPECT_FALSE(nmea_.Acepta_GLL);
  // Shortened so that the silence after the two skipped sentences costs 300 ms and not the usual
  // 2000.
  Ajuste("Com", "Comm_NNEA_Timeout", "300");
  EXPECT_FALSE(Consulta(d, e));  // two GLL skipped, then silence
  // A new connection's copy starts over.
  std::unique_ptr<TProtocolo> copia(nmea_.Clona());
  EXPECT_TRUE(static_cast<TProtocolo_Terminal&>(*copia).Acepta_GLL);
}

TEST_F(Receptor, WithTheRmcSettingGgaIsSkippedUntilTheLimit) {
  Ajuste("TiempoReal", "Comanda_NMEA_MovingMap", "RMC");
  std::string flujo;
  // Exactly as many sentences as the limit of 50. With RMC chosen none of them counts as a
  // position, so the query ends at the last one with an error that allows a retry.
  for (int i = 0; i < 50; ++i) flujo += GGA;
  d_->Envia(flujo);
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  EXPECT_FALSE(Consulta(d, e));
  EXPECT_STREQ(e.Mensaje.Texto(), "No NMEA position messages are received");
  EXPECT_TRUE(e.Reintentable);
  EXPECT_EQ(d.Estado_Enlace, ENLACE_SIN_POSICION);
}

TEST_F(Receptor, OnlySatellitesEndTheQueryWithoutAFix) {
  std::string flujo;
  for (int i = 0; i < 11; ++i) flujo += GSV;
  d_->Envia(flujo);
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  // Satellite data without a position still counts as success: the link works, which ENLACE_DATOS
  // reports, and Fix stays false.
  EXPECT_TRUE(Consulta(d, e));
  EXPECT_FALSE(d.Fix);
  EXPECT_EQ(d.Estado_Enlace, ENLACE_DATOS);
}

TEST_F(Receptor, ADepthBecomesTheAltitude) {
  d_->Envia(kit::Linea_NMEA("SDDBT,12,f,3.6576,M,2.0,F") + GGA);
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  ASSERT_TRUE(Consulta(d, e));
  // 12 feet are 3.6576 m. The depth arrived before the GGA and takes the place of its altitude of
  // 152.4 m.
  EXPECT_NEAR(d.Coord.Altitud, 3.6576, 1e-6);
  EXPECT_NEAR(d.Profundidad, 3.6576, 1e-9);
}

TEST_F(Receptor, UnconfirmedSentencesAreIgnored) {
  Ajuste("Com", "Comm_NNEA_Timeout", "300");
  // One sentence has no checksum at all and the other a wrong one. With Use_Checksum_NMEA at 1
  // both are dropped, and the query ends in the silence that follows.
  d_->Envia("$GPGGA,101500,4123.000,N,00210.500,E,1,08,0.9,152.4,M,49.6,M,,\r\n" + kit::Corrompe_Checksum(GGA));
  d_->Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  EXPECT_FALSE(Consulta(d, e));
  EXPECT_FALSE(d.Fix);
}

TEST_F(Receptor, FaultsOfTheLine) {
  Ajuste("Com", "Comm_NNEA_Timeout", "400");
  TDatosGPSActual d;
  TErrorPr e;
  // Garbage without line ends: once more than 100 bytes wait, the time runs out.
  d_->Envia(kit::Basura(400));
  d_->Arranca();
  const auto t0 = Reloj::now();
  EXPECT_FALSE(Consulta(d, e));
  // The time-out is set to 400 ms; the limit of 1500 leaves room for a loaded machine and still
  // shows that the garbage does not keep the query going.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t0).count(), 1500);
  EXPECT_STREQ(e.Mensaje.Texto(), TEXTO_NO_NMEA);
  // Garbage means that the device does not speak NMEA, so a retry is pointless. The sentence cut
  // short in the next part is a fault of the moment, and its error allows one.
  EXPECT_FALSE(e.Reintentable);
  EXPECT_TRUE(d_->Termina());
  // The garbage still waits in the port and would be read in front of the bytes of the next
  // device.
  p_.Num_Pendiente = 0;

  // A receiver that stops in the middle of a sentence.
  kit::TDispositivoSimulado corta(pty_);
  // 30 characters of the sentence arrive and then nothing, so no line end ever completes it.
  corta.Envia_Cortado(GGA, 30);
  corta.Arranca();
  EXPECT_FALSE(Consulta(d, e));
  EXPECT_STREQ(e.Mensaje.Texto(), " Error receiving NMEA, no message received! ");
  EXPECT_TRUE(e.Reintentable);
  EXPECT_TRUE(corta.Termina());
  p_.Num_Pendiente = 0;

  // Unplugged: the query ends at once with the port's error.
  kit::TDispositivoSimulado cuelga(pty_);
  cuelga.Cuelga();
  cuelga.Arranca();
  // The hang-up must be over before the query starts, or the query might still meet an open line
  // and wait.
  EXPECT_TRUE(cuelga.Termina());
  const auto t1 = Reloj::now();
  EXPECT_FALSE(Consulta(d, e));
  // Less than the time-out of 400 ms, which proves that the error ended the query and not the
  // waiting.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t1).count(), 300);
  EXPECT_STREQ(e.Mensaje.Texto(), "Error receiving lasterror= 5");
}

TEST_F(Receptor, AuxiliaryPortsInAndOut) {
  kit::TPty in, out;
  in.Entra_Como_COM(5);
  out.Entra_Como_COM(6);
  p_.Aux_In = std::make_unique<TRscombase>();
  p_.Aux_Out = std::make_unique<TRscombase>();
  ASSERT_TRUE(p_.Aux_In->Abre(5, 4800, true));
  ASSERT_TRUE(p_.Aux_Out->Abre(6, 4800, true));
  kit::TDispositivoSimulado instrumento(in), repetidor(out);
  instrumento.Envia(kit::Linea_NMEA("IIMTW,17.5,C"));
  instrumento.Arranca();
  // The instrument has to finish first, so that its temperature already waits on the input port
  // when the query begins.
  ASSERT_TRUE(instrumento.Termina());
  d_->Envia(kit::Linea_NMEA("GPVTG,045.0,T,,M,12.5,N,23.2,K,A") + GGA);
  d_->Arranca();
  // The repeater waits for the GGA, which was sent last; by then the VTG in front of it has passed
  // too, although it gives no position.
  repetidor.Espera(GGA, 3000);
  repetidor.Arranca();
  TDatosGPSActual d;
  TErrorPr e;
  ASSERT_TRUE(Consulta(d, e));
  EXPECT_TRUE(d.Hay_Temp_Agua);
  // Temperatures are held in kelvin: 17.5 C is 290.65 K.
  EXPECT_DOUBLE_EQ(d.Temp_Agua, 17.5 + 273.15);
  EXPECT_TRUE(repetidor.Termina());
  EXPECT_NE(repetidor.Recibido().find("$GPVTG"), std::string::npos);
}

TEST_F(Receptor, ConnectingWaitsForTheFirstBytes) {
  DString v, a, b, c;
  TErrorPr e;
  // Sending commands have nothing to wait for.
  EXPECT_TRUE(nmea_.ConectaP(nullptr, &p_, v, nullptr, nullptr, 3, a, b, c, true, e));
  d_->Silencio(400).Envia("xx" + GGA);
  d_->Arranca();
  ASSERT_TRUE(nmea_.ConectaP(nullptr, &p_, v, nullptr, nullptr, 0, a, b, c, true, e));
  // The two bytes in front of the '$' are dropped, while the sentence itself stays pending for the
  // first query to read.
  EXPECT_EQ(std::string(p_.Pendiente.Texto(), size_t(p_.Num_Pendiente)).substr(0, 6), "$GPGGA");
  EXPECT_TRUE(d_->Termina());

  kit::TDispositivoSimulado otro(pty_);
  otro.Envia(kit::Basura(150));
  otro.Arranca();
  ASSERT_TRUE(otro.Termina());
  // Connecting succeeds even with garbage, but e is filled with the warning, so the return value
  // alone does not tell whether NMEA came. The 150 bytes stay pending.
  EXPECT_TRUE(nmea_.ConectaP(nullptr, &p_, v, nullptr, nullptr, 0, a, b, c, true, e));
  EXPECT_STREQ(e.Mensaje.Texto(), TEXTO_NO_NMEA);
  EXPECT_EQ(p_.Num_Pendiente, 150);
}

// ---------------------------------------------------------------- detection

TEST_F(Receptor, Detection) {
  // Detection needs a sentence that proves a receiver: satellites in view or an accepted position
  // will do. Five sentences that do not count, GLL alone or GGA while RMC is chosen, end it with
  // an error.
  struct Caso {
    const char* nombre;
    std::string flujo;
    const char* ajuste;
    const char* error;  // null: detected
  } casos[] = {
      {"satellites only: the first GSV", GSA + GSA + GSV, "", nullptr},
      {"a position", GLL + RMC, "", nullptr},
      {"five GLL", GLL + GLL + GLL + GLL + GLL, "", "Error in NMEA sentence received"},
      {"GGA is no position with the RMC setting", GGA + GGA + GGA + GGA + GGA, "RMC",
       "Error in NMEA sentence received"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Ajuste("TiempoReal", "Comanda_NMEA_MovingMap", c.ajuste);
    // Drops what the previous case left unread; otherwise its sentences could decide the result of
    // this one.
    p_.Num_Pendiente = 0;
    kit::TDispositivoSimulado r(pty_);
    r.Silencio(50).Envia(c.flujo);
    r.Arranca();
    DString v, a, b, x;
    try {
      nmea_.Pregunta_Version(nullptr, v, &p_, nullptr, nullptr, false, a, b, x, 0);
      EXPECT_EQ(c.error, nullptr);
      EXPECT_STREQ(v.Texto(), "NMEA");
    } catch (const TErrorPr& e) {
      ASSERT_NE(c.error, nullptr) << e.Mensaje.Texto();
      EXPECT_STREQ(e.Mensaje.Texto(), c.error);
    }
    // Waits for the script to end before the device goes out of scope and the next case puts
    // another one on the same terminal.
    r.Termina();
  }
}

TEST_F(Receptor, ARegisteredNmeaProtocolReadsAPositionFromTheList) {
  Registra_Protocolos_NMEA();
  TListaProtocolos l;
  l.Rellena();
  Registra_Protocolo(PROT_NMEA, nullptr);
  // The connection works on its own copy, owned here, and not on the object in the list. The
  // registration was already cleared, which does not affect the list or the copy.
  std::unique_ptr<TProtocolo> conexion(l.Elem(PROT_NMEA).Clona());
  ASSERT_NE(dynamic_cast<TProtocoloNMEA*>(conexion.get()), nullptr);
  d_->Envia(GGA);
  d_->Arranca();
  DString v, a, b, c;
  TErrorPr e;
  ASSERT_TRUE(conexion->ConectaP(nullptr, &p_, v, nullptr, nullptr, 0, a, b, c, true, e));
  TVecDatosGPSActual lista;
  ASSERT_TRUE(conexion->Pregunta_Datos_Actual(lista, &p_, nullptr, false, e, nullptr)) << e.Mensaje.Texto();
  EXPECT_NEAR(lista.Ultimo().Coord.Longitud, 2 + 10.5 / 60, 1e-9);
}

// ---------------------------------------------------------------- sending

class Envio : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 4800, true));
  }
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  std::vector<std::string> Lineas() {
    std::vector<std::string> v;
    size_t i = 0;
    // A piece counts as a line when it ends in LF, and keeps that LF. Text left at the end without
    // one is not returned, which the count of cut sentences further down depends on.
    for (size_t j; (j = e_->escrito.find('\n', i)) != std::string::npos; i = j + 1) v.push_back(e_->escrito.substr(i, j + 1 - i));
    return v;
  }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  Puerto_Prueba p_;
  TProtocoloNMEA nmea_;
  Eventos ev_;
};

TEST_F(Envio, ATrackGoesAsGgaPositionsTwoSecondsApart) {
  VectorP<TVolGPS> tracks(1, 1, true);
  auto* v = new TVolGPS(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol(v);
    p->Coord = TPuntoCoord(2.5, 41.25 + i / 60.0, 100.f + float(i));
    // The points are ten seconds apart, yet the waits between the sentences are 2000 ms: the track
    // is replayed at a fixed pace and the recorded times appear just in the text.
    p->Hora.Copia(TTemps::TTemps_Fecha(2021, 6, 7, 12, 0, 10 * i));
    v->Inserta_Punto(p, -1, false);
  }
  tracks.Inserta(v);
  nmea_.Envia_Track(&ev_, tracks, &p_, nullptr);
  const auto l = Lineas();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], kit::Linea_NMEA("GPGGA,120000,4115.000,N,00230.000,E,1,5,0,100.0,M,0,M,0,0"));
  EXPECT_EQ(l[2], kit::Linea_NMEA("GPGGA,120020,4117.000,N,00230.000,E,1,5,0,102.0,M,0,M,0,0"));
  EXPECT_EQ(p_.esperas, (std::vector<int>{2000, 2000, 2000}));
  // Four messages for three points: the first carries the total, 3, and the last the index of the
  // final point, 2, counted from zero.
  ASSERT_EQ(ev_.recibidos.size(), 4u);
  EXPECT_EQ(ev_.recibidos[0], (std::vector<int>{0x1637, 3, 0}));
  EXPECT_EQ(ev_.recibidos[3], (std::vector<int>{0x1638, 2, 2}));
}

TEST_F(Envio, WaypointsAsWplAndPositions) {
  TBalizas b(nullptr);
  for (const char* n : {"Refugi", "Coll"}) {
    auto* w = new TBaliza(nullptr);
    w->Nombre_Baliza = n;
    w->Coord = TPuntoCoord(1.0, 42.5);
    b.Inserta_Baliza(w, -1, false);
  }
  nmea_.Envia_Balizas(&ev_, b, &p_, nullptr);
  auto l = Lineas();
  ASSERT_EQ(l.size(), 2u);
  // Names go out in capitals, so "Coll" becomes COLL, and the latitude 42.5 is written as 42
  // degrees 30.000 minutes.
  EXPECT_EQ(l[1], kit::Linea_NMEA("GPWPL,4230.000,N,00100.000,E,COLL"));
  EXPECT_EQ(p_.esperas, (std::vector<int>{500, 500}));
  // The flag is already set when the upload starts, so cancelling must show as an exception. It is
  // volatile because another thread may set it while a transfer runs.
  volatile bool cancela = true;
  EXPECT_THROW(nmea_.Envia_Balizas(&ev_, b, &p_, &cancela), TErrorPr);

  e_->escrito.clear();
  TDatosGPSActual d;
  d.Coord = TPuntoCoord(1.0, 42.5, 10.f);
  d.Id_Movil = "MOVIL1";
  d.Velocidad = 1.0;
  d.Rumbo = M_PI;
  EXPECT_TRUE(nmea_.Envia_Punto(&p_, d, false));
  // Units change on the way out: 1.0 m/s is written as 3.6 km/h and pi radians as 180.0 degrees.
  EXPECT_NE(e_->escrito.find(",3.6,180.0,MOVIL1*"), std::string::npos);
  EXPECT_EQ(e_->escrito.substr(0, 8), "$GPGGAM,");
}

TEST_F(Envio, TheSendOptionDamagesAboutOneSentenceIn33) {
  TDatosGPSActual d;
  d.Coord = TPuntoCoord(1.0, 42.5, 10.f);
  const int n = 3300;
  for (int i = 0; i < n; ++i) nmea_.Envia_Punto(&p_, d, true);
  int dolar = 0, cortas = 0, suma = 0;
  for (const auto& l : Lineas()) {
    if (l[0] == 'R') ++dolar;
    // Two checksum digits and CR LF end a sentence, so the first digit is the fourth character
    // from the end. The size test keeps the index from running below zero.
    if (l.size() > 5 && l[l.size() - 4] == 'A') ++suma;
  }
  // A cut sentence loses its line end and runs into the next one.
  cortas = n - int(Lineas().size());
  // One in 33 of 3300 sentences is about 100, or some 33 of each kind if the three are equally
  // likely. The choice is random, so the limits of 5 and 80 are wide on purpose.
  for (int k : {dolar, cortas, suma}) {
    EXPECT_GT(k, 5);
    EXPECT_LT(k, 80);
  }
}

TEST(ProtocoloNMEA, Answers) {
  TProtocoloNMEA p;
  bool datum = false, geoide = false;
  p.Opciones_Puertos_Aux(datum, geoide);
  EXPECT_TRUE(datum && geoide);
  std::vector<int> b;
  int def = 0;
  DString t;
  p.Lista_Baudios(b, def, t);
  EXPECT_EQ(b, (std::vector<int>{4800, 9600, 19200, 38400, 57600, 115200}));
  EXPECT_EQ(def, 4800);
  // No rate of its own is claimed here, although Lista_Baudios proposes 4800; -1 has to be
  // expected by callers.
  EXPECT_EQ(p.Baudios_Defecto(nullptr, 0), -1);
  EXPECT_FALSE(p.Recibe_Balizas_Con_Vuelo());
  EXPECT_TRUE(p.Puede_Dar_Hora());
  DString v, a, b2, c;
  // Answers without a port: with true as sixth argument nothing is read, so the null pointer does
  // no harm.
  p.Pregunta_Version(nullptr, v, nullptr, nullptr, nullptr, true, a, b2, c, 0);
  EXPECT_STREQ(v.Texto(), "NMEA");
  TRuta r(nullptr);
  // A route cannot be sent in plain NMEA by this protocol, and the caller learns it from an
  // exception, not from an upload that does nothing.
  EXPECT_THROW(p.Envia_Ruta(nullptr, r, nullptr, nullptr), TErrorPr);
}

}  // namespace

namespace {

// A stream that GPSBabel 1.8 wrote from a GPX track of three fixes (two
// GPS fixes and one differential, the last in the southern and western
// hemispheres), with the waypoint it wrote first.
TEST_F(Receptor, AStreamWrittenByAnotherProgram) {
  const std::string flujo = test::Read_File(test::Fixture("gpsbabel_stream.nmea"));
  // Stops here if the fixture cannot be read; otherwise the test would fail later as if the
  // receiver were silent.
  ASSERT_FALSE(flujo.empty());
  d_->Envia(flujo);
  d_->Arranca();
  // Each query ends at the first position: RMC and GGA of each fix in turn.
  struct Caso {
    double lat, lon;
    // The differential mark comes with the GGA and is carried over by the RMC after it. The fifth
    // row is therefore still true, from the GGA of the second position, and the sixth turns false
    // with its own GGA.
    bool diferencial;
  } casos[] = {
      {41.383333, 2.175, false}, {41.383333, 2.175, false}, {41.3835, 2.1753, false},
      {41.3835, 2.1753, true},   {-33.85, -70.65, true},    {-33.85, -70.65, false},
  };
  // One list serves all six queries here, unlike in Consulta, so the values of the last GGA can be
  // checked after the loop.
  TVecDatosGPSActual v;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lat);
    TErrorPr e;
    ASSERT_TRUE(nmea_.Pregunta_Datos_Actual(v, &p_, nullptr, false, e, nullptr)) << e.Mensaje.Texto();
    const TDatosGPSActual& d = v.Ultimo();
    EXPECT_TRUE(d.Fix);
    EXPECT_NEAR(d.Coord.Latitud, c.lat, 1e-6);
    EXPECT_NEAR(d.Coord.Longitud, c.lon, 1e-6);
    EXPECT_EQ(d.Diferencial, c.diferencial);
    EXPECT_EQ(d.Hora.Anyo, 2021);
  }
  EXPECT_FLOAT_EQ(v.Ultimo().Coord.Altitud, 540.5f);
  EXPECT_EQ(v.Ultimo().Satelites, 6);
  EXPECT_TRUE(d_->Termina());

  // Our waypoint sentence is the one GPSBabel writes.
  TBaliza b(nullptr);
  b.Nombre_Baliza = "Pica";
  b.Coord = TPuntoCoord(1.4042, 42.6667);
  TComandaNMEA_Tx w("WPL");
  w.Escribe_WPL(b);
  DString t;
  w.Compone_Linea(t);
  // It ends its lines with LF alone.
  const std::string nuestra = t.Texto();
  // The last two characters, CR and LF, are taken off our sentence and the LF off the other, so
  // that the text and its checksum are compared and the line ends are not.
  EXPECT_EQ(nuestra.substr(0, nuestra.size() - 2), flujo.substr(0, flujo.find('\n')));
}

}  // namespace
