// The friends service (login, adding and deleting friends, the service test)
// and the broadcast service (its login, channel and stale-data filter)
// against the shared loopback server answering from reply tables, with the
// application log installed.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Monitor_proc.h"
#include "Parser_mlp2.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Protocolo_vtr.h"
#include "Registra.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Version_programa.h"

namespace {

// 2026-06-15 23:00 UTC, in seconds since 2000-01-01.
TTempsUTC Ahora_Fija() { return TTempsUTC::TTempsUTC_Fecha(2026, 6, 15, 23, 0, 0); }
// 2000-01-01 to 2026-06-15 is 9662 days of 86400 s, plus 82800 s for 23:00. It is the same instant
// as Ahora_Fija, so the two have to change together.
constexpr uint32_t kAhora_2000 = 834879600;

// Makes one position line of a server reply: the protocol's own generator writes the text frame
// and its first four characters give way to a B. Failures use EXPECT because ASSERT needs a
// function that returns void.
std::string Linea_B(uint32_t id, uint32_t t) {
  TPuntoMLP p;
  p.tiempo = t;
  p.latitud = 4150000;
  p.longitud = 200000;
  p.altitud = 100;
  DString trama, error;
  int n = 0;
  EXPECT_TRUE(Genera_Trama_MLP_Texto(&p, 1, id, trama, n, Trama_MLP_Posiciones, error));
  return "B" + std::string(trama.Texto()).substr(4);
}

// A loopback port that accepts connections (the tracking host's TCP check).
class Escucha_TCP {
 public:
  // The port in the address stays 0, so bind takes a free one and getsockname has to read back
  // which. Nothing calls accept: the kernel completes connections into the listen queue, which is
  // enough for a check that just connects.
  Escucha_TCP() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_ = ntohs(a.sin_port);
  }
  ~Escucha_TCP() { ::close(fd_); }
  int Puerto() const { return puerto_; }

 private:
  int fd_ = -1;
  int puerto_ = 0;
};

// Points the program's globals (configuration, program folder, application log, audio) at objects
// of this fixture and puts the earlier configuration, folder and log back afterwards. The web
// server answers from respuestas_, so a test sets a reply with Responde, calls the protocol and
// then looks at the error, the requested path or the log.
class Amigos : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_config_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    anterior_carpeta_ = plat::Program_Folder();
    // The folder is switched before the log is created, because Log() looks for senderix.log in
    // dir.
    plat::Set_Program_Folder(dir.Path());
    registro_ = std::make_unique<TRegistra>("senderix.log");
    anterior_registro_ = Registro_Global.exchange(registro_.get());
    config->GPRS_Web_Host.Set_Valor(web.Direccion().c_str());
    config->Graba_Valor("Internet", "Service_Server", web.Direccion().c_str());
    config->Graba_Valor("Internet", "Account_Login", "ana");
    config->Graba_Valor("Internet", "Account_User", "Ana");
    config->GPRS_Sending_Email.Set_Valor("ana@x.org");
    config->GPRS_User_Name.Set_Valor("4711");
    for (const char* ruta : {"/regedit/friends_login.php", "/regedit/friends_add.php", "/regedit/friends_delete.php",
                             "/ok.php", "/login.php", "/getstatebroad.php", "/getbroad.php", "/getstatee.php",
                             "/gete.php"}) {
      // The reply is looked up at each request, so Responde can change it between two calls. The
      // handler keeps its own copy of the path, since it runs long after the loop variable has
      // gone; a path without an entry answers STATUS=OK.
      web.Ruta(ruta, [this, r = std::string(ruta)](const test::Peticion_HTTP&) {
        test::Respuesta_HTTP x;
        std::lock_guard<std::mutex> l(m_);
        auto it = respuestas_.find(r);
        x.cuerpo = it == respuestas_.end() ? "STATUS=OK" : it->second;
        return x;
      });
    }
    plat::Set_Audio(&audio);
  }
  void TearDown() override {
    plat::Set_Audio(nullptr);
    // The global pointer is withdrawn before the log object is destroyed, so that it does not
    // point at a dead object in between.
    Registro_Global.store(anterior_registro_);
    registro_.reset();
    plat::Set_Program_Folder(anterior_carpeta_);
    config = anterior_config_;
  }
  void Responde(const std::string& ruta, const std::string& cuerpo) {
    std::lock_guard<std::mutex> l(m_);
    respuestas_[ruta] = cuerpo;
  }
  // Returns the whole log so far; tests note its size before a call and search from there, which
  // keeps lines of earlier cases out.
  std::string Log() { return test::Read_File(dir.File("senderix.log")); }

  test::Temp_Dir dir;
  test::Servidor_HTTP web;
  plat::Silent_Audio audio;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_config_ = nullptr;
  std::string anterior_carpeta_;
  std::unique_ptr<TRegistra> registro_;
  TRegistra* anterior_registro_ = nullptr;
  std::mutex m_;
  std::map<std::string, std::string> respuestas_;
  TProtocolo_VTR vtr;
};

