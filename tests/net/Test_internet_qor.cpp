// The web client against the shared loopback server: texts and files, status
// bodies, credentials, proxies, cancel, time-outs, certificates; the socket
// road byte by byte; the error-page test and the header helpers.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "Config_gps.h"
#include "Internet_qor.h"
#include "Monitor_proc.h"
#include "Servidor_http.h"
#include "Test_util.h"

namespace {

using test::Peticion_HTTP;
using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// Points the global config at a fresh settings object for each test, so what one test sets there
// can't reach the next. The settings file sits in the test's temporary directory, which is why
// directory listings in the tests below accept gps.ini.
class Internet : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_ = config;
    cfg_ = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg_.get();
  }
  void TearDown() override {
    // The callback is global and the tests install lambdas that capture their locals by reference.
    // Those locals are gone by now, so it must be taken out before another test meets a 401.
    Pon_Pide_Credenciales(nullptr);
    // The old pointer goes back before cfg_ is destroyed with the fixture; otherwise config would
    // dangle.
    config = anterior_;
  }
  // Declared before cfg_, so it is destroyed after it: the directory outlives the settings object
  // built on a file inside it.
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// A port nobody listens on.
int Puerto_Cerrado() {
  // Binding with sin_port left at 0 makes the kernel pick a free port; getsockname reads which
  // one, and closing the socket leaves that port without a listener.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  // The address holds the port in network byte order; callers put it into URLs as a decimal number
  // and need host order.
  return ntohs(a.sin_port);
}

// Plays the server side of Basic authentication. The named header must equal clave exactly to get
// "dentro"; anything else, a missing header included, gets the given status with the matching
// challenge. 401 goes with Authorization and 407 with Proxy-Authorization, so the caller has to
// pass a pair that fits.
Respuesta_HTTP Pide_Credenciales(const Peticion_HTTP& p, const char* cabecera, int estado, const char* clave) {
  Respuesta_HTTP r;
  if (p.Valor(cabecera) == clave) {
    r.cuerpo = "dentro";
    return r;
  }
  r.estado = estado;
  r.razon = "Unauthorized";
  r.cabeceras = {estado == 401 ? "WWW-Authenticate: Basic realm=\"r\"" : "Proxy-Authenticate: Basic realm=\"r\""};
  // The refusal has a body of its own, so a client that handed it over as the answer would be
  // caught: the "four 401" case expects an empty text.
  r.cuerpo = "<!DOCTYPE html>no";
  return r;
}

// "Basic " + base64 of "ana:sec".
constexpr const char* kBasicAna = "Basic YW5hOnNlYw==";

