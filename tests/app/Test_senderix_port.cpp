// The port interface's client library, loaded with dlopen by a client in C:
// the bytes of its requests, how it reads replies, and every function against
// the program's own server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Cliente_port.h"
#include "Plat_ini.h"
#include "Plat_messages.h"
#include "Plat_registro.h"
#include "Test_util.h"
#include "Thread_senderix_api.h"

namespace {

// Serves one connection after another: records the first request that
// arrives and answers every connection with a set text.
class Servidor_Falso {
 public:
  // The socket is bound and listening when the constructor returns, so a test may call the library
  // at once. The default path is worked out at each construction and so follows the environment of
  // that moment.
  explicit Servidor_Falso(std::string respuesta, std::string ruta = Ruta_Socket_API())
      : respuesta_(std::move(respuesta)), ruta_(std::move(ruta)) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string& r = ruta_;
    std::memcpy(a.sun_path, r.c_str(), r.size() + 1);
    ::unlink(r.c_str());
    // A socket file left at the path would make bind fail, hence the unlink before it.
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(fd_, 4);
    hilo_ = std::thread([this] {
      // Runs until accept fails, which the destructor brings about by shutting the listening
      // socket down.
      for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        // The limit is 200000 microseconds, 0.2 s. A client that keeps its side open while it
        // waits for the reply gives no end of stream, so this timeout is what ends the reading and
        // lets the answer go out.
        timeval t{0, 200000};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        std::string r;
        char b[2048];
        for (ssize_t n; (n = ::recv(c, b, sizeof b, 0)) > 0;) r.append(b, size_t(n));
        ::send(c, respuesta_.data(), respuesta_.size(), MSG_NOSIGNAL);
        ::close(c);
        std::lock_guard<std::mutex> l(m_);
        // Stored only after the reply was sent, so the client's call can return before the text is
        // here; Recibido waits for that reason. A connection that brought no bytes leaves the
        // place free for the next one.
        if (recibido_.empty()) recibido_ = r;
      }
    });
  }
  ~Servidor_Falso() {
    ::shutdown(fd_, SHUT_RDWR);
    // The thread uses the members and the descriptor, so it must end before the descriptor is
    // closed and the members are destroyed.
    hilo_.join();
    ::close(fd_);
    ::unlink(ruta_.c_str());
  }
  // The first request that arrived (waits a little for it).
  std::string Recibido() {
    // Polls 200 times with 10 ms between, about 2 s at most. The lock is released before each
    // sleep so that the server thread can store the request.
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> l(m_);
        if (!recibido_.empty()) return recibido_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An empty result means that nothing arrived in the whole wait, which the tests with an
    // intruder expect.
    return std::string();
  }

 private:
  std::string respuesta_;
  std::string ruta_;
  std::mutex m_;
  std::string recibido_;
  int fd_ = -1;
  std::thread hilo_;
};

// Records the message code with its string payload or, when there is none, with lparam written as
// decimal text, so both kinds compare as strings.
struct Ventana : plat::Receiver {
  std::vector<std::pair<uint64_t, std::string>> recibidos;
  void Receive(plat::Message& m) override {
    auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
    recibidos.emplace_back(m.wparam, t ? t->value : std::to_string(m.lparam));
  }
};

class Puerto : public ::testing::Test {
 protected:
  void SetUp() override {
    Pon("XDG_RUNTIME_DIR", runtime.Path());
    Pon("XDG_CONFIG_HOME", configuracion.Path());
    // The environment is redirected before the library is loaded, so its calls work with this
    // test's folders. On success p holds the entry points the tests call.
    ASSERT_EQ(Cliente_Port_Carga(SENDERIX_PORT_LIB, &p), 0);
    plat::Set_Main_Thread();
    plat::Clear_Messages();
    ventana = plat::Register_Receiver(&receptor);
  }
  void TearDown() override {
    // Stops the server, if the test made one, before the window it delivers to is unregistered.
    servidor.reset();
    plat::Unregister_Receiver(ventana);
    plat::Clear_Messages();
    plat::Ini_Forget(plat::Registry_File());
    // An empty saved value stands for a variable that was unset, so it is removed rather than set
    // to "".
    for (auto& [k, v] : antes) v.empty() ? (void)::unsetenv(k.c_str()) : (void)::setenv(k.c_str(), v.c_str(), 1);
  }
  void Pon(const char* k, const std::string& v) {
    const char* a = std::getenv(k);
    // Call this once per variable in a test: a second call would save the test's own value over
    // the original.
    antes[k] = a ? a : "";
    ::setenv(k, v.c_str(), 1);
  }
  // Runs the call on another thread while this one delivers to the window.
  template <class F>
  int Entregando(F llamada) {
    // launch::async is required: a deferred call would never report ready, and the loop below
    // would not end.
    auto f = std::async(std::launch::async, llamada);
    while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) plat::Pump_Messages();
    // Delivers what was posted between the last pump and the end of the call.
    plat::Pump_Messages();
    return f.get();
  }

  test::Temp_Dir runtime, configuracion;
  std::map<std::string, std::string> antes;
  Cliente_Port p{};
  Ventana receptor;
  plat::Handle ventana = 0;
  std::unique_ptr<TThreadVetraAPI> servidor;
};

}  // namespace