TEST_F(Amigos, FriendsLoginStoresTheDeviceIdOrFailsWithTheServersText) {
  struct Caso {
    const char* respuesta;
    bool ok;
    const char* texto;  // the stored id, or the error
    bool mlperr;        // an "MLPErr:" line of code 1002 was logged
  };
  // The id is read as a number: 77.9 gives 77, while 0 and abc fail with the value itself as the
  // error. An ERROR entry wins wherever it stands in the reply and logs no MLPErr line. An empty
  // imei and a missing one differ by the colon in their texts.
  const Caso casos[] = {
      {"imei=123456", true, "123456", false},
      {"STATUS=OK&imei = 42 \r\n", true, "42", false},
      {"imei=77.9", true, "77", false},
      {"imei=0", false, "0", true},
      {"imei=abc", false, "abc", true},
      {"imei=", false, "Error: null imei!", true},
      {"STATUS=OK", false, "Error null imei!", true},
      {"", false, "Error null imei!", true},
      {"ERROR=no account&imei=5", false, "no account", false},
      {"imei=9&ERROR=late", false, "late", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    // A known value in the setting shows that a failed login leaves the stored id alone.
    config->GPRS_User_Name.Set_Valor("keep");
    Responde("/regedit/friends_login.php", c.respuesta);
    const size_t antes = Log().size();
    DString error;
    uint32_t id = 99;
    EXPECT_EQ(vtr.Login_Amigos(error, id), c.ok);
    if (c.ok) {
      EXPECT_STREQ(config->GPRS_User_Name.Copia().Texto(), c.texto);
      EXPECT_EQ(std::to_string(id), c.texto);
      EXPECT_NE(Log().find("Login for sending done:" + std::string(c.respuesta), antes), std::string::npos);
    } else {
      EXPECT_STREQ(error.Texto(), c.texto);
      EXPECT_STREQ(config->GPRS_User_Name.Copia().Texto(), "keep");
    }
    EXPECT_EQ(Log().find("MLPErr:errcode=1002", antes) != std::string::npos, c.mlperr) << Log();
  }
}

TEST_F(Amigos, FriendsQueriesCarryHexUserAndEncodedValues) {
  Responde("/regedit/friends_login.php", "imei=1");
  Responde("/regedit/friends_add.php", "contactimei=8");
  config->Graba_Valor("Internet", "Account_Login", "a&b=c");
  // Zé k is the bytes 5A C3 A9 20 6B, so the expected user name is ten hex digits.
  config->Graba_Valor("Internet", "Account_User", "Zé k");
  config->GPRS_Sending_Email.Set_Valor("me#1@x.org");
  DString error;
  uint32_t id = 0;
  ASSERT_TRUE(vtr.Login_Amigos(error, id)) << error.Texto();
  // Upper-case hex, high digit first, of the UTF-8 bytes.
  EXPECT_EQ(web.Ultima_Ruta(),
            "/regedit/friends_login.php?login=a%26b%3Dc&username=5AC3A9206B&email=me%231%40x.org");
  // myimei is the 1 that the login above stored. The & and = in the contact have to be encoded, or
  // the address would bring in a second contactemail parameter.
  ASSERT_TRUE(vtr.Agrega_Amigo("tom&contactemail=eve", error));
  EXPECT_EQ(web.Ultima_Ruta(),
            "/regedit/friends_add.php?myimei=1&myemail=me%231%40x.org&contactemail=tom%26contactemail%3Deve");
  // An empty contactimei still counts as success: the key has to be there, not a value.
  Responde("/regedit/friends_delete.php", "contactimei=");
  ASSERT_TRUE(vtr.Borra_Amigo("tom #2", error));
  EXPECT_EQ(web.Ultima_Ruta(), "/regedit/friends_delete.php?myimei=1&myemail=me%231%40x.org&contactemail=tom%20%232");
}

TEST_F(Amigos, WithoutAccountOrServiceNothingIsAsked) {
  config->Graba_Valor("Internet", "Account_Login", "");
  DString error;
  uint32_t id = 3;
  EXPECT_FALSE(vtr.Login_Amigos(error, id));
  EXPECT_STREQ(error.Texto(), "No account configured");
  config->Graba_Valor("Internet", "Service_Server", "");
  // Account_Login is still empty here, so step 0 also shows that the missing service is reported
  // ahead of the missing account.
  for (int paso = 0; paso < 4; ++paso) {
    SCOPED_TRACE(paso);
    error.Vacia();
    const bool ok = paso == 0   ? vtr.Login_Amigos(error, id)
                    : paso == 1 ? vtr.Agrega_Amigo("x", error)
                    : paso == 2 ? vtr.Borra_Amigo("x", error)
                                : vtr.Comprueba_Servicio(error);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(error.Texto(), "No service configured");
  }
  EXPECT_EQ(web.Peticiones(), 0);
}

TEST_F(Amigos, AddingAndDeletingEndTheSessionAndNeedTheContactId) {
  struct Caso {
    const char* respuesta;
    bool ok;
    const char* error;
  };
  // Success needs a contactimei entry and no ERROR entry. With neither, the whole reply is quoted
  // after "Error in rx", so STATUS=OK alone is not enough.
  const Caso casos[] = {
      {"contactimei=555", true, ""},
      {"STATUS=OK\r\ncontactimei=555\r\n", true, ""},
      {"ERROR=no such contact", false, "no such contact"},
      {"contactimei=1&ERROR=twice", false, "twice"},
      {"OK", false, "Error in rx: OK"},
      {"STATUS=OK&x=1", false, "Error in rx: STATUS=OK&x=1"},
  };
  for (const char* pagina : {"/regedit/friends_add.php", "/regedit/friends_delete.php"}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(pagina) + " " + c.respuesta);
      Responde(pagina, c.respuesta);
      // Both fields start with values so that clearing them can be seen; it happens after a
      // failure as well as after a success.
      vtr.Sesion = "s1";
      vtr.Hora_Servidor = 5;
      const size_t antes = Log().size();
      DString error;
      // /regedit/friends_ has 17 characters, so index 17 is the a of add or the d of delete.
      const bool ok = pagina[17] == 'a' ? vtr.Agrega_Amigo("bob", error) : vtr.Borra_Amigo("bob", error);
      EXPECT_EQ(ok, c.ok);
      if (!c.ok) EXPECT_STREQ(error.Texto(), c.error);
      EXPECT_TRUE(vtr.Sesion.Es_Vacia());
      EXPECT_EQ(vtr.Hora_Servidor, 0u);
      EXPECT_NE(Log().find("rx=" + std::string(c.respuesta), antes), std::string::npos);
    }
  }
  // No server: the client's error text.
  config->Graba_Valor("Internet", "Service_Server", "127.0.0.1:1");
  DString error;
  EXPECT_FALSE(vtr.Agrega_Amigo("bob", error));
  EXPECT_FALSE(error.Es_Vacia());
}