// Runs Pide_URL through a table and checks the result, both texts and the number of requests on
// the wire. The count tells apart cases with the same error: a 401 is tried four times with a user
// but once without one.
TEST_F(Internet, UrlCasesAgainstTheLoopbackServer) {
  Servidor_HTTP s;
  s.Ruta("/ok", "hola mundo");
  Respuesta_HTTP no;
  // A 404 with a body still counts as a delivered answer for Pide_URL, which returns true with
  // that body as the text. Descarga_URL treats the same status as a failure, as a later test
  // shows.
  no.estado = 404;
  no.razon = "Not Found";
  no.cuerpo = "Error 404 aqui no";
  s.Ruta("/no", no);
  s.Ruta("/clave", [](const Peticion_HTTP& p) { return Pide_Credenciales(p, "Authorization", 401, kBasicAna); });
  // No Basic header can equal "x", so every attempt is refused and the case shows where the client
  // gives up.
  s.Ruta("/nunca", [](const Peticion_HTTP& p) { return Pide_Credenciales(p, "Authorization", 401, "x"); });
  struct Caso {
    const char* nombre;
    std::string url;
    const char* usuario;
    bool ok;
    std::string respuesta;  // the text delivered
    std::string error;      // the error text (a prefix when it ends in '*')
    int peticiones;         // requests the server saw
  } casos[] = {
      {"200", s.Url("/ok"), "", true, "hola mundo", "", 1},
      {"404 body delivered", s.Url("/no"), "", true, "Error 404 aqui no", "", 1},
      {"401 then 200", s.Url("/clave"), "ana", true, "dentro", "", 2},
      {"four 401", s.Url("/nunca"), "ana", false, "", "Error autentification 401", 4},
      {"401 without a user", s.Url("/clave"), "", false, "", "Error autentification 401", 1},
      {"unreachable port", "http://127.0.0.1:" + std::to_string(Puerto_Cerrado()) + "/x", "", false, "",
       "Error opening URL 12029 Verify your PC Internet connection.", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // One server is shared by the whole table and its count keeps growing, so each case compares
    // the difference.
    const int antes = s.Peticiones();
    // A new client per case keeps credentials accepted in one row from being sent in the next.
    TInternetQOR q(c.usuario, "sec");
    // The text starts out filled to show that a failed request empties it instead of leaving the
    // earlier answer there.
    DString respuesta("previo"), error;
    EXPECT_EQ(q.Pide_URL(c.url.c_str(), respuesta, error), c.ok) << error.Texto();
    EXPECT_EQ(respuesta.Vista(), c.respuesta);
    EXPECT_EQ(error.Vista(), c.error);
    EXPECT_EQ(s.Peticiones() - antes, c.peticiones);
  }
  // The client sends its agent name and asks again on the same object.
  const auto registro = s.Registro();
  ASSERT_FALSE(registro.empty());
  // The cases run in order, so the first request in the log is the one for /ok.
  EXPECT_EQ(registro.front().Valor("User-Agent"), "Senderix");
  EXPECT_EQ(registro.front().linea, "GET /ok HTTP/1.1");
}

// The application's credentials dialog answers a 401 for a client without a user.
TEST_F(Internet, TheInstalledCredentialsCallbackIsAskedOnce) {
  Servidor_HTTP s;
  s.Ruta("/clave", [](const Peticion_HTTP& p) { return Pide_Credenciales(p, "Authorization", 401, kBasicAna); });
  int preguntas = 0;
  // Returning true with the user and password filled in makes the client repeat the request with
  // them. With no callback installed the same URL fails after a single request, as in the "401
  // without a user" case above.
  Pon_Pide_Credenciales([&](const std::string& url, long estado, std::string& u, std::string& p) {
    ++preguntas;
    EXPECT_EQ(url, s.Url("/clave"));
    EXPECT_EQ(estado, 401);
    u = "ana";
    p = "sec";
    return true;
  });
  TInternetQOR q;
  DString r, e;
  ASSERT_TRUE(q.Pide_URL(s.Url("/clave").c_str(), r, e)) << e.Texto();
  EXPECT_EQ(r.Vista(), "dentro");
  // One question is enough because the repeated request is accepted; a second question would mean
  // that the answer had not been used.
  EXPECT_EQ(preguntas, 1);
}

// [Internet] Proxy_Name/Proxy_Port send every request through the proxy; a 407
// is answered with the client's credentials as proxy credentials.
TEST_F(Internet, A407SetsProxyCredentials) {
  Servidor_HTTP proxy;
  proxy.Ruta("/p", [](const Peticion_HTTP& p) {
    return Pide_Credenciales(p, "Proxy-Authorization", 407, kBasicAna);
  });
  // The settings are written before the client is created, and the loopback server stands in as
  // the proxy.
  config->Proxy_Name.Set_Valor("127.0.0.1");
  config->Proxy_Port.Set_Valor(proxy.Puerto());
  TInternetQOR q("ana", "sec");
  DString r, e;
  // Names under .invalid never resolve, so this can only succeed if the client leaves the host
  // name to the proxy.
  ASSERT_TRUE(q.Pide_URL("http://servidor.invalid/p", r, e)) << e.Texto();
  EXPECT_EQ(r.Vista(), "dentro");
  const auto registro = proxy.Registro();
  // Two requests: the first goes without credentials and draws the 407, the second carries them.
  // The request line holds the whole URL, which is the form a proxy needs to know the target host.
  ASSERT_EQ(registro.size(), 2u);
  EXPECT_EQ(registro[0].linea, "GET http://servidor.invalid/p HTTP/1.1");
  EXPECT_EQ(registro[0].Valor("Proxy-Authorization"), "");
  EXPECT_EQ(registro[1].Valor("Proxy-Authorization"), kBasicAna);
  // The proxy's own user comes from the settings.
  config->Proxy_User.Set_Valor("ana");
  config->Proxy_Password.Set_Valor("sec");
  // This client has no user of its own, so the accepted header can only have been built from
  // Proxy_User and Proxy_Password.
  TInternetQOR sin_usuario;
  ASSERT_TRUE(sin_usuario.Pide_URL("http://servidor.invalid/p", r, e)) << e.Texto();
  // Only the last request is checked, so it doesn't matter whether the client sends the settings'
  // credentials at once or after a 407.
  EXPECT_EQ(proxy.Registro().back().Valor("Proxy-Authorization"), kBasicAna);
}

// Follows a binary download from the wire to the disk: content, announced name and type, progress
// counters and progress text. Then the same body is read as text, and finally a target that can't
// be opened is tried.
TEST_F(Internet, DownloadToAFileWithTheAnnouncedNameAndType) {
  Servidor_HTTP s;
  std::string datos(70000, '\0');
  // The pattern runs through all 256 byte values, zero included: the first zero is at index 219,
  // as 219 * 7 + 3 = 1536 = 6 * 256. A file must keep these bytes, while the text road loses what
  // follows them in a chunk.
  for (size_t i = 0; i < datos.size(); ++i) datos[i] = char(i * 7 + 3);
  Respuesta_HTTP r;
  r.cuerpo = datos;
  // The extra blanks around the type and the quotes around the name are there to be stripped; the
  // expected values below have neither.
  r.cabeceras = {"Content-Type:  application/zip  ", "Content-Disposition: attachment; filename=\"mapas.zip\""};
  // Sending 9000 bytes at a time makes the client put the body together from several pieces.
  r.trozo = 9000;
  s.Ruta("/f", r);
  const std::string destino = dir.File("bajado.bin");
  // The target already exists with other content, so success also means that the old file was
  // replaced.
  test::Write_File(destino, "antiguo");
  TInternetQOR q;
  TMonitorProc m;
  // Both strings start with a wrong value, to show that the download overwrites them.
  DString e, nombre("x"), tipo("y");
  ASSERT_TRUE(q.Descarga_URL(s.Url("/f").c_str(), destino.c_str(), e, &m, &nombre, &tipo)) << e.Texto();
  EXPECT_EQ(test::Read_File(destino), datos);
  EXPECT_EQ(nombre.Vista(), "mapas.zip");
  EXPECT_EQ(tipo.Vista(), "application/zip");
  EXPECT_EQ(m.Posicion.load(), 70000);
  EXPECT_EQ(m.Total.load(), 70000);
  // A Kb is 1000 bytes here: 70000 / 1000 = 70.
  EXPECT_EQ(m.Texto_Propio(), "70 Kb / 70 Kb transferred");
  // The text road stops each chunk at a zero byte.
  DString texto;
  ASSERT_TRUE(q.Pide_URL(s.Url("/f").c_str(), texto, e));
  EXPECT_LT(texto.Longitud(), 70000);
  // A file that cannot be created: nothing goes on the wire.
  const int antes = s.Peticiones();
  const std::string mala = dir.File("no/existe/f.bin");
  EXPECT_FALSE(q.Descarga_URL(s.Url("/f").c_str(), mala.c_str(), e));
  EXPECT_EQ(e.Vista(), "Error opening the local file for HTTP download: \"" + mala + "\"");
  EXPECT_EQ(s.Peticiones(), antes);
}

// A cancel from another thread ends a slow download with "Operation Canceled",
// leaves the old file as it was, and the client serves the next request.
TEST_F(Internet, CancelFromAnotherThreadKeepsTheOldFile) {
  // At 100 bytes every 50 ms the whole body would take about 50 s, which leaves the other thread
  // ample time to cancel in mid transfer.
  Servidor_HTTP s;
  Respuesta_HTTP lento;
  lento.cuerpo = std::string(100000, 'a');
  lento.trozo = 100;
  lento.pausa_ms = 50;
  s.Ruta("/lento", lento);
  s.Ruta("/ok", "bien");
  const std::string destino = dir.File("f.bin");
  test::Write_File(destino, "antiguo");
  TInternetQOR q;
  TMonitorProc m;
  // Waits for 300 received bytes before cancelling, so that the cancel falls in the body and not
  // before the connection. Posicion is read here while the download writes it, hence the atomic
  // load.
  std::thread cancela([&] {
    while (m.Posicion.load() < 300) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m.Cancela();
  });
  DString e;
  EXPECT_FALSE(q.Descarga_URL(s.Url("/lento").c_str(), destino.c_str(), e, &m));
  cancela.join();
  EXPECT_EQ(e.Vista(), "Operation Canceled");
  EXPECT_EQ(test::Read_File(destino), "antiguo");
  // Anything else in the directory would be a leftover of the cancelled download, such as a
  // partial file.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_TRUE(e.path().filename() == "f.bin" || e.path().filename() == "gps.ini") << e.path();
  DString r;
  // Uses the same client object, so a cancel must not stick to it.
  EXPECT_TRUE(q.Pide_URL(s.Url("/ok").c_str(), r, e)) << e.Texto();
  EXPECT_EQ(r.Vista(), "bien");
}

TEST_F(Internet, ASilentServerGivesTheTimeOutText) {
  Servidor_HTTP s;
  Respuesta_HTTP calla;
  // The server accepts the request and sends nothing back, so only the client's own limit can end
  // the wait.
  calla.cuelga = true;
  s.Ruta("/calla", calla);
  TInternetQOR q;
  q.Timeout_Inactivo_s = 1;
  DString r, e;
  EXPECT_FALSE(q.Pide_URL(s.Url("/calla").c_str(), r, e));
  // In words, with the address and the time waited.
  const std::string esperado = "Error opening URL " + s.Url("/calla") + ": the server " + s.Base().substr(7) +
                               " did not answer within ";
  EXPECT_EQ(e.Vista().substr(0, esperado.size()), esperado) << e.Texto();
  // The waited time is not fixed, so the test reads the digits that follow the known prefix and
  // asks for at least the 1 s that was set.
  EXPECT_GE(std::atoi(e.Texto() + esperado.size()), 1) << e.Texto();
  EXPECT_EQ(e.Vista().substr(e.Vista().size() - 2), " s") << e.Texto();
}

// A server that sends its headers and part of the body, then stays silent
// with the connection open: the download ends once the set idle time has
// passed (not the 60 s a stuck download would hold the user), says so in
// words, and the file that was there stays as it was. A body that keeps
// coming, however slowly, is not cut.
TEST_F(Internet, AServerSilentInMidBodyEndsAfterTheIdleTime) {
  Servidor_HTTP s;
  Respuesta_HTTP calla;
  calla.cuerpo = std::string(1000, 'x');
  // The first 300 bytes arrive and the next piece is two minutes away, far beyond both idle limits
  // tried below. That is why the error text and Posicion both say 300.
  calla.trozo = 300;
  calla.pausa_ms = 120000;  // until the server stops
  s.Ruta("/calla", calla);
  Respuesta_HTTP goteo;
  goteo.cuerpo = "0123456789";
  goteo.trozo = 1;
  // Ten bytes, one every 150 ms, take longer in total than the 1 s limit set for this route, but
  // no single gap comes near it. The download passes only if the limit counts silence and not the
  // whole duration.
  goteo.pausa_ms = 150;
  s.Ruta("/goteo", goteo);
  const std::string servidor = s.Base().substr(7);
  const std::string destino = dir.File("N41E002.hgt.zip");
  // Starts with the signature of a ZIP file, so the content looks like a real tile and not like an
  // error page.
  const std::string bueno = std::string("PK\x03\x04") + " the tile that was there";
  // Two different limits show that the wait follows Timeout_Inactivo_s: a fixed limit could not
  // fit both time windows. The text run checks the same rule without a file.
  for (const auto& [segundos, a_fichero] : {std::pair{1, true}, std::pair{1, false}, std::pair{2, true}}) {
    SCOPED_TRACE(std::to_string(segundos) + (a_fichero ? " s, to a file" : " s, as text"));
    test::Write_File(destino, bueno);
    TInternetQOR q;
    q.Timeout_Inactivo_s = segundos;
    DString e, r;
    TMonitorProc m;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(a_fichero ? q.Descarga_URL(s.Url("/calla").c_str(), destino.c_str(), e, &m)
                           : q.Pide_URL(s.Url("/calla").c_str(), r, e, &m));
    const double pasados = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_EQ(e.Vista(), "Error reading HTTP from " + servidor + ": the server stopped answering for " +
                             std::to_string(segundos) + " s after 300 bytes");
    // The lower bound, with 0.2 s of tolerance, catches a client that gives up too early; the
    // upper one leaves 2.5 s for slow machines. For a limit of 2 s the accepted range is 1.8 to
    // 4.5 s.
    EXPECT_GE(pasados, segundos - 0.2);
    EXPECT_LT(pasados, segundos + 2.5);
    EXPECT_EQ(m.Posicion.load(), 300);
    EXPECT_EQ(test::Read_File(destino), bueno);
    // Looks for temporaries and backups next to the target. In the text run nothing should have
    // been written at all.
    for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(f.path().filename() == "N41E002.hgt.zip" || f.path().filename() == "gps.ini") << f.path();
  }
  TInternetQOR q;
  q.Timeout_Inactivo_s = 1;
  DString e;
  ASSERT_TRUE(q.Descarga_URL(s.Url("/goteo").c_str(), destino.c_str(), e)) << e.Texto();
  EXPECT_EQ(test::Read_File(destino), "0123456789");
}

// A download that fails in any way leaves the file that was there as it was,
// on both roads: no error page over it, no ".BAK" of it, no temporary beside
// it. An error status fails every download into a file; an error page sent
// as 200 fails a client that refuses them.
TEST_F(Internet, AFailedDownloadLeavesTheGoodFileAsItWas) {
  Servidor_HTTP s;
  Respuesta_HTTP falta;
  falta.estado = 404;
  falta.razon = "Not Found";
  falta.cuerpo = "Error 404 no such tile";
  s.Ruta("/404", falta);
  Respuesta_HTTP roto;
  roto.estado = 500;
  roto.razon = "Internal Server Error";
  roto.cuerpo = "<html>\r\n<head><title>500 Internal Server Error</title></head>\r\n</html>\r\n";
  s.Ruta("/500", roto);
  s.Ruta("/pagina", std::string("<HTML><BODY>Service unavailable, try later</BODY></HTML>"));
  Respuesta_HTTP cortado;
  cortado.cuerpo = std::string(300, 'c');
  // Announces 1000 bytes but sends 300 and closes, so the client can notice the cut only by
  // comparing the two numbers.
  cortado.longitud_anunciada = 1000;
  s.Ruta("/cortado", cortado);
  Respuesta_HTTP calla;
  calla.cuelga = true;
  s.Ruta("/calla", calla);
  const std::string servidor = s.Base().substr(7);
  const std::string bueno = std::string("PK\x03\x04") + " the tile that was there";
  // Most routes appear twice, once per road, as the two report some failures in different words.
  // The file on disk must stay the same in all of them.
  struct Caso {
    const char* ruta;
    bool socket;
    std::string error;  // a prefix when it ends in '*'
  } casos[] = {
      {"/404", false, "Error reading HTTP 404 Not Found"},
      {"/404", true, "Error reading HTTP 404 Not Found"},
      {"/500", false, "Error reading HTTP 500 Internal Server Error"},
      {"/500", true, "Error reading HTTP 500 Internal Server Error"},
      {"/pagina", false, "The server sent an error page in place of the file"},
      {"/pagina", true, "The server sent an error page in place of the file"},
      {"/cortado", false,
       "Error reading HTTP from " + servidor +
           ": the connection closed before the file was complete (300 of 1000 bytes)"},
      {"/cortado", true, "Error receiving http body"},
      {"/calla", false, "Error opening URL " + s.Url("/calla") + ": the server " + servidor + " did not answer within *"},
      {"/calla", true, "Error recv: SOCKET_ERROR"},
  };
  const std::string destino = dir.File("N41E002.hgt.zip");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ruta) + (c.socket ? " socket" : ""));
    test::Write_File(destino, bueno);
    TInternetQOR q;
    q.Usa_Socket = c.socket;
    // Only the /pagina rows need this, since they arrive with a success status. The 404 and 500
    // rows fail by their status.
    q.Rechaza_Paginas_Error = true;
    // Short limits keep the two /calla rows, where no answer comes, from holding up the test.
    q.Timeout_Inactivo_s = 1;
    q.Timeout_Conexion_ms = 1000;
    DString e;
    TMonitorProc m;
    EXPECT_FALSE(q.Descarga_URL(s.Url(c.ruta).c_str(), destino.c_str(), e, &m));
    // The text ends in a waiting time that varies, so the star is dropped and only the part before
    // it is compared.
    if (c.error.back() == '*')
      EXPECT_EQ(e.Vista().substr(0, c.error.size() - 1), c.error.substr(0, c.error.size() - 1)) << e.Texto();
    else
      EXPECT_EQ(e.Vista(), c.error);
    // The target is rewritten before each case, so a damaged file is blamed on the case that did
    // it.
    EXPECT_EQ(test::Read_File(destino), bueno);
    for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(f.path().filename() == "N41E002.hgt.zip" || f.path().filename() == "gps.ini") << f.path();
  }
  // The same error page is data to a client that takes what it is sent, and
  // an error's body still reaches a caller that asks for the page itself.
  TInternetQOR q;
  DString e, r;
  ASSERT_TRUE(q.Descarga_URL(s.Url("/pagina").c_str(), destino.c_str(), e)) << e.Texto();
  EXPECT_EQ(test::Read_File(destino), "<HTML><BODY>Service unavailable, try later</BODY></HTML>");
  EXPECT_TRUE(q.Pide_URL(s.Url("/500").c_str(), r, e)) << e.Texto();
  EXPECT_EQ(r.Vista(), roto.cuerpo);
  // Pide_URL returned true for a 500, so a caller that cares about the status has to look at
  // Ultimo_Estado.
  EXPECT_EQ(q.Ultimo_Estado, 500);
}

