// The port interface's server over its local socket: what each request posts
// to the main window and answers, queries answered on the main thread, the
// socket's owner rules, stopping, and many clients at once.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Plat_ini.h"
#include "Plat_messages.h"
#include "Plat_registro.h"
#include "Test_util.h"
#include "Thread_senderix_api.h"

namespace {

namespace fs = std::filesystem;

// One message as the window got it, in a form that compares. The equality operator lets a whole
// vector of posts be checked with a single EXPECT_EQ, which covers order and count as well.
struct Recibido {
  uint64_t codigo;
  int64_t numero;
  std::string texto;
  bool operator==(const Recibido& o) const { return codigo == o.codigo && numero == o.numero && texto == o.texto; }
};

// Stands in for the main window. Messages reach it while the main thread runs Pump_Messages, so
// recibidos needs no lock. A message without a string payload is kept with an empty text.
struct Ventana : plat::Receiver {
  std::vector<Recibido> recibidos;
  void Receive(plat::Message& m) override {
    ASSERT_EQ(m.number, Mensaje_API);
    auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
    recibidos.push_back({m.wparam, m.lparam, t ? t->value : std::string()});
  }
};

// Sends the bytes and reads until the server closes; "<refused>" when no
// connection could be made.
std::string Pide(const std::string& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string ruta = Ruta_Socket_API();
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    // Kept apart from the empty string, which means that the connection was made and then closed
    // without a reply.
    return "<refused>";
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string r;
  char b[256];
  // recv gives 0 once the server closes its end, so the call lasts until then, and a reply that
  // arrives in pieces is joined.
  for (ssize_t n; (n = ::recv(fd, b, sizeof b, 0)) > 0;) r.append(b, size_t(n));
  ::close(fd);
  return r;
}

class ServidorAPI : public ::testing::Test {
 protected:
  void SetUp() override {
    Pon_Entorno("XDG_RUNTIME_DIR", runtime.Path());
    Pon_Entorno("XDG_CONFIG_HOME", configuracion.Path());
    plat::Set_Main_Thread();
    plat::Clear_Messages();
    ventana = plat::Register_Receiver(&receptor);
  }
  void TearDown() override {
    // The server goes first, while the window handle it posts to is still registered.
    servidor.reset();
    plat::Unregister_Receiver(ventana);
    plat::Clear_Messages();
    plat::Ini_Forget(plat::Registry_File());
    for (auto& [k, v] : anteriores) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
  }
  void Pon_Entorno(const char* k, const std::string& v) {
    const char* a = std::getenv(k);
    // The old value is copied before setenv runs, since setenv may invalidate the pointer that
    // getenv gave. An empty string records that there was nothing to restore, and TearDown then
    // unsets the variable.
    anteriores[k] = a ? a : "";
    ::setenv(k, v.c_str(), 1);
  }
  // The request on another thread while this one, the main thread, delivers.
  std::string Pide_Entregando(const std::string& bytes) {
    auto f = std::async(std::launch::async, [bytes] { return Pide(bytes); });
    while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) plat::Pump_Messages();
    // The request posts its message before it replies, so the future can become ready with that
    // message still queued. This last pump delivers it before the caller looks at recibidos.
    plat::Pump_Messages();
    return f.get();
  }

  // Declared before the server, so the folders are destroyed after it.
  test::Temp_Dir runtime, configuracion;
  std::map<std::string, std::string> anteriores;
  Ventana receptor;
  plat::Handle ventana = 0;
  std::unique_ptr<TThreadVetraAPI> servidor = std::make_unique<TThreadVetraAPI>();
};

}  // namespace