TEST_F(Amigos, ServiceTestNeedsOkAndTheTrackingPort) {
  EXPECT_EQ(vtr.Puerto_TCP, 8082);
  EXPECT_EQ(vtr.Timeout_TCP_ms, 30000);
  Escucha_TCP abierto;
  int cerrado = 0;
  {
    // The listener lives for this block alone: its port was free a moment ago and refuses
    // connections once the block ends.
    Escucha_TCP efimero;
    cerrado = efimero.Puerto();
  }
  struct Caso {
    const char* ok_php;
    bool tcp;
    bool ok;
    const char* error;
  };
  // The reply has to be exactly ok: upper case or a trailing line feed fails. Both checks run even
  // if the first fails, and their texts are joined, the HTTP one ending in CR LF.
  const Caso casos[] = {
      {"ok", true, true, ""},
      {"OK", true, false, "HTTP error: Wrong server response rx=OK\r\n"},
      {"ok\n", true, false, "HTTP error: Wrong server response rx=ok\n\r\n"},
      {"ok", false, false, "TCP error: Connection refused"},
      {"OK", false, false, "HTTP error: Wrong server response rx=OK\r\nTCP error: Connection refused"},
  };
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ok_php);
    Responde("/ok.php", c.ok_php);
    vtr.Puerto_TCP = c.tcp ? abierto.Puerto() : cerrado;
    DString error;
    EXPECT_EQ(vtr.Comprueba_Servicio(error), c.ok);
    if (!c.ok) EXPECT_STREQ(error.Texto(), c.error);
  }
  EXPECT_EQ(web.Ultima_Ruta(), "/ok.php");
  // A host with its own port is checked on the service's port; no host fails.
  Responde("/ok.php", "ok");
  vtr.Puerto_TCP = abierto.Puerto();
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1:80");
  DString error;
  EXPECT_TRUE(vtr.Comprueba_Servicio(error)) << error.Texto();
  config->GPRS_Sending_Host.Set_Valor("");
  EXPECT_FALSE(vtr.Comprueba_Servicio(error));
  EXPECT_STREQ(error.Texto(), "TCP error: no host");
  // The web server gone: the client's text after "HTTP error: ".
  config->GPRS_Sending_Host.Set_Valor("127.0.0.1");
  config->Graba_Valor("Internet", "Service_Server", "127.0.0.1:1");
  EXPECT_FALSE(vtr.Comprueba_Servicio(error));
  EXPECT_EQ(std::string(error.Texto()).rfind("HTTP error: ", 0), 0u);
  // "HTTP error: " with its space takes 12 characters and a closing CR LF takes 2, so more than 14
  // means the client added a text of its own.
  EXPECT_GT(std::string(error.Texto()).size(), 14u);
}