// Certificates are verified unless [Internet] Accept_Invalid_Certificates.
TEST_F(Internet, HttpsRefusesASelfSignedCertificateUnlessAccepted) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl missing";
  const std::string clave = dir.File("k.pem"), cert = dir.File("c.pem");
  // With -nodes the key has no passphrase, so the server below can start without asking for one.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 2 -keyout " + clave +
                         " -out " + cert + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const int puerto = Puerto_Cerrado();
  // The server runs as a child process, and its pid is kept so that it can be stopped and reaped
  // at the end.
  const pid_t pid = fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the test, even a crashed one
    const std::string p = std::to_string(puerto);
    execlp("openssl", "openssl", "s_server", "-quiet", "-accept", p.c_str(), "-cert", cert.c_str(), "-key",
           clave.c_str(), "-www", static_cast<char*>(nullptr));
    // Reached only if openssl could not be started. _exit leaves at once, without running the exit
    // handlers and buffer flushes that the child copied from the test program.
    _exit(127);
  }
  const std::string url = "https://localhost:" + std::to_string(puerto) + "/";
  TInternetQOR q;
  q.Timeout_Conexion_ms = 2000;
  DString r, e;
  bool aceptada = false;
  // The accepting run comes first: its success proves that the server is up, so the later refusal
  // can't be a mere failure to connect.
  config->Graba_Valor("Internet", "Accept_Invalid_Certificates", "1");
  // Up to 50 attempts with 100 ms between them give the server at least 5 s to start.
  for (int i = 0; i < 50 && !aceptada; ++i) {  // the server takes a moment to listen
    aceptada = q.Pide_URL(url.c_str(), r, e);
    if (!aceptada) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // EXPECT and not ASSERT: an early return here would skip the kill and waitpid below and leave
  // the child running.
  EXPECT_TRUE(aceptada) << e.Texto();
  EXPECT_NE(r.Vista().find("HTML"), std::string_view::npos);
  // The client object stays the same, so this also checks that the setting is looked up again for
  // later requests and not kept from the first one.
  config->Graba_Valor("Internet", "Accept_Invalid_Certificates", "0");
  EXPECT_FALSE(q.Pide_URL(url.c_str(), r, e));
  EXPECT_EQ(e.Vista().substr(0, 22), "Error opening URL 60 (") << e.Texto();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// ---------------------------------------------------------------- socket road

TEST(SocketRoad, TheRequestTextIsWrittenByHand) {
  // Compares the whole request text, so any change to a header, its order or the line ends shows
  // up. Peticion_Socket also returns where to connect through its two pointers.
  struct Caso {
    const char* url;
    const char* linea;
    const char* host;
    std::string host_conexion;
    int puerto;
  } casos[] = {
      {"http://h/a/b", "GET /a/b HTTP/1.1", "h", "h", 80},
      {"h/a/b?c=1", "GET /a/b?c=1 HTTP/1.1", "h", "h", 80},
      {"http://h", "GET  HTTP/1.1", "h", "h", 80},
      {"http://127.0.0.1:8080/x", "GET /x HTTP/1.1", "127.0.0.1:8080", "127.0.0.1", 8080},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.url);
    std::string host;
    int puerto = 0;
    EXPECT_EQ(TInternetQOR::Peticion_Socket(c.url, &host, &puerto),
              std::string(c.linea) +
                  "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\n"
                  "Host: " +
                  c.host + "\r\nConnection: Keep-Alive\r\n\r\n\r\n");
    EXPECT_EQ(host, c.host_conexion);
    EXPECT_EQ(puerto, c.puerto);
  }
}