TEST_F(Puerto, TheLibraryExportsItsFunctionsAndNothingElse) {
  FILE* nm = ::popen((std::string("nm -D --defined-only ") + SENDERIX_PORT_LIB + " 2>/dev/null").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  int nuestros = 0;
  std::vector<std::string> otros;
  char linea[512];
  while (std::fgets(linea, sizeof linea, nm)) {
    std::string l(linea);
    // Takes what follows the last space, less the newline: a 37-character line with its last space
    // at 18 gives 37 - 18 - 2 = 17 characters, "SenderixPort_Init".
    const std::string nombre = l.substr(l.rfind(' ') + 1, l.size() - l.rfind(' ') - 2);
    // With 16 address digits and a space, the type letter is at index 17; a shorter line gives '?'
    // and is skipped.
    const char tipo = l.size() > 17 ? l[17] : '?';
    if (tipo != 'T') continue;  // functions only
    if (nombre.rfind("SenderixPort_", 0) == 0)
      ++nuestros;
    else
      otros.push_back(nombre);
  }
  ::pclose(nm);
  EXPECT_EQ(nuestros, 22);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(otros.empty()) << otros.front();
}

TEST_F(Puerto, WithoutAProgramTheFunctionsSayWhy) {
  EXPECT_EQ(p.Version(), 3);
  EXPECT_EQ(p.StringProtocolW(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(p.CeInit(), 1);
  EXPECT_EQ(p.Init(), 4) << "no Path_EXE recorded";
  EXPECT_EQ(p.GetMovingMapCount(), -1);
  EXPECT_EQ(p.ExecCommand(1001), 5);
  // The buffers start with marks so that the checks can show a failed call leaves the caller's
  // values alone.
  char id[8] = "x", nombre[8] = "y", simbolo[8] = "z";
  double x = 7, y = 8, z = 9;
  EXPECT_EQ(p.Get_Waypoint(0, id, nombre, &x, &y, &z, simbolo), 9);
  EXPECT_STREQ(id, "x");
  EXPECT_EQ(x, 7);
}

TEST_F(Puerto, RequestBytesAndReplies) {
  struct Caso {
    const char* respuesta;
    int esperado;
  } casos[] = {{"A|\n", 0}, {"A|", 0}, {"X|\n", 9}, {"A", 8}, {"", 9}};
  // The final newline of a reply is optional, but the bar is not: "A" gives 8. Another letter and
  // an empty reply both give 9. Each case needs a fresh server because only the first request is
  // kept.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    Servidor_Falso s(c.respuesta);
    EXPECT_EQ(p.ExecCommand(1001), c.esperado);
    EXPECT_EQ(s.Recibido(), "I|1001\n");
  }
  {
    Servidor_Falso s("A|\n");
    // Coordinates go out as degrees and minutes with a hemisphere letter: 41.5 is 41 degrees 30
    // minutes, "4130.000,N", and -3.25 is "315.000,W" without zero padding. The altitude 100.7 is
    // cut to 100, not rounded.
    EXPECT_EQ(p.NewPoint(-3.25, 41.5, 100.7, "pilot", "club", 45000.5, 7), 0);
    const std::string r = s.Recibido();
    const std::string inicio = "E|$AAGGAM,,4130.000,N,315.000,W,1,5,0,100,m,,,,,,,pilot,club,45000.500000,7*";
    EXPECT_EQ(r.substr(0, inicio.size()), inicio);
    // The five bytes after '*' are two checksum digits, the sentence's CR and LF, and the LF that
    // ends the request.
    ASSERT_EQ(r.size(), inicio.size() + 5);
    unsigned suma = 0;
    // The checksum is the XOR of the characters between '$' and '*', both left out; index 3 is the
    // first one after "E|$".
    for (size_t i = 3; i < inicio.size() - 1; ++i) suma ^= static_cast<unsigned char>(inicio[i]);
    char cola[8];
    std::snprintf(cola, sizeof cola, "%02X\r\n\n", suma);
    EXPECT_EQ(r.substr(inicio.size()), cola);
  }
  // Doubles are written with six decimals, a null text leaves its field empty, and a bar inside an
  // argument is sent as it is.
  struct Texto {
    std::function<int()> llamada;
    std::string enviado;
  } textos[] = {
      {[this] { return p.SetViewportLen(800, 600); }, "K|800,600\n"},
      {[this] { return p.CenterWaypoint("w", 0.5); }, "L|w,0.500000\n"},
      {[this] { return p.New_Waypoint("w", nullptr, 2.5, 41.25, 100, "Flag"); }, "M|w,,2.500000,41.250000,100.000000,Flag\n"},
      {[this] { return p.CenterCoordinate(-1.5, 2, 3); }, "O|-1.500000,2.000000,3.000000\n"},
      {[this] { return p.Move_Waypoint(nullptr, 1, 2, 3); }, "P|,1.000000,2.000000,3.000000\n"},
      {[this] { return p.OpenFile("a.trk;b.wpt;"); }, "D|a.trk;b.wpt;\n"},
      {[this] { return p.DeleteMobile("m1"); }, "H|m1\n"},
      {[this] { return p.ExportViewFile("c:\\a|b"); }, "J|c:\\a|b\n"},
      {[this] { return p.Delete_Waypoint("w"); }, "N|w\n"},
  };
  for (const Texto& t : textos) {
    SCOPED_TRACE(t.enviado);
    Servidor_Falso s("A|\n");
    EXPECT_EQ(t.llamada(), 0);
    EXPECT_EQ(s.Recibido(), t.enviado);
  }
  // A request the program could not read whole is not sent.
  EXPECT_EQ(p.OpenFile(std::string(997, 'a').c_str()), 5) << "997 bytes fit: no program";
  // "D|" and the newline add three bytes, so 997 make a request of 1000, the longest accepted; 998
  // make 1001 and are refused with 6 before any connection is tried.
  EXPECT_EQ(p.OpenFile(std::string(998, 'a').c_str()), 6);
}

TEST_F(Puerto, AnswersOfQueriesAreReadAndCut) {
  // Init answers 4 without this value. The path need not exist, since the fake server is already
  // there to answer.
  plat::Registry_Write("SOFTWARE\\Senderix\\General", "Path_EXE", "/nonexistent/senderix");
  struct Caso {
    const char* respuesta;
    int esperado;
    double lon, lat, alt;
    const char* nombre;
    const char* extra;
  } casos[] = {
      {"G|2.1,41.3,250.0", 7, 0, 0, 0, "", ""},
      {"G|2.1", 5, 0, 0, 0, "", ""},
      {"G|2.1,41.3,250.0,pilot,club", 0, 2.1, 41.3, 250.0, "pilot", "club"},
      {"G|2.1,41.3,250.0,a-very-long-name,extra-text,more", 0, 2.1, 41.3, 250.0, "a-very-", "extra-t"},
      {"X|1", 9, 0, 0, 0, "", ""},
      {"G1", 10, 0, 0, 0, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    {
      // This server must be gone before the next is built: both use the same path, and its
      // destructor would unlink the socket the other had just bound.
      Servidor_Falso hola("G|hello world!");  // the greeting of the first call's Init
      // Compares pointers, not text, so Init runs for the first case alone.
      if (c.respuesta == casos[0].respuesta) EXPECT_EQ(p.Init(), 0);
    }
    Servidor_Falso s(c.respuesta);
    char nombre[8] = "", extra[8] = "";
    double lat = 0, lon = 0, alt = 0;
    // The reply carries longitude first while the parameters take latitude first. With a size of
    // 8, texts are cut to seven characters and a terminator: "a-very-long-name" gives "a-very-". A
    // reply with too few fields writes nothing, not even the longitude it did bring.
    EXPECT_EQ(p.GetMovingMapPosition(3, nombre, &lat, &lon, &alt, 8, extra), c.esperado);
    EXPECT_EQ(s.Recibido(), "F|3,3\n");
    EXPECT_DOUBLE_EQ(lon, c.lon);
    EXPECT_DOUBLE_EQ(lat, c.lat);
    EXPECT_DOUBLE_EQ(alt, c.alt);
    EXPECT_STREQ(nombre, c.nombre);
    EXPECT_STREQ(extra, c.extra);
  }
}

TEST_F(Puerto, EveryFunctionAgainstTheProgramsServer) {
  servidor = std::make_unique<TThreadVetraAPI>();
  // The query handler answers "4" to query "2" and an empty text to the others.
  ASSERT_TRUE(servidor->Start(ventana, [](const std::string& q) { return q == "2" ? std::string("4") : std::string(); }));
  EXPECT_EQ(p.Init(), 0) << "Path_EXE recorded and a program answering";
  // The client blocks until its answer comes, so it runs on another thread while this one keeps
  // pumping.
  EXPECT_EQ(Entregando([this] { return p.GetMovingMapCount(); }), 4);
  int n = -1;
  // n starts at -1, so the 0 checked next proves that the call wrote it.
  EXPECT_EQ(Entregando([this, &n] { return p.Get_WaypointCount(&n); }), 0);
  EXPECT_EQ(n, 0);
  char b[32];
  // Called directly on this thread, so the server answers it without needing the messages pumped.
  EXPECT_EQ(p.GetString("0", sizeof b, b), 0);
  EXPECT_STREQ(b, "hello world!");
  EXPECT_EQ(p.SendNMEA("$GPRMC"), 9) << "the program has no handler for it";
  struct Caso {
    std::function<int()> llamada;
    uint64_t codigo;
    std::string datos;
  } casos[] = {
      {[this] { return p.ExecCommand(102); }, 8, "102"},
      {[this] { return p.MovingMapInit(); }, 2, "0"},
      {[this] { return p.OpenFile("a.trk;"); }, 6, "a.trk;"},
      {[this] { return p.SetViewportLen(800, 600); }, 10, std::to_string(600 * 65536 + 800)},
      {[this] { return p.DeleteMobile("m"); }, 7, "m"},
  };
  // These calls return 0 before their message is delivered, so each is pumped afterwards and must
  // leave exactly one. The viewport travels as one number, height in the upper part and width in
  // the low 16 bits: 600 * 65536 + 800 = 39322400.
  for (const Caso& c : casos) {
    receptor.recibidos.clear();
    EXPECT_EQ(c.llamada(), 0) << c.datos;
    plat::Pump_Messages();
    ASSERT_EQ(receptor.recibidos.size(), 1u) << c.datos;
    EXPECT_EQ(receptor.recibidos[0], std::make_pair(c.codigo, c.datos));
  }
}

namespace {

// Runs the call in a child process of the given user, without a runtime
// folder; the child's exit status is the call's result.
int Como_Usuario(uid_t usuario, const std::function<int()>& llamada) {
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // The group is changed first, because after setuid the process may no longer change it. Status
    // 100 marks a failed switch. _exit ends the child without running the test program's exit
    // handlers; the status carries only 8 bits, so results must be 0 to 255.
    if (::setgid(usuario) != 0 || ::setuid(usuario) != 0) ::_exit(100);
    ::_exit(llamada());
  }
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  // A child ended by a signal has no exit status and gives -1, which matches no expected result.
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

}  // namespace

// Without a runtime folder the socket lives in /tmp, where another local user
// may have made the folder first, or listen in the user's own.
TEST_F(Puerto, TheFallbackFolderAndThePeerMustBeTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  // Derived from the process id to make clashes between runs unlikely: process 12345 acts as user
  // 52345 with the folder /tmp/senderix-52345.
  const uid_t usuario = uid_t(50000 + ::getpid() % 10000);
  const std::string carpeta = "/tmp/senderix-" + std::to_string(usuario);
  const std::string ruta = carpeta + "/senderix_api2";
  std::filesystem::remove_all(carpeta);
  auto Programa = [this] { return p.ExecCommand(1001); };

  {  // the folder belongs to another user (root here), open to all
    ASSERT_EQ(::mkdir(carpeta.c_str(), 0777), 0);
    ::chmod(carpeta.c_str(), 0777);
    // Folder and socket are open to all, so file permissions do not stop the child; only the
    // folder's owner can make the library refuse.
    Servidor_Falso intruso("A|\n", ruta);
    ::chmod(ruta.c_str(), 0777);
    EXPECT_EQ(Como_Usuario(usuario, Programa), 5);
    EXPECT_EQ(intruso.Recibido(), "") << "nothing was sent to the other user";
  }
  {  // the user's own folder, but another user listens in it
    ASSERT_EQ(::chmod(carpeta.c_str(), 0700), 0);
    // Now the folder itself is acceptable, and only the identity of the listening process, still
    // root, is left to give the refusal.
    ASSERT_EQ(::chown(carpeta.c_str(), usuario, usuario), 0);
    Servidor_Falso intruso("A|\n", ruta);
    ::chmod(ruta.c_str(), 0777);
    EXPECT_EQ(Como_Usuario(usuario, Programa), 5);
    EXPECT_EQ(intruso.Recibido(), "");
  }
  // The user's own folder and program: served.
  EXPECT_EQ(Como_Usuario(usuario,
                         [&] {
                           // Built inside the child, after the change of user and without a
                           // runtime folder, so its default path is the fallback one and both ends
                           // belong to the same user.
                           Servidor_Falso propio("A|\n");
                           const int e = p.ExecCommand(1001);
                           // A failure keeps its code visible in the exit status: a library result
                           // of 5 comes out as 15, and a wrong request text as 10.
                           return e == 0 && propio.Recibido() == "I|1001\n" ? 0 : 10 + e;
                         }),
            0);
  std::filesystem::remove_all(carpeta);
}