// Adds the broadcast protocol to the friends fixture, with a fixed clock so that the age of a
// record does not depend on the day of the run, and no pause at login.
class Broadcast : public Amigos {
 protected:
  void SetUp() override {
    Amigos::SetUp();
    config->Graba_Valor("Internet", "Account_Token", "t&k=1");
    b.Reloj = Ahora_Fija;
    b.Pausa_Login_ms = 0;
    Responde("/login.php", "STATUS=OK&SESSION_ID=b1");
    Responde("/getstatebroad.php", "STATUS=OK&F" + std::to_string(kAhora_2000 - 600));
  }
  // Connects and then polls once; a failed login returns before the list is touched, so false may
  // come from either step and error tells which.
  bool Sondea(TVecDatosGPSActual& lista, TErrorPr& error) {
    DString version, a, bb, c;
    if (!b.ConectaP(nullptr, nullptr, version, nullptr, nullptr, 0, a, bb, c, false, error)) return false;
    TMonitorProc monitor;
    return b.Pregunta_Datos_Actual(lista, nullptr, &monitor, false, error, nullptr);
  }
  TProtocolo_VTR_Broadcast b;
};

TEST_F(Broadcast, NamesLoginAndChannel) {
  EXPECT_STREQ(b.Nombre().Texto(), "Vetra-Broadcast");
  EXPECT_STREQ(b.Codigo().Texto(), "Brod");
  EXPECT_FALSE(b.Seleccionable());
  EXPECT_EQ(b.Url_Login(), web.Base() + "/login.php?login=BROADCAST&register=t%26k%3D1&version=" +
                               std::to_string(Obten_Version_Programa()));
  b.Pon_Canal("cup 1");
  EXPECT_STREQ(b.Canal.Texto(), "X611=cup 1");
  b.Sesion = "s";
  EXPECT_EQ(b.Url_Estado(), web.Base() + "/getstatebroad.php?sid=s&channel=X611%3Dcup%201");
  EXPECT_EQ(b.Url_Posiciones(7, 0, nullptr, false), web.Base() + "/getbroad.php?sid=s&fecha=7&channel=X611%3Dcup%201");
  b.Pon_Canal("");
  EXPECT_TRUE(b.Canal.Es_Vacia());
  std::unique_ptr<TProtocolo> copia(b.Clona());
  EXPECT_NE(dynamic_cast<TProtocolo_VTR_Broadcast*>(copia.get()), nullptr);

  Registra_Protocolo_VTR();
  std::unique_ptr<TProtocolo> q(Crea_Protocolo_Registrado(PROT_VTR_BROADCAST));
  ASSERT_NE(dynamic_cast<TProtocolo_VTR_Broadcast*>(q.get()), nullptr);
  std::unique_ptr<TProtocolo> f(Crea_Protocolo_Registrado(PROT_VTR));
  ASSERT_NE(dynamic_cast<TProtocolo_VTR*>(f.get()), nullptr);
  // A broadcast object would also pass the cast to TProtocolo_VTR, so the plain type is proved by
  // the second cast failing.
  EXPECT_EQ(dynamic_cast<TProtocolo_VTR_Broadcast*>(f.get()), nullptr);
  // The friends service that the wizard finds is the list's friends object.
  Lista_Protocolos().Rellena();
  EXPECT_EQ(Servicio_Amigos(), static_cast<TServicioAmigos*>(Protocolo_VTR_Amigos()));
}