// Runs four kinds of body through the socket road, each as text and as a file: in pieces, with a
// lower-case length header, cut short, and without a length.
TEST(SocketRoad, BodiesByContentLength) {
  Servidor_HTTP s;
  std::string mil(1000, 'x');
  // A repeating alphabet instead of one letter, so that a lost or swapped piece changes the
  // content.
  for (size_t i = 0; i < mil.size(); ++i) mil[i] = char('a' + i % 26);
  Respuesta_HTTP partido;
  partido.cuerpo = mil;
  // 1000 bytes in pieces of 137 make seven full ones and a last one of 41, so the client has to go
  // on reading until the length is reached.
  partido.trozo = 137;
  partido.pausa_ms = 5;
  s.Ruta("/partido", partido);
  Respuesta_HTTP minusculas = partido;
  minusculas.nombre_longitud = "content-length";
  s.Ruta("/minusculas", minusculas);
  Respuesta_HTTP corto;
  corto.cuerpo = std::string(300, 'c');
  corto.longitud_anunciada = 1000;
  s.Ruta("/corto", corto);
  Respuesta_HTTP sin;
  sin.cuerpo = "hasta el cierre";
  // Without a length the end of the connection ends the body, and that counts as success. With a
  // length, as in /corto, an early close is an error.
  sin.sin_longitud = true;
  sin.trozo = 4;
  s.Ruta("/sin", sin);
  test::Temp_Dir d;
  struct Caso {
    const char* ruta;
    bool ok;
    std::string cuerpo;
    const char* error;
  } casos[] = {
      {"/partido", true, mil, ""},
      {"/minusculas", true, mil, ""},
      {"/corto", false, "", "Error receiving http body"},
      {"/sin", true, "hasta el cierre", ""},
  };
  for (const Caso& c : casos) {
    for (const bool a_fichero : {false, true}) {
      SCOPED_TRACE(std::string(c.ruta) + (a_fichero ? " file" : " text"));
      TInternetQOR q;
      q.Usa_Socket = true;
      const std::string f = d.File("s.bin");
      DString r, e;
      TMonitorProc m;
      const bool ok = a_fichero ? q.Descarga_URL(s.Url(c.ruta).c_str(), f.c_str(), e, &m)
                                : q.Pide_URL(s.Url(c.ruta).c_str(), r, e, &m);
      EXPECT_EQ(ok, c.ok) << e.Texto();
      EXPECT_EQ(e.Vista(), c.error);
      if (a_fichero) {
        // A failed download must not create the target. Once the target is removed the directory
        // has to be empty, which also rules out leftover temporaries.
        EXPECT_EQ(std::filesystem::exists(f), c.ok);
        if (c.ok) EXPECT_EQ(test::Read_File(f), c.cuerpo);
        std::filesystem::remove(f);
        EXPECT_TRUE(std::filesystem::is_empty(d.Path()));
      } else if (c.ok) {
        EXPECT_EQ(r.Vista(), c.cuerpo);
      }
    }
  }
  // What the server got from the socket road.
  const auto registro = s.Registro();
  ASSERT_FALSE(registro.empty());
  // The bytes that reached the server are the ones Peticion_Socket builds, so the text checked in
  // the test above is the text really sent.
  EXPECT_EQ(registro[0].texto, TInternetQOR::Peticion_Socket(s.Url("/partido").c_str()));
}