TEST_F(ServidorAPI, RequestsPostTheirCodeBeforeTheReplyAndQueriesAnswer) {
  // The function gets what follows "F|" and must run on the main thread, which is why the requests
  // below go through Pide_Entregando.
  ASSERT_TRUE(servidor->Start(ventana, [](const std::string& q) {
    EXPECT_TRUE(plat::Is_Main_Thread());
    return q == "2" ? std::string("3") : "pilot at " + q;
  }));
  EXPECT_EQ(Ruta_Socket_API(), runtime.File("senderix_api2"));
  EXPECT_EQ(fs::status(Ruta_Socket_API()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(plat::Registry_Read("SOFTWARE\\Senderix\\General", "Path_EXE").value_or(""),
            fs::read_symlink("/proc/self/exe").string());
  // For K the first number takes the low 16 bits and the second goes above them: 800,600 gives 600
  // * 65536 + 800 = 39322400. With one number or three, K is still acknowledged but posts nothing.
  // J shows that only the first bar separates code from text, and E that the line feed is dropped
  // while the carriage return stays. An unknown code, an empty number or a missing bar closes the
  // connection without a reply. F|0 and F|9 do not give the function's "pilot at" text, so the
  // server settles those itself.
  struct Caso {
    std::string peticion, respuesta;
    std::vector<Recibido> posts;
  } casos[] = {
      {"I|1001\n", "A|\n", {{8, 1001, ""}}},
      {"K|800,600\n", "A|\n", {{10, 600 * 65536 + 800, ""}}},
      {"K|800\n", "A|\n", {}},
      {"K|8,6,1\n", "A|\n", {}},
      {"J|c:\\a|b\n", "A|\n", {{9, 0, "c:\\a|b"}}},
      {"D|a.trk;b.wpt\n", "A|\n", {{6, 0, "a.trk;b.wpt"}}},
      {"E|$GPGGA,1*00\r\n", "A|\n", {{3, 0, "$GPGGA,1*00\r"}}},
      {"H|m\n", "A|\n", {{7, 0, "m"}}},
      {"L|w,2\n", "A|\n", {{11, 0, "w,2"}}},
      {"M|w,d,1,2,3\n", "A|\n", {{12, 0, "w,d,1,2,3"}}},
      {"N|w\n", "A|\n", {{13, 0, "w"}}},
      {"O|1,2,3\n", "A|\n", {{14, 0, "1,2,3"}}},
      {"P|w,1,2,3\n", "A|\n", {{16, 0, "w,1,2,3"}}},
      {"B|0\n", "A|\n", {{2, 0, ""}}},
      {"Q|$GPRMC\n", "", {}},
      {"Z|0\n", "", {}},
      {"I|\n", "", {}},
      {"I1001\n", "", {}},
      {"F|0\n", "G|hello world!", {}},
      {"F|2\n", "G|3", {}},
      {"F|3,7\n", "G|pilot at 3,7", {}},
      {"F|9\n", "G|", {}},
      {"I|7\nI|8\n", "A|\n", {{8, 7, ""}}},  // one request per connection
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.peticion);
    // Emptied for each case, so that posts of the case before do not count.
    receptor.recibidos.clear();
    EXPECT_EQ(Pide_Entregando(c.peticion), c.respuesta);
    EXPECT_EQ(receptor.recibidos, c.posts);
  }
}

TEST_F(ServidorAPI, WithoutFleetQueriesAnswerNoMobilesAndAnUnansweredQueryIsEmpty) {
  // Started without a query function, the server answers by itself. Plain Pide is enough here,
  // although it blocks the main thread and nothing is pumped.
  ASSERT_TRUE(servidor->Start(ventana));
  EXPECT_EQ(Pide("F|3,7\n"), "G|Error:No existe el movil");
  EXPECT_EQ(Pide("F|2\n"), "G|0");
  // The first server has to be gone before the next one starts, because a live socket at the same
  // path makes Start fail.
  servidor.reset();
  servidor = std::make_unique<TThreadVetraAPI>();
  ASSERT_TRUE(servidor->Start(ventana, [](const std::string&) { return std::string("x"); }));
  // Nobody delivers on the main thread: after the wait the answer is empty.
  EXPECT_EQ(Pide("F|2\n"), "G|");
}

TEST_F(ServidorAPI, AStaleSocketIsReplacedALiveOneIsNot) {
  // A socket file whose program is gone.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string ruta = Ruta_Socket_API();
    std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
    // bind creates the file and close does not remove it, which leaves a name that nobody listens
    // on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(ruta));
  }
  ASSERT_TRUE(servidor->Start(ventana));
  EXPECT_EQ(Pide("F|0\n"), "G|hello world!");
  TThreadVetraAPI segundo;
  EXPECT_FALSE(segundo.Start(ventana)) << "a running copy keeps its name";
  EXPECT_EQ(Pide("F|0\n"), "G|hello world!");
  servidor->Stop();
  EXPECT_FALSE(fs::exists(Ruta_Socket_API()));
  EXPECT_EQ(Pide("F|0\n"), "<refused>");
}