TEST_F(Broadcast, StaleMessagesStayOnlyWithAFreshRecordOfTheirMobile) {
  b.Pon_Canal("cup");
  // Mobile 7: a fresh position, a two-hour-old one and a message; mobile 8:
  // an old position and a message only.
  Responde("/getbroad.php", "STATUS=OK\r\nA7\r\n" + Linea_B(7, kAhora_2000 - 600) + "\r\n" +
                                Linea_B(7, kAhora_2000 - 7200) + "\r\nMseven says\r\nA8\r\n" +
                                Linea_B(8, kAhora_2000 - 3700) + "\r\nMeight says\r\nX907=eight\r\nF" +
                                std::to_string(kAhora_2000));
  TVecDatosGPSActual lista;
  TErrorPr error;
  ASSERT_TRUE(Sondea(lista, error)) << error.Mensaje.Texto();
  EXPECT_EQ(web.Ultima_Ruta().rfind("/getbroad.php?sid=b1&fecha=", 0), 0u) << web.Ultima_Ruta();
  // The limit is 3600 s. Mobile 7 keeps its 600 s record and its message and loses the 7200 s one;
  // mobile 8 has just a 3700 s record, which takes its message along. That leaves two.
  ASSERT_EQ(lista.Num_Elems(), 2);
  EXPECT_STREQ(lista.Elem(0).Id_Movil.Texto(), "7");
  EXPECT_DOUBLE_EQ(lista.Elem(0).Hora.Segundos(), double(kAhora_2000 - 600) + TProtocolo_VTR::kEpoca_2000);
  EXPECT_STREQ(lista.Elem(1).Id_Movil.Texto(), "7");
  EXPECT_STREQ(lista.Elem(1).Comentario.Texto(), "seven says");
}

TEST_F(Broadcast, FilterKeepsTheLimitOfOneHourExactly) {
  // Records at the limit stay, a second older go; the clock is the protocol's.
  struct Caso {
    uint32_t edad;
    bool queda;
  };
  for (const Caso c : {Caso{0, true}, Caso{3600, true}, Caso{3601, false}}) {
    SCOPED_TRACE(c.edad);
    TVecDatosGPSActual lista;
    // A new list already holds one record. Dating it now keeps it out of the way, so the count is
    // 2 if the inserted record stays and 1 if it goes.
    lista.Elem(0).Hora.Pon_Segundos(double(kAhora_2000) + TProtocolo_VTR::kEpoca_2000);
    auto* d = new TDatosGPSActual;
    d->Id_Movil = "5";
    d->Hora.Pon_Segundos(double(kAhora_2000 - c.edad) + TProtocolo_VTR::kEpoca_2000);
    lista.Inserta(d);
    TErrorPr error;
    ASSERT_TRUE(b.Filtra_Antiguos(lista, nullptr, error));
    EXPECT_EQ(lista.Num_Elems(), c.queda ? 2 : 1);
  }
}

TEST_F(Broadcast, NothingFreshFailsThePollWithTheStaleText) {
  b.Pon_Canal("cup");
  Responde("/getbroad.php", "STATUS=OK\r\nA8\r\n" + Linea_B(8, kAhora_2000 - 7200) + "\r\nMold\r\nF" +
                                std::to_string(kAhora_2000));
  TVecDatosGPSActual lista;
  TErrorPr error;
  EXPECT_FALSE(Sondea(lista, error));
  EXPECT_STREQ(error.Mensaje.Texto(), Idioma_MovingMap.Texto(93));
  EXPECT_STREQ(error.Mensaje.Texto(), "No broadcast data of the last hour");
  EXPECT_FALSE(error.Reintentable);
  // Nothing lost: the records set aside are back in the list.
  EXPECT_EQ(lista.Num_Elems(), 3);
  EXPECT_EQ(lista.Elem(0).Estado_Enlace, ENLACE_SIN_POSICION);

  // A cancelled monitor fails a poll that found fresh data.
  TVecDatosGPSActual fresca;
  auto* d = new TDatosGPSActual;
  d->Hora = Ahora_Fija();
  fresca.Inserta(d);
  TMonitorProc monitor;
  // Cancelled before the filter runs, with a record dated exactly now, so cancellation is the sole
  // reason to fail.
  monitor.Cancela();
  EXPECT_FALSE(b.Filtra_Antiguos(fresca, &monitor, error));
}

}  // namespace