TEST(SocketRoad, AServerWithoutAnEmptyLineFails) {
  // A bare socket plays the server here, because the answer has to break off inside the header.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 2);
  // The port was left for the kernel to choose, and the client's URL below needs its number.
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  // The socket is already listening, so a client that connects before this thread reaches accept
  // just waits in the queue.
  std::thread t([fd] {
    const int c = ::accept(fd, nullptr, nullptr);
    // The last header line ends, but the empty line that closes the header never comes before the
    // connection does. The send leaves out the array's final zero.
    const char r[] = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n";
    ::send(c, r, sizeof r - 1, MSG_NOSIGNAL);
    ::close(c);
  });
  TInternetQOR q;
  q.Usa_Socket = true;
  DString r, e;
  EXPECT_FALSE(q.Pide_URL(("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/").c_str(), r, e));
  EXPECT_EQ(e.Vista(), "Error receiving http header");
  t.join();
  ::close(fd);
}

// ---------------------------------------------------------------- helpers

TEST(ErrorPage, ByItsFirstBytesAndSize) {
  // The cases sit on both sides of the rule: the start of the file must match and its size must
  // not exceed the limit. "<!D" plus 2997 characters makes 3000 and still counts, one more does
  // not, and neither does "<html>" plus 2995, which is 3001.
  test::Temp_Dir d;
  struct Caso {
    const char* nombre;
    std::string contenido;
    bool error;
  } casos[] = {
      {"html 200 bytes", "<!D" + std::string(197, 'x'), true},
      {"error 404 of 5000 bytes", "Error 404" + std::string(4991, 'x'), false},
      {"error 404 short", "Error 404 not found", true},
      {"html of 3000 bytes", "<!D" + std::string(2997, 'x'), true},
      {"html of 3001 bytes", "<!D" + std::string(2998, 'x'), false},
      {"data", "GIF89a....", false},
      {"shorter than the text", "<!", false},
      {"empty", "", false},
      {"Error 40 only", "Error 40", false},
      // The 500 page of common servers, in either case.
      {"html tag", "<html>\r\n<head><title>500 Internal Server Error</title></head>", true},
      {"HTML tag", "<HTML><BODY>busy</BODY></HTML>", true},
      {"html tag of 3001 bytes", "<html>" + std::string(2995, 'x'), false},
      {"htm only", "<htm", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = d.File("f");
    // Each case overwrites the same file, so the content and its size are all that changes.
    test::Write_File(f, c.contenido);
    EXPECT_EQ(Es_Pagina_Error(f.c_str()), c.error);
  }
  // A file that does not exist counts as an error page, unlike an empty one, so a true result does
  // not prove that there is a file to read.
  EXPECT_TRUE(Es_Pagina_Error(d.File("falta").c_str()));
}

TEST(Headers, NameTypeAndLength) {
  // Blanks around the type go but its parameters stay, and the name loses its quotes while keeping
  // the blank inside.
  const char* cabecera =
      "HTTP/1.1 200 OK\r\nContent-Type:  text/html; charset=x \r\n"
      "Content-Disposition: attachment; filename=\"a b.zip\"\r\nContent-Length: 1234\r\n";
  EXPECT_EQ(Cabecera_Nombre_Fichero(cabecera).Vista(), "a b.zip");
  EXPECT_EQ(Cabecera_Tipo_Contenido(cabecera).Vista(), "text/html; charset=x");
  EXPECT_EQ(Cabecera_Longitud_Contenido(cabecera), 1234);
  EXPECT_EQ(Cabecera_Longitud_Contenido("X: 1\r\ncontent-length: 77\r\n"), 77);
  // The value is read 16 characters after the name's start.
  EXPECT_EQ(Cabecera_Longitud_Contenido("Content-Length:99"), 9);
  // -1 marks a missing length, so it can't be confused with an announced length of 0. The name and
  // type helpers give an empty text instead.
  EXPECT_EQ(Cabecera_Longitud_Contenido("X: 1\r\n"), -1);
  EXPECT_EQ(Cabecera_Nombre_Fichero("X: 1").Vista(), "");
  EXPECT_EQ(Cabecera_Tipo_Contenido("").Vista(), "");
  TMonitorProc m;
  // 1999 shows that Kb are cut and not rounded: 1999 / 1000 gives 1.
  m.Posicion = 1999;
  m.Total = 1000000;
  Texto_Kb_Transferidos(&m);
  EXPECT_EQ(m.Texto_Propio(), "1 Kb / 1000 Kb transferred");
}

}  // namespace
