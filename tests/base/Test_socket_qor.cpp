#include "Socket_qor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

using Reloj = std::chrono::steady_clock;

// Sets a flag when the test leaves, before the peer it releases is joined.
struct Al_Salir {
  std::atomic<bool>& f;
  ~Al_Salir() { f = true; }
};

// A listening socket on 127.0.0.1 (any free port).
int Escucha(int backlog = 4) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0)
    ADD_FAILURE() << "cannot listen on 127.0.0.1: " << std::strerror(errno);
  return fd;
}

int Puerto_De(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A peer on 127.0.0.1 that accepts one connection and runs its part on it in a
// thread of its own; the connection is closed when the part returns.
class Peer {
 public:
  explicit Peer(std::function<void(int)> parte) : escucha_(Escucha()), puerto_(Puerto_De(escucha_)) {
    hilo_ = std::thread([this, parte] {
      pollfd p{escucha_, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return;  // nobody came
      int fd = ::accept(escucha_, nullptr, nullptr);
      if (fd < 0) return;
      parte(fd);
      ::close(fd);
    });
  }
  ~Peer() {
    Termina();
    ::close(escucha_);
  }
  void Termina() {
    if (hilo_.joinable()) hilo_.join();
  }
  int Puerto() const { return puerto_; }

 private:
  int escucha_;
  int puerto_;
  std::thread hilo_;
};

void Envia_Todo(int fd, const std::string& datos) {
  size_t hecho = 0;
  while (hecho < datos.size()) {
    ssize_t r = ::send(fd, datos.data() + hecho, datos.size() - hecho, MSG_NOSIGNAL);
    if (r <= 0) return;
    hecho += static_cast<size_t>(r);
  }
}

// Reads until the client closes its side (or n bytes, when n >= 0).
std::string Lee_Todo(int fd, long n = -1) {
  std::string r;
  char buf[65536];
  while (n < 0 || static_cast<long>(r.size()) < n) {
    size_t quiero = sizeof buf;
    if (n >= 0) quiero = std::min(quiero, static_cast<size_t>(n - static_cast<long>(r.size())));
    ssize_t k = ::recv(fd, buf, quiero, 0);
    if (k <= 0) break;
    r.append(buf, static_cast<size_t>(k));
  }
  return r;
}

// Bytes of every value, zeros included.
std::string Patron(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

void Conecta(TSocketQOR& s, int puerto) {
  DString error;
  s.host = "127.0.0.1";
  s.port = puerto;
  ASSERT_TRUE(s.Conecta(error)) << error.Texto();
}

TEST(Socket_qor, Request_And_Whole_Answer_By_Byte_Count) {
  const std::string respuesta = std::string("HTTP/1.0 200 OK\r\n\r\n") + std::string("a\0b\0\0c", 6) + Patron(100000);
  std::string pedido;
  Peer peer([&](int fd) {
    pedido = Lee_Todo(fd, 18);
    Envia_Todo(fd, respuesta);
  });
  TSocketQOR s;
  Conecta(s, peer.Puerto());
  DString error;
  ASSERT_TRUE(s.Envia("GET / HTTP/1.0\r\n\r\n", 18, error)) << error.Texto();

  DString texto("old:");
  int total = -1;
  ASSERT_TRUE(s.RecibeTodo(texto, total, error)) << error.Texto();
  // More than one chunk of 65535 bytes, every byte kept after the existing text.
  EXPECT_EQ(total, static_cast<int>(respuesta.size()));
  EXPECT_EQ(std::string(texto.Texto(), 4 + respuesta.size()), "old:" + respuesta);
  EXPECT_EQ(texto.Texto()[4 + respuesta.size()], '\0');
  s.Cierra();
  EXPECT_EQ(pedido, "GET / HTTP/1.0\r\n\r\n");
}

// A large send goes out in several pieces; all of them must arrive in order.
TEST(Socket_qor, Large_Send_Delivers_Every_Byte) {
  const std::string datos = Patron(16 << 20);
  std::string recibido;
  Peer peer([&](int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the sender fill its buffers
    recibido = Lee_Todo(fd);
  });
  TSocketQOR s;
  Conecta(s, peer.Puerto());
  DString error;
  ASSERT_TRUE(s.Envia(datos.data(), static_cast<int>(datos.size()), error)) << error.Texto();
  s.Cierra();
  peer.Termina();  // it has read everything up to our close
  EXPECT_EQ(recibido.size(), datos.size());
  EXPECT_TRUE(recibido == datos);
}

TEST(Socket_qor, Recibe_Once) {
  Peer peer([](int fd) { Envia_Todo(fd, "hello"); });
  TSocketQOR s;
  Conecta(s, peer.Puerto());
  DString buffer("previous text, longer than the answer"), error;
  int n = 100;
  ASSERT_TRUE(s.Recibe(buffer, n, error)) << error.Texto();
  EXPECT_EQ(n, 5);
  EXPECT_STREQ(buffer.Texto(), "hello");
  n = 100;
  ASSERT_TRUE(s.Recibe(buffer, n, error)) << error.Texto();
  EXPECT_EQ(n, 0);  // the peer has closed
}

TEST(Socket_qor, Connecting_Twice_Fails) {
  Peer peer([](int fd) { Lee_Todo(fd); });
  TSocketQOR s;
  Conecta(s, peer.Puerto());
  DString error;
  EXPECT_FALSE(s.Conecta(error));
  EXPECT_STREQ(error.Texto(), "Socket Already oppened!");
  // The first connection is still usable.
  EXPECT_TRUE(s.Envia("x", 1, error)) << error.Texto();
}

TEST(Socket_qor, Peer_Closing_Without_Data) {
  Peer peer([](int) {});
  TSocketQOR s;
  Conecta(s, peer.Puerto());
  DString texto, error;
  int total = -1;
  EXPECT_FALSE(s.RecibeTodo(texto, total, error));
  EXPECT_STREQ(error.Texto(), "socket error: buf=0");
  EXPECT_EQ(total, 0);
}

// A peer that goes away while we send: the send fails, the socket is closed.
TEST(Socket_qor, Send_To_A_Peer_That_Closed) {
  // The reset waits for our side to see the connection: a reset that wins
  // the race is a failed connect, not what this test is about.
  std::atomic<bool> conectado{false};
  Peer peer([&conectado](int fd) {
    for (int i = 0; i < 10000 && !conectado.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    linger l{1, 0};  // close with a reset
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  });
  TSocketQOR s;
  s.timeout = 2000;
  Al_Salir salir{conectado};
  Conecta(s, peer.Puerto());
  conectado = true;
  peer.Termina();  // the reset has been sent, however slowly the peer was scheduled
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string datos = Patron(1 << 20);
  DString error;
  bool enviado = true;
  for (int i = 0; i < 50 && enviado; ++i) enviado = s.Envia(datos.data(), static_cast<int>(datos.size()), error);
  ASSERT_FALSE(enviado);
  EXPECT_STREQ(error.Texto(), "Error send: SOCKET_ERROR");
  EXPECT_FALSE(s.Envia("x", 1, error));
  EXPECT_STREQ(error.Texto(), "Socket Closed in send!");
}

TEST(Socket_qor, Closed_Socket_Errors) {
  TSocketQOR s;
  DString texto, error;
  int n = 10;
  EXPECT_FALSE(s.Envia("x", 1, error));
  EXPECT_STREQ(error.Texto(), "Socket Closed in send!");
  EXPECT_FALSE(s.Recibe(texto, n, error));
  EXPECT_STREQ(error.Texto(), "Socket Closed in recv!");
  EXPECT_FALSE(s.RecibeTodo(texto, n, error));
  EXPECT_STREQ(error.Texto(), "Socket Closed in RecibeTodo!");
}

TEST(Socket_qor, Refused_Then_Connects_Again) {
  int cerrado = Escucha();
  const int puerto = Puerto_De(cerrado);
  ::close(cerrado);  // nobody listens there any more
  TSocketQOR s;
  s.host = "127.0.0.1";
  s.port = puerto;
  DString error;
  EXPECT_FALSE(s.Conecta(error));
  EXPECT_STREQ(error.Texto(), "Error connect: SOCKET_ERROR");

  Peer peer([](int fd) { Envia_Todo(fd, "ok"); });
  s.port = peer.Puerto();
  ASSERT_TRUE(s.Conecta(error)) << error.Texto();
  DString texto;
  int total = 0;
  ASSERT_TRUE(s.RecibeTodo(texto, total, error)) << error.Texto();
  EXPECT_STREQ(texto.Texto(), "ok");
}

TEST(Socket_qor, Host_Not_Found) {
  TSocketQOR s;  // no host set
  s.port = 80;
  DString error;
  EXPECT_FALSE(s.Conecta(error));
  EXPECT_EQ(std::string(error.Texto()).rfind("Error: Host not found er=", 0), 0u) << error.Texto();
  EXPECT_GT(std::strlen(error.Texto()), std::strlen("Error: Host not found er="));
  EXPECT_FALSE(s.Envia("x", 1, error));  // nothing was left open
}

// A peer that neither answers nor closes must not hold the caller for ever;
// after a receive time-out the connection stays open.
TEST(Socket_qor, Silent_Peer_Times_Out) {
  std::atomic<bool> fin{false};
  Peer peer([&](int) {
    while (!fin) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  Al_Salir libera{fin};
  TSocketQOR s;
  s.timeout = 200;
  Conecta(s, peer.Puerto());
  DString texto, error;
  int n = 10;
  auto t0 = Reloj::now();
  EXPECT_FALSE(s.Recibe(texto, n, error));
  EXPECT_STREQ(error.Texto(), "Error recv: SOCKET_ERROR");
  int total = -1;
  EXPECT_FALSE(s.RecibeTodo(texto, total, error));
  EXPECT_STREQ(error.Texto(), "Error recv: SOCKET_ERROR");
  auto pasado = Reloj::now() - t0;
  EXPECT_GE(pasado, std::chrono::milliseconds(380));
  EXPECT_LT(pasado, std::chrono::seconds(5));
  EXPECT_FALSE(s.Conecta(error));
  EXPECT_STREQ(error.Texto(), "Socket Already oppened!");
}

// A peer that never reads: the send waits for room only as long as the time-out.
TEST(Socket_qor, Send_To_A_Peer_That_Never_Reads_Times_Out) {
  std::atomic<bool> fin{false};
  Peer peer([&](int) {
    while (!fin) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  Al_Salir libera{fin};
  TSocketQOR s;
  s.timeout = 200;
  Conecta(s, peer.Puerto());
  const std::string datos = Patron(64 << 20);
  DString error;
  auto t0 = Reloj::now();
  EXPECT_FALSE(s.Envia(datos.data(), static_cast<int>(datos.size()), error));
  EXPECT_LT(Reloj::now() - t0, std::chrono::seconds(5));
  EXPECT_STREQ(error.Texto(), "Error send: SOCKET_ERROR");
}


// A listener whose queue is full drops new handshakes: connecting must give up
// after the time-out instead of waiting for the system's minutes-long limit.
TEST(Socket_qor, Connect_Times_Out_When_Nobody_Accepts) {
  const int escucha = Escucha(0);
  const int puerto = Puerto_De(escucha);
  TSocketQOR clientes[8];
  DString error;
  bool fallo = false;
  for (auto& c : clientes) {
    c.host = "127.0.0.1";
    c.port = puerto;
    c.timeout = 300;
    auto t0 = Reloj::now();
    if (!c.Conecta(error)) {
      EXPECT_LT(Reloj::now() - t0, std::chrono::seconds(5));
      fallo = true;
      break;
    }
  }
  ::close(escucha);
  ASSERT_TRUE(fallo) << "the listener never filled up";
  EXPECT_STREQ(error.Texto(), "Error connect: SOCKET_ERROR");
}

}  // namespace
