// The tracking-server protocol against the shared loopback server answering
// from a table: login, the request engine (retries, 420 re-login, error
// table), the data lines A-Z and the position lines, the live poll, the
// mobile state, the friends' track days and their download, encoded query
// values and the exchange log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Parser_mlp2.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Protocolo_vtr.h"
#include "Punt_grados.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Version_programa.h"
#include "Vol_gps.h"

namespace {

// 2026-06-15 23:00 UTC; with the zone at UTC+2 it is already the 16th locally.
TTempsUTC Ahora_Fija() { return TTempsUTC::TTempsUTC_Fecha(2026, 6, 15, 23, 0, 0); }
// Seconds here count from 2000-01-01 UTC, which is 946684800 in Unix time: 834876000 + 946684800 =
// 1781560800. Under the fixture's UTC+2 zone this is the start of the local day that holds the
// fixed clock's 23:00 UTC.
constexpr int64_t kHoy_Local_2000 = 834876000;      // 2026-06-16 00:00 local = 06-15 22:00 UTC
// Lies 165600 s, or 46 hours, before the local midnight above. The track download asks for whole
// UTC days, while the live poll starts at the local midnight, so the two need separate constants.
constexpr int64_t kDia_14_UTC_2000 = 834710400;     // 2026-06-14 00:00 UTC

// "B" and one text record of an MLP frame.
std::string Linea_B(uint32_t id, uint32_t t, int32_t lat, int32_t lon, int16_t alt) {
  // Latitude and longitude are whole hundred-thousandths of a degree, so 4150000 stands for 41.5;
  // the time is in seconds since 2000.
  TPuntoMLP p;
  p.tiempo = t;
  p.latitud = lat;
  p.longitud = lon;
  p.altitud = alt;
  DString trama, error;
  int n = 0;
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this function
  // has to return a string.
  EXPECT_TRUE(Genera_Trama_MLP_Texto(&p, 1, id, trama, n, Trama_MLP_Posiciones, error));
  return "B" + std::string(trama.Texto()).substr(4);  // without "dtp="
}

// Each test gets its own configuration, program folder, time zone and reply table. The protocol
// reads several of these from globals, so SetUp saves the old values and TearDown puts them back;
// a test that changes another global must restore it itself.
class VTR : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_config_ = config;
    cfg_ = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg_.get();
    // The host setting holds the loopback server's own address, so the URLs that the protocol
    // builds lead to the reply table below.
    config->GPRS_Web_Host.Set_Valor(web.Direccion().c_str());
    config->GPRS_User_Name.Set_Valor("4711");
    // This is the floor for the polling interval: the data line test expects G45 to give 45 but G5
    // to give 30.
    config->GPRS_Sending_Timing.Set_Valor(30);
    anterior_carpeta_ = plat::Program_Folder();
    // The exchange log is written in the program folder, so pointing that folder at the temporary
    // directory lets Log_Intercambios read a log that belongs to this test alone.
    plat::Set_Program_Folder(dir.Path());
    desfase_ = Desfase_Horario;
    // The offset is what must be added to local time to get UTC, so UTC+2 is -7200 seconds. With
    // the clock at 23:00 UTC on the 15th this makes the local day the 16th, which the poll and the
    // track list rely on.
    Desfase_Horario = TDifTemps(-7200);
    for (const char* ruta : {"/login.php", "/getstatee.php", "/gete.php", "/putstatee.php", "/regerror.php"}) {
      web.Ruta(ruta, [this, r = std::string(ruta)](const test::Peticion_HTTP&) {
        test::Respuesta_HTTP x;
        // The handler and the test body both reach the reply table, so both take the same mutex;
        // Responde locks it too.
        std::lock_guard<std::mutex> l(m_);
        auto& cola = respuestas_[r];
        // A path for which no reply was set answers with a bare success, so a test needs to script
        // just the paths it cares about.
        if (cola.empty()) {
          x.cuerpo = "STATUS=OK";
        } else {
          x.cuerpo = cola.front();
          // The front reply is dropped only while another one follows it. With two replies the
          // first request gets the first and all later ones the second, so a test need not know
          // how many requests will come.
          if (cola.size() > 1) cola.erase(cola.begin());
        }
        return x;
      });
    }
    plat::Set_Audio(&audio);
    p = std::make_unique<TProtocolo_VTR>();
    // A fixed clock keeps the dates in the URLs and in the track list the same on whatever day the
    // tests run.
    p->Reloj = Ahora_Fija;
    // Without this the tests that log in would spend real time in the login pause.
    p->Pausa_Login_ms = 0;
  }
  void TearDown() override {
    // The protocol goes first, while the configuration, the audio object and the folder it was
    // using are still in place. The configuration itself is freed later, with the fixture, after
    // the global has stopped pointing at it.
    p.reset();
    plat::Set_Audio(nullptr);
    Desfase_Horario = desfase_;
    plat::Set_Program_Folder(anterior_carpeta_);
    config = anterior_config_;
  }
  // The replies of a path, in order; the last one repeats.
  void Responde(const std::string& ruta, std::vector<std::string> cuerpos) {
    std::lock_guard<std::mutex> l(m_);
    respuestas_[ruta] = std::move(cuerpos);
  }
  // The recorded paths include their query strings, in order of arrival, so a test can check the
  // sequence of requests and the session each one carried.
  std::vector<std::string> Rutas() {
    std::vector<std::string> r;
    for (const auto& x : web.Registro()) r.push_back(x.ruta);
    return r;
  }
  std::string Log_Intercambios() {
    // Binary mode leaves the CR LF pairs of the log as they are, and the log test compares them
    // literally.
    std::ifstream f(dir.File("regInterMLP.log"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  test::Temp_Dir dir;
  test::Servidor_HTTP web;
  plat::Silent_Audio audio;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_carpeta_;
  TDifTemps desfase_;
  std::mutex m_;
  std::map<std::string, std::vector<std::string>> respuestas_;
  std::unique_ptr<TProtocolo_VTR> p;
};

// Covers the login reply parser: blanks around keys and values are trimmed, unknown keys are
// passed over, and a piece without "=" or with an empty key spoils the whole reply. Success
// without a session id still counts as a failure.
TEST_F(VTR, LoginRepliesGiveTheSessionOrTheirError) {
  struct Caso {
    const char* respuesta;
    bool ok;
    const char* texto;  // the session id or the error
  };
  const Caso casos[] = {
      {"STATUS=OK&SESSION_ID=ab12", true, "ab12"},
      {" STATUS=OK & SESSION_ID=cd34 &OTHER=1", true, "cd34"},
      {"STATUS=OK", false, "No session_id received"},
      {"ERROR=406", false, "406 THE AUTHENTICATION IS NOT CORRECT"},
      {"ERROR=999", false, "Unknown error: 999"},
      {"STATUS=OK&garbage", false, "Error reading the reply to the login"},
      {"=x", false, "Error reading the reply to the login"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    Responde("/login.php", {c.respuesta});
    // A nonzero value is planted before each login to show that the server time is reset whether
    // the login succeeds or fails; a stale time would otherwise outlive its session.
    p->Hora_Servidor = 99;
    DString error;
    EXPECT_EQ(p->Login(error, nullptr), c.ok);
    EXPECT_STREQ(c.ok ? p->Sesion.Texto() : error.Texto(), c.texto);
    EXPECT_EQ(p->Hora_Servidor, 0u);
  }
  EXPECT_EQ(web.Registro()[0].ruta, "/login.php?login=4711&version=" + std::to_string(Obten_Version_Programa()));

  // No server at all: the language's text for it.
  config->GPRS_Web_Host.Set_Valor("127.0.0.1:1");
  // Nothing is expected to listen on port 1, so the connection itself fails. The message then
  // comes from the language table and not from the server error table.
  DString error;
  EXPECT_FALSE(p->Login(error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  EXPECT_STREQ(error.Texto(), Idioma_Mapas.Texto(35));
}

TEST_F(VTR, ErrorTableByCode) {
  // The last two rows are codes the table lacks: 410 falls in the gap between 409 and 411, and -3
  // is negative. Both must give the generic text with the number in it.
  const std::pair<int, const char*> tabla[] = {
      {404, "404 THE SESSION COULD NOT BE ENTERED OR IS REPEATED"},
      {405, "405 THE CLIENT IS NOT IN THE DATABASE"},
      {406, "406 THE AUTHENTICATION IS NOT CORRECT"},
      {407, "407 ERROR THE LOGOUT COULD NOT BE UPDATED"},
      {408, "408 ERROR not all the input data to log out were given"},
      {409, "409 NO SESSION_ID THAT IS OPEN WAS GIVEN"},
      {411, "411 THE EARLIER SESSIONS COULD NOT BE DELETED"},
      {420, "420 SESSION ENDED FOR LACK OF REQUESTS"},
      {500, "500 Internal server error"},
      {410, "Unknown error: 410"},
      {-3, "Unknown error: -3"}};
  for (const auto& [codigo, texto] : tabla) EXPECT_STREQ(TProtocolo_VTR::Texto_Error(codigo).Texto(), texto);
}

// ConectaP is the step that obtains the session the other requests carry. The test shows when it
// reuses a session and how a refused login reaches the caller: a false return and an error marked
// as retriable.
TEST_F(VTR, ConnectingLogsInAndIdentifies) {
  Responde("/login.php", {"STATUS=OK&SESSION_ID=s1"});
  DString version, a, b, c;
  TErrorPr error;
  ASSERT_TRUE(p->ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, b, c, false, error));
  EXPECT_STREQ(version.Texto(), "Senderix VTR");
  // A session younger than a minute is kept.
  ASSERT_TRUE(p->ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, b, c, false, error));
  // Still one request after two connections, so the second one sent nothing to the server.
  EXPECT_EQ(web.Peticiones(), 1);
  // Dropping the session forces the next ConectaP to log in again; otherwise the young session
  // would be reused and the 405 reply never asked for.
  p->Olvida_Sesion();
  Responde("/login.php", {"ERROR=405"});
  EXPECT_FALSE(p->ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, b, c, false, error));
  EXPECT_TRUE(error.Reintentable);
  EXPECT_STREQ(error.Mensaje.Texto(), "405 THE CLIENT IS NOT IN THE DATABASE");
}

// Feeds one reply with many line kinds to the interpreter. An A line sets the mobile that the
// lines after it belong to; B, C, M, X and Y lines add a record each, D alters the record before
// it, and G and F set values of the protocol itself.
TEST_F(VTR, DataLinesBecomeRecords) {
  const std::string b = Linea_B(1, 834870000, 4150000, -200000, 123);
  ASSERT_EQ(b.size(), 43u);
  const std::vector<std::string> lineas = {"STATUS=OK", "Axyz",       b,           "D0000FF", "Cnick one", "Mhello",
                                           "X904=abc",  "Y1",         "E01xxxx",   "S",       "U",          "Z",
                                           "Qignored",  "G45",        "F834870005"};
  TVecDatosGPSActual lista;
  // Element 0 stays as the head of the list, so the records found start at index 1.
  lista.Deja_Primero();
  DString error;
  ASSERT_TRUE(p->Interpreta_Respuesta(lineas, lista, error, true));
  // Seven is the head plus the records of A, B, C, M, X and Y. The D line is folded into the B
  // record, and E, S, U, Z and the unknown Q add nothing.
  ASSERT_EQ(lista.Num_Elems(), 7);
  const TDatosGPSActual& nombre = lista.Elem(1);
  // With names wanted, the A line yields a record of its own, flagged as a link without a
  // position.
  EXPECT_STREQ(nombre.Id_Movil.Texto(), "xyz");
  EXPECT_EQ(nombre.Estado_Enlace, ENLACE_SIN_POSICION);
  EXPECT_STREQ(nombre.Textos[TEXTO_DISPOSITIVO].Texto(), "Vetra-Friends");
  const TDatosGPSActual& pos = lista.Elem(2);
  EXPECT_STREQ(pos.Id_Movil.Texto(), "xyz");
  EXPECT_EQ(pos.Estado_Enlace, ENLACE_DATOS);
  EXPECT_TRUE(pos.Fix && pos.Vivo);
  EXPECT_NEAR(pos.Coord.Latitud, 41.5, 1e-9);
  EXPECT_NEAR(pos.Coord.Longitud, -2.0, 1e-9);
  EXPECT_FLOAT_EQ(pos.Coord.Altitud, 123.f);
  // The line carries seconds since 2000 and the record holds Unix seconds, hence the added
  // 946684800.
  EXPECT_DOUBLE_EQ(pos.Hora.Segundos(), 834870000.0 + 946684800.0);
  // D of kind 0 marks the record before it.
  EXPECT_STREQ(pos.Textos[TEXTO_ALERTA].Texto(), "MvnMapVTR::Panic=255");
  // A C line is handed on in the form of an X line with key 907, so a reader of the service texts
  // needs to handle one form for both.
  EXPECT_STREQ(lista.Elem(3).Textos[TEXTO_SERVICIO].Texto(), "PRMLP:X907=nick one");
  EXPECT_STREQ(lista.Elem(4).Comentario.Texto(), "hello");
  EXPECT_STREQ(lista.Elem(5).Textos[TEXTO_SERVICIO].Texto(), "PRMLP:X904=abc");
  EXPECT_STREQ(lista.Elem(6).Textos[TEXTO_SERVICIO].Texto(), "PRMLP:Y1");
  // One Y line fills two texts: the raw line for the service and a motor state for the alert.
  EXPECT_STREQ(lista.Elem(6).Textos[TEXTO_ALERTA].Texto(), "MvnMapVTR::Motor=1");
  for (int i = 3; i <= 6; ++i) {
    EXPECT_STREQ(lista.Elem(i).Id_Movil.Texto(), "xyz");
    EXPECT_TRUE(lista.Elem(i).Fix);
    EXPECT_FALSE(lista.Elem(i).Vivo);  // no position
    EXPECT_EQ(lista.Elem(i).Estado_Enlace, ENLACE_DATOS);
  }
  EXPECT_EQ(p->Hora_Servidor, 834870005u);
  // 45 is above the configured 30, so the server's wish is taken.
  EXPECT_EQ(p->Intervalo, 45);

  // Without names the A line only names what follows; G never lowers the interval.
  TVecDatosGPSActual sin;
  ASSERT_TRUE(p->Interpreta_Respuesta({"STATUS=OK", "Aq", b, "G5", "F1"}, sin, error, false));
  // The same A and B lines now give a single record after the head, since the final false turns
  // off the name record; the B record still takes its id from the A line.
  ASSERT_EQ(sin.Num_Elems(), 2);
  EXPECT_STREQ(sin.Elem(1).Id_Movil.Texto(), "q");
  // The interval stood at 45 from the first reply. G5 brings it to the configured 30, so the floor
  // is the setting and not the last value in use.
  EXPECT_EQ(p->Intervalo, 30);

  TVecDatosGPSActual falta;
  // The F line closes a reply. Without it the reply may have been cut short, so the interpreter
  // fails even though the A and B lines before it could be read.
  EXPECT_FALSE(p->Interpreta_Respuesta({"STATUS=OK", "Axyz", b}, falta, error, true));
  EXPECT_STREQ(error.Texto(), "Error: incomplete message. F is missing.");
}

// A B line has fixed columns: ten characters of time at index 11, the latitude letter at 21, the
// longitude letter at 29 and the altitude from 38 on. Each bad case damages one of these fields or
// cuts the end.
TEST_F(VTR, PositionLinesNeedEveryCharacterOfTheirRecord) {
  const std::string b = Linea_B(7, 834870000, -4150000, 200000, 45);
  const std::string negativa = Linea_B(7, 834870000, 4150000, 200000, -12);
  // One character shorter than the 43 of a positive altitude: 45 is written "+0045" but -12 is
  // "-012". A length check alone cannot tell a whole negative line from a positive one that lost
  // its last digit.
  ASSERT_EQ(negativa.size(), 42u);
  struct Caso {
    std::string linea;
    bool lee;
  };
  std::string q = b, w = b, fecha = b;
  q[21] = 'Q';
  w[29] = 'X';
  fecha.replace(11, 10, "99999999x9");
  const Caso casos[] = {{b, true},
                        {negativa, true},
                        {b.substr(0, 42), false},  // "+004" and no last digit
                        {b.substr(0, 41), false},
                        {negativa.substr(0, 41), false},
                        {q, false},
                        {w, false},
                        {fecha, false},
                        {b + "trailing", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    TDatosGPSActual d;
    EXPECT_EQ(p->Lee_Posicion(c.linea, d), c.lee);
    // A refused line must leave the record without a usable position, so that a half-read one
    // cannot be plotted.
    if (!c.lee) EXPECT_FALSE(d.Posicion_Valida());
  }
  TDatosGPSActual d;
  ASSERT_TRUE(p->Lee_Posicion(negativa, d));
  EXPECT_FLOAT_EQ(d.Coord.Altitud, -12.f);
  ASSERT_TRUE(p->Lee_Posicion(b, d));
  // The signs come from the hemisphere letters: south gives a negative latitude, while east leaves
  // the longitude positive.
  EXPECT_NEAR(d.Coord.Latitud, -41.5, 1e-9);
  EXPECT_NEAR(d.Coord.Longitud, 2.0, 1e-9);
}

TEST_F(VTR, PositionsAreConvertedToTheConfiguredDatum) {
  // The datum index is shared by the whole program, so it is saved here and put back before the
  // first assertion that could leave the test early.
  const int antes = Indice_Datum_Configurado();
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  Pon_Indice_Datum_Configurado(ed50);
  TDatosGPSActual d;
  const bool ok = p->Lee_Posicion(Linea_B(7, 834870000, 4100000, 200000, 45), d);
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_TRUE(ok);
  TPuntoGrados esperado(2.0, 41.0);
  DString error;
  // The expected point is made by the library's own conversion from datum 0, the one positions
  // arrive in, to the configured one. The x field is the longitude and y the latitude.
  ASSERT_TRUE(Transforma_Grados_Datum(esperado, 0, ed50, error));
  EXPECT_NEAR(d.Coord.Longitud, esperado.x, 1e-9);
  EXPECT_NEAR(d.Coord.Latitud, esperado.y, 1e-9);
  // Guards against both sides staying unconverted: the latitude has to move by more than 0.0001
  // degrees, about 11 metres.
  EXPECT_GT(std::fabs(d.Coord.Latitud - 41.0), 1e-4);
}

TEST_F(VTR, RequestEngineRetriesLogsInAgainOn420AndMapsErrors) {
  p->Sesion = "old";
  // 420: a new login, whose session the next request carries.
  Responde("/getstatee.php", {"ERROR=420", "STATUS=OK&F10"});
  Responde("/login.php", {"STATUS=OK&SESSION_ID=new"});
  std::string rx;
  std::vector<std::string> lineas;
  DString error;
  ASSERT_TRUE(p->Pide_Servidor(p->Url_Estado(), rx, lineas, nullptr, error));
  // The call that met the 420 returns true but still holds the 420 text. It has only renewed the
  // session, so the caller must ask again to get data.
  EXPECT_EQ(rx, "ERROR=420");
  EXPECT_STREQ(p->Sesion.Texto(), "new");
  ASSERT_TRUE(p->Pide_Servidor(p->Url_Estado(), rx, lineas, nullptr, error));
  EXPECT_EQ(lineas, (std::vector<std::string>{"STATUS=OK", "F10"}));
  const auto rutas = Rutas();
  ASSERT_EQ(rutas.size(), 3u);
  EXPECT_EQ(rutas[0], "/getstatee.php?sid=old&channel=");
  EXPECT_EQ(rutas[1].rfind("/login.php?login=4711", 0), 0u);
  EXPECT_EQ(rutas[2], "/getstatee.php?sid=new&channel=");

  struct Caso {
    const char* respuesta;
    bool ok;
    const char* error;
  };
  // The first line decides. An ERROR code goes through the error table, a STATUS other than OK
  // becomes the error text itself, and a line that is neither is let through. Lines may be split
  // by "&", LF or CR LF.
  const Caso casos[] = {{"ERROR=500", false, "500 Internal server error"},
                        {"ERROR=999&F1", false, "Unknown error: 999"},
                        {"STATUS=BUSY\r\nF1", false, "STATUS=BUSY"},
                        {"STATUS=OK\nAx\nF1", true, ""},
                        {"Whatever\nF1", true, ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    Responde("/getstatee.php", {c.respuesta});
    // Cleared on each turn, so that the text of an earlier failing case cannot show up in a case
    // that succeeds.
    error.Vacia();
    EXPECT_EQ(p->Pide_Servidor(p->Url_Estado(), rx, lineas, nullptr, error), c.ok);
    EXPECT_STREQ(error.Texto(), c.error);
  }

  // An empty reply is a failed request: three attempts, then the error.
  Responde("/getstatee.php", {""});
  // The request count is taken first, so the difference covers this call alone: one request and
  // two retries.
  const int antes = web.Peticiones();
  EXPECT_FALSE(p->Pide_Servidor(p->Url_Estado(), rx, lineas, nullptr, error));
  EXPECT_STREQ(error.Texto(), "Error connecting to VTR: empty reply");
  EXPECT_EQ(web.Peticiones() - antes, 3);
}

// A poll sends two requests: getstatee for the friends' state, then gete for the positions from a
// start time. The friend is named in both replies yet ends up as a single record, placed after the
// placeholder in element 0.
TEST_F(VTR, FirstPollAsksFromTheLaterOfLastTimeAndTodayAndDeliversTheFriend) {
  const std::string b = Linea_B(1, 834875000, 4150000, 200000, 300);
  Responde("/login.php", {"STATUS=OK&SESSION_ID=ab12"});
  Responde("/getstatee.php", {"STATUS=OK&Afriend&F834880000"});
  Responde("/gete.php", {"STATUS=OK\r\nAfriend\r\n" + b + "\r\nF834879000\r\n"});
  DString version, a, bb, c;
  TErrorPr error;
  ASSERT_TRUE(p->ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, bb, c, false, error));
  // With 0 the start is today's local midnight, 834876000. With a last time 500 seconds later,
  // 834876500, that later time is used, so positions already seen today are not asked for again.
  for (int64_t ultimo : {int64_t(0), kHoy_Local_2000 + 500}) {
    SCOPED_TRACE(ultimo);
    config->GPRS_Last_Time.Set_Valor(int(ultimo));
    // A server time of 0 puts the protocol back in the state of a first poll; without this the
    // second turn would go on from the time the first one received.
    p->Hora_Servidor = 0;
    TVecDatosGPSActual lista;
    // Set on purpose, to show that the poll clears it when it turns element 0 into the
    // placeholder.
    lista.Elem(0).Fix = true;
    TMonitorProc monitor;
    ASSERT_TRUE(p->Pregunta_Datos_Actual(lista, nullptr, &monitor, false, error, nullptr)) << error.Mensaje.Texto();
    const std::string ruta = web.Ultima_Ruta();
    EXPECT_EQ(ruta, "/gete.php?sid=ab12&fecha=" + std::to_string(std::max(ultimo, kHoy_Local_2000)) + "&channel=");
    ASSERT_EQ(lista.Num_Elems(), 2);
    EXPECT_STREQ(lista.Elem(0).Id_Movil.Texto(), TProtocolo_VTR::kPlaceholder);
    EXPECT_FALSE(lista.Elem(0).Fix);
    EXPECT_STREQ(lista.Elem(1).Id_Movil.Texto(), "friend");
    EXPECT_TRUE(lista.Elem(1).Fix);
    // The stored time comes from the F line of the positions, 834879000, and not from the later
    // 834880000 of the state reply. The next start must not run ahead of the positions received.
    EXPECT_EQ(config->GPRS_Last_Time.Valor(), 834879000);
  }
  // One beep for each of the two polls that delivered a position.
  EXPECT_EQ(audio.Count("beep"), 2u);
  // No session: a retriable error.
  p->Olvida_Sesion();
  TVecDatosGPSActual lista;
  EXPECT_FALSE(p->Pregunta_Datos_Actual(lista, nullptr, nullptr, false, error, nullptr));
  EXPECT_STREQ(error.Mensaje.Texto(), "Error, not logged in");
  EXPECT_TRUE(error.Reintentable);
  // A failed position request is reported to the server, hex-encoded.
  p->Sesion = "ab12";
  p->Hora_Servidor = 0;
  Responde("/gete.php", {"STATUS=OK&Ax"});
  EXPECT_FALSE(p->Pregunta_Datos_Actual(lista, nullptr, nullptr, false, error, nullptr));
  EXPECT_STREQ(error.Mensaje.Texto(), "Error: incomplete message. F is missing.");
  const std::string informe = web.Ultima_Ruta();
  // The report is the last request sent, after the gete that failed. Its length field counts the
  // reply's characters: "STATUS=OK&Ax" has 12.
  EXPECT_EQ(informe.rfind("/regerror.php?sid=ab12&urlerr=687474703A2F2F", 0), 0u) << informe;
  EXPECT_NE(informe.find("&rxlen=12"), std::string::npos);

  const std::string log = Log_Intercambios();
  EXPECT_NE(log.find("getstatee: tx=http://" + web.Direccion() + "/getstatee.php?sid=ab12&channel=\r\nrx=STATUS=OK&Afriend&F834880000\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("gete: tx=http://" + web.Direccion() + "/gete.php?sid=ab12&fecha="), std::string::npos);
}

TEST_F(VTR, TrackDaysOfThreeFriendsAndTheDownloadOfOne) {
  Responde("/login.php", {"STATUS=OK&SESSION_ID=t1"});
  Responde("/getstatee.php", {"STATUS=OK&A11&C ann&A22&Cbob smith&X904=bb&A33&F1"});
  TVectorTracksDisp dias;
  p->Lista_Tracks_Disp(nullptr, dias);
  // Three friends times seven days. The list runs by day first, newest on top, and by friend
  // within each day: entry n is day n / 3 back and friend n % 3.
  ASSERT_EQ(dias.Num_Elems(), 21);
  // The nick keeps the blank that followed the C, hence two spaces. A friend without a nick, such
  // as the third, still gets its entries, with nothing after the dashes.
  EXPECT_STREQ(dias.Elem(0).Descripcion.Texto(), "2026-06-16 --  ann");
  EXPECT_STREQ(dias.Elem(1).Descripcion.Texto(), "2026-06-16 -- bob smith");
  EXPECT_STREQ(dias.Elem(2).Descripcion.Texto(), "2026-06-16 -- ");
  EXPECT_STREQ(dias.Elem(7).Descripcion.Texto(), "2026-06-14 -- bob smith");
  EXPECT_STREQ(dias.Elem(20).Descripcion.Texto(), "2026-06-10 -- ");
  for (int i = 0; i < 21; ++i) EXPECT_EQ(dias.Elem(i).Numero, i);
  // The nick list forgets its session.
  EXPECT_TRUE(p->Sesion.Es_Vacia());

  const std::string b1 = Linea_B(22, uint32_t(kDia_14_UTC_2000 + 60), 4150000, 200000, 10);
  const std::string b2 = Linea_B(22, uint32_t(kDia_14_UTC_2000 + 120), 4150100, 200100, 12);
  Responde("/gete.php", {"STATUS=OK&Abob&" + b1 + "&" + b2 + "&Mmsg&F1"});
  VectorP<TVolGPS> tracks(5, 5, true);
  // Number 7 is 7 / 3 = 2 days before the 16th and friend 7 % 3 = 1, so the 14th and "bob smith".
  // The friend is asked for by the nick's first word, "bob".
  p->Recibe_Tracks(nullptr, tracks, nullptr, nullptr, false, 7);
  EXPECT_EQ(web.Ultima_Ruta(), "/gete.php?sid=t1&fecha=" + std::to_string(kDia_14_UTC_2000) + "&fechaf=" +
                                   std::to_string(kDia_14_UTC_2000 + 86400) + "&imei=bob&channel=");
  ASSERT_EQ(tracks.Num_Elems(), 1);
  EXPECT_STREQ(tracks.Elem(0).Titulo.Texto(), "bob");
  // The two B lines become points; the message line between them and the end mark is left out of
  // the track.
  ASSERT_EQ(tracks.Elem(0).Num_Puntos(), 2);
  EXPECT_NEAR(tracks.Elem(0).Punto(1).Coord.Latitud, 41.501, 1e-9);
}

TEST_F(VTR, TrackDownloadWithoutFriendsOrWithANegativeNumberFails) {
  Responde("/login.php", {"STATUS=OK&SESSION_ID=t1"});
  Responde("/getstatee.php", {"STATUS=OK&F1"});
  VectorP<TVolGPS> tracks(5, 5, true);
  // The download reports its failures by throwing, not by a return value. ADD_FAILURE is used in
  // both blocks since, unlike FAIL, it lets the test go on to the next check.
  try {
    p->Recibe_Tracks(nullptr, tracks, nullptr, nullptr, false, 3);
    ADD_FAILURE() << "no error";
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "No friends");
    EXPECT_FALSE(e.Reintentable);
  }
  try {
    p->Recibe_Tracks(nullptr, tracks, nullptr, nullptr, false, -1);
    ADD_FAILURE() << "no error";
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "nvol<0");
  }
  EXPECT_EQ(tracks.Num_Elems(), 0);
}

// Reserved characters in a value must be encoded, or a user name such as "12&admin=1" would add a
// key of its own to the query.
TEST_F(VTR, QueryValuesArePercentEncoded) {
  config->GPRS_User_Name.Set_Valor("12&admin=1");
  p->Sesion = "s d";
  p->Canal = "c/1";
  EXPECT_EQ(p->Url_Login(), "http://" + web.Direccion() + "/login.php?login=12%26admin%3D1&version=" +
                                std::to_string(Obten_Version_Programa()));
  // A channel that is not empty also changes the script names, to getstatebroad.php and
  // getbroad.php.
  EXPECT_EQ(p->Url_Estado(), "http://" + web.Direccion() + "/getstatebroad.php?sid=s%20d&channel=c%2F1");
  EXPECT_EQ(p->Url_Posiciones(5, 9, "a&b", true),
            "http://" + web.Direccion() + "/getbroad.php?sid=s%20d&fecha=5&fechaf=9&imei=a%26b&channel=c%2F1&fgps=1");
  // The failed URL and the error text are sent as two hex digits per byte, so "u" becomes 75 and
  // "e!" becomes 6521.
  EXPECT_EQ(p->Url_Error("u", "e!", 3), "http://" + web.Direccion() + "/regerror.php?sid=s%20d&urlerr=75&err=6521&rxlen=3");

  // A nick's characters reach the server as they are, adding no key.
  p->Canal.Vacia();
  Responde("/login.php", {"STATUS=OK&SESSION_ID=t1"});
  Responde("/getstatee.php", {"STATUS=OK\nA1\nC%x+y=1 z\nF1"});
  Responde("/gete.php", {"STATUS=OK&F1"});
  VectorP<TVolGPS> tracks(5, 5, true);
  p->Recibe_Tracks(nullptr, tracks, nullptr, nullptr, false, 0);
  // The nick is cut at its blank before it is encoded: "%x+y=1 z" gives "%x+y=1", which is sent as
  // %25x%2By%3D1.
  EXPECT_NE(web.Ultima_Ruta().find("&imei=%25x%2By%3D1&channel="), std::string::npos) << web.Ultima_Ruta();
}

TEST_F(VTR, MobileStateIsPostedAndAFailureRaised) {
  // The mobile is only handed on to the state writer.
  int marca = 0;
  // The address of a local integer stands in for a mobile. It may be compared but never
  // dereferenced, neither here nor in the writer below.
  TMovil* movil = reinterpret_cast<TMovil*>(&marca);
  TMovil* visto = nullptr;
  // The state writer is a hook shared by the program, and this one holds references to locals of
  // the test. It has to be removed before the test returns.
  Pon_Texto_Estado_Web([&](TMovil* m, DString& t) {
    visto = m;
    t.Anade("Ame*X904=Al ice*");
  });
  p->Sesion = "ab12";
  p->Envia_Estado_Movil(movil, nullptr);
  EXPECT_EQ(visto, movil);
  EXPECT_EQ(web.Ultima_Ruta(), "/putstatee.php?sid=ab12&datos=Ame%2AX904%3DAl%20ice%2A");
  config->GPRS_Web_Host.Set_Valor("127.0.0.1:1");
  try {
    p->Envia_Estado_Movil(movil, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const TErrorPr& e) {
    EXPECT_EQ(std::string(e.Mensaje.Texto()).rfind("Error in putstatee.php http://127.0.0.1:1/putstatee.php?sid=ab12", 0),
              0u);
    EXPECT_TRUE(e.Reintentable);
  }
  Pon_Texto_Estado_Web(nullptr);
  TDatosGPSActual d;
  // Sending a single point is not something this protocol does, so the call throws.
  EXPECT_THROW(p->Envia_Punto(nullptr, d, false), TErrorPr);
}

TEST_F(VTR, ListEntryAnswersAsATrackingServer) {
  Registra_Protocolo_VTR();
  // The factory and Clona both return an object the caller owns, hence the unique_ptr around each.
  // Creation by number works only after the registration above.
  std::unique_ptr<TProtocolo> q(Crea_Protocolo_Registrado(PROT_VTR));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->Nombre().Texto(), "Vetra-Friends");
  EXPECT_STREQ(q->Codigo().Texto(), "Friends");
  EXPECT_EQ(q->Baudios_Defecto(nullptr, 0), -1);
  EXPECT_FALSE(q->Tiempo_Real_Continuo());
  EXPECT_FALSE(q->Seleccionable());
  EXPECT_TRUE(q->Puede_Tiempo_Real());
  EXPECT_TRUE(q->Puede_Recibir_Tracks());
  EXPECT_FALSE(q->Comprueba_Conexion());
  EXPECT_TRUE(q->Recibe_Balizas_Con_Vuelo());
  std::unique_ptr<TProtocolo> copia(q->Clona());
  EXPECT_NE(dynamic_cast<TProtocolo_VTR*>(copia.get()), nullptr);
}

}  // namespace