TEST_F(ServidorAPI, StoppingWithNoClientEndsTheThread) {
  ASSERT_TRUE(servidor->Start(ventana));
  // Waits up to 200 * 5 ms, one second, for the thread to be running, so that Stop is tried on a
  // live server.
  for (int i = 0; i < 200 && !servidor->Corriendo(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(servidor->Corriendo());
  servidor->Stop();
  EXPECT_TRUE(servidor->Acabado());
  EXPECT_TRUE(servidor->Terminado());
  EXPECT_TRUE(receptor.recibidos.empty());
  // A posted message would show only after a pump, so the list is checked again once the queue has
  // been delivered.
  plat::Pump_Messages();
  EXPECT_TRUE(receptor.recibidos.empty()) << "the wake-up posts nothing";
}

TEST_F(ServidorAPI, AnotherUsersConnectionIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(servidor->Start(ventana));
  // The socket is 0600: let the other user reach it to show the peer check.
  fs::permissions(runtime.Path(), fs::perms::all);
  // Connecting takes search permission on the folder and write permission on the socket, so both
  // are opened.
  fs::permissions(Ruta_Socket_API(), fs::perms::all);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // The group changes first, because after setuid the process no longer has the right to change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    // The exit code carries the result to the parent: 0 closed without a reply, 1 a reply came, 2
    // could not connect, 3 could not change user. _exit leaves without running the fixture's
    // cleanup in the child.
    const std::string r = Pide("I|1001\n");
    ::_exit(r.empty() ? 0 : (r == "<refused>" ? 2 : 1));
  }
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0) << "closed without a reply";
  plat::Pump_Messages();
  EXPECT_TRUE(receptor.recibidos.empty());
}

// Each request carries its own number, c * 1000 + i, so client 3 sends 3007 as its request 7 and
// the whole run covers 0 to 9999. A lost or repeated post shows up as a count other than one.
TEST_F(ServidorAPI, TenClientsAtOnceGetEveryRequestPostedOnceAndEveryReply) {
  ASSERT_TRUE(servidor->Start(ventana));
  constexpr int kClientes = 10, kPeticiones = 1000;
  std::atomic<int> respuestas{0};
  std::vector<std::thread> clientes;
  for (int c = 0; c < kClientes; ++c)
    clientes.emplace_back([c, &respuestas] {
      for (int i = 0; i < kPeticiones; ++i)
        if (Pide("I|" + std::to_string(c * kPeticiones + i) + "\n") == "A|\n") ++respuestas;
    });
  for (auto& t : clientes) t.join();
  plat::Pump_Messages();
  EXPECT_EQ(respuestas.load(), kClientes * kPeticiones);
  ASSERT_EQ(receptor.recibidos.size(), size_t(kClientes * kPeticiones));
  std::vector<int> vistos(kClientes * kPeticiones, 0);
  for (const Recibido& r : receptor.recibidos) {
    ASSERT_EQ(r.codigo, 8u);
    ASSERT_GE(r.numero, 0);
    ASSERT_LT(r.numero, kClientes * kPeticiones);
    ++vistos[size_t(r.numero)];
  }
  for (int v : vistos) ASSERT_EQ(v, 1);
}

namespace {

// A connection that says nothing; -1 when none could be made.
int Conexion_Muda() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string ruta = Ruta_Socket_API();
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Linux lists one entry in this folder for each thread of the process.
size_t Hilos_Del_Proceso() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

}  // namespace

// The runtime folder is removed when the user's last session ends: stopping
// must not need the socket's name, nor wait for silent clients.
TEST_F(ServidorAPI, StopsPromptlyWhenTheSocketFileIsGoneAndClientsAreSilent) {
  ASSERT_TRUE(servidor->Start(ventana));
  std::vector<int> mudas;
  for (int i = 0; i < 3; ++i) mudas.push_back(Conexion_Muda());
  for (int fd : mudas) ASSERT_GE(fd, 0);
  // Stop must meet workers already held by silent clients, so the test waits, two seconds at most,
  // until all three are busy.
  for (int i = 0; i < 400 && servidor->Trabajadores() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(servidor->Trabajadores(), 3);
  ASSERT_TRUE(fs::remove(Ruta_Socket_API()));

  // Shared with the detached thread, which may outlive this test body if Stop hangs.
  auto hecho = std::make_shared<std::promise<void>>();
  auto fin = hecho->get_future();
  TThreadVetraAPI* s = servidor.get();
  std::thread([s, hecho] {
    s->Stop();
    hecho->set_value();
  }).detach();
  // On a timeout the server is leaked on purpose: destroying it in TearDown would pull it from
  // under the thread still inside Stop.
  if (fin.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
    (void)servidor.release();  // still stopping on its thread
    FAIL() << "Stop did not return within a second";
  }
  EXPECT_TRUE(servidor->Acabado());
  EXPECT_EQ(servidor->Trabajadores(), 0);
  for (int fd : mudas) {
    char b;
    // Zero means the other end has closed the connection.
    EXPECT_EQ(::recv(fd, &b, 1, 0), 0) << "the silent client's connection is ended";
    ::close(fd);
  }
}

TEST_F(ServidorAPI, StoppingLeavesASocketThatAnotherCopyMadeSinceInPlace) {
  ASSERT_TRUE(servidor->Start(ventana));
  ASSERT_TRUE(fs::remove(Ruta_Socket_API()));
  TThreadVetraAPI otro;
  ASSERT_TRUE(otro.Start(ventana));
  // The path now belongs to the second server's socket, so stopping the first must not delete it
  // by name alone.
  servidor->Stop();
  EXPECT_EQ(Pide("F|0\n"), "G|hello world!");
  otro.Stop();
  EXPECT_FALSE(fs::exists(Ruta_Socket_API()));
}

TEST_F(ServidorAPI, SilentConnectionsHoldAtMostTheWorkerCapAndTheRestWaitTheirTurn) {
  ASSERT_TRUE(servidor->Start(ventana));
  constexpr int kMax = TThreadVetraAPI::kMax_Trabajadores;
  static_assert(kMax == 16);
  for (int i = 0; i < 200 && !servidor->Corriendo(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Counted once the server's own thread is running, so that the later difference is down to its
  // workers.
  const size_t hilos_antes = Hilos_Del_Proceso();
  std::vector<int> mudas;
  // 48 connections against a cap of 16 leave 32 waiting.
  for (int i = 0; i < 3 * kMax; ++i) {
    mudas.push_back(Conexion_Muda());
    ASSERT_GE(mudas.back(), 0);
  }
  for (int i = 0; i < 400 && servidor->Trabajadores() < kMax; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Reaching the cap is not enough: the pause gives a seventeenth worker time to appear if the cap
  // did not hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(servidor->Trabajadores(), kMax);
  EXPECT_LE(Hilos_Del_Proceso(), hilos_antes + size_t(kMax));
  for (int fd : mudas) ::close(fd);
  // The queued connections are served once the silent ones have gone.
  EXPECT_EQ(Pide_Entregando("I|1001\n"), "A|\n");
  ASSERT_EQ(receptor.recibidos.size(), 1u);
  EXPECT_EQ(receptor.recibidos[0], (Recibido{8, 1001, ""}));
}
