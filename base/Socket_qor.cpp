/*
 * Runs a TCP client whose calls block the caller while the descriptor itself is non-blocking, so
 * that a wait for the peer goes through poll with a time limit. Conecta must succeed first; Envia,
 * Recibe and RecibeTodo refuse to run while abierto_ is false. The mutex covers the moments when
 * sock_ is set, shut down or cleared, which lets Interrumpe act from another thread. A failed send
 * closes the socket, while a failed receive leaves that to the caller.
 */
#include "Socket_qor.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int Trozo_Recepcion = 65535;
constexpr auto Pausa = std::chrono::milliseconds(100);

// Waits until fd is ready for events or timeout_ms passes.
// 1 ready, 0 time-out (errno ETIMEDOUT), -1 error.
int Espera(int fd, short events, int timeout_ms) {
  using Reloj = std::chrono::steady_clock;
  const auto limite = Reloj::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The remaining time is worked out again on each turn, so a signal that interrupts poll does
    // not restart the time-out: 12 s into a 30 s wait, 18 s are left.
    auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (queda < 0) queda = 0;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(queda));
    if (r > 0) return 1;
    if (r == 0) {
      errno = ETIMEDOUT;
      return 0;
    }
    if (errno != EINTR) return -1;
  }
}

// Non-blocking connect bounded by the time-out; true when connected.
bool Conecta_Direccion(int fd, const addrinfo* a, int timeout_ms) {
  if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (Espera(fd, POLLOUT, timeout_ms) != 1) return false;
  int err = 0;
  socklen_t len = sizeof err;
  // A refused connection ends the wait too; SO_ERROR tells it from a successful one.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
  if (err != 0) {
    errno = err;
    return false;
  }
  return true;
}

// One receive of at most n bytes, waiting no longer than the time-out.
// Returns the count (0 when the peer closed) or -1.
ssize_t Recibe_Una_Vez(int fd, char* buf, size_t n, int timeout_ms) {
  for (;;) {
    ssize_t r = ::recv(fd, buf, n, 0);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (Espera(fd, POLLIN, timeout_ms) != 1) return -1;
  }
}

}  // namespace

TSocketQOR::~TSocketQOR() { Cierra(); }

// Each address gets the full time-out, so a host with two silent addresses can hold the caller for
// 60 s at the default 30000 ms.
bool TSocketQOR::Conecta(DString& error) {
  if (abierto_) {
    error.Asigna_Texto("Socket Already oppened!");
    return false;
  }
  Cierra();  // nothing may be left over from an earlier failure

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;  // IPv4 and IPv6
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  const std::string puerto = std::to_string(port);
  int gai = EAI_NONAME;
  if (host.Longitud() > 0) gai = ::getaddrinfo(host.Texto(), puerto.c_str(), &hints, &lista);
  if (gai != 0) {
    error.Asigna_Texto("Error: Host not found er=");
    error.Anade_Entero(gai);
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guarda(lista, &::freeaddrinfo);

  for (const addrinfo* a = lista; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (Conecta_Direccion(fd, a, Espera_Ms())) {
      // Until sock_ is set, Interrumpe cannot reach this connection. Under the mutex, either its
      // flag is seen here and fd is closed, or its shutdown finds sock_ already set.
      std::lock_guard<std::mutex> l(mutex_fd_);
      if (!interrumpido_) {
        sock_ = fd;
        break;
      }
    }
    ::close(fd);
  }
  if (sock_ < 0) {
    error.Asigna_Texto("Error connect: SOCKET_ERROR");
    return false;
  }
  // Callers count on a short settling pause after connecting.
  std::this_thread::sleep_for(Pausa);
  abierto_ = true;
  return true;
}

bool TSocketQOR::Envia(const void* data, int length, DString& error) {
  if (!abierto_) {
    error.Asigna_Texto("Socket Closed in send!");
    return false;
  }
  const char* p = static_cast<const char*>(data);
  size_t queda = length > 0 ? static_cast<size_t>(length) : 0;
  while (queda > 0 && p) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would by default end the program.
    ssize_t r = ::send(sock_, p, queda, MSG_NOSIGNAL);
    if (r > 0) {
      p += r;
      queda -= static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Espera(sock_, POLLOUT, Espera_Ms()) == 1)
      continue;
    break;
  }
  if (queda == 0) return true;
  Cierra();
  error.Asigna_Texto("Error send: SOCKET_ERROR");
  return false;
}

bool TSocketQOR::Recibe(DString& buffer, int& length, DString& error) {
  if (!abierto_) {
    error.Asigna_Texto("Socket Closed in recv!");
    return false;
  }
  const int pedido = length > 0 ? length : 0;
  // One byte more than asked, for the terminator at buf[r] when the receive fills the whole
  // request.
  char* buf = buffer.Buffer(pedido + 1);
  ssize_t r = pedido > 0 ? Recibe_Una_Vez(sock_, buf, static_cast<size_t>(pedido), Espera_Ms()) : 0;
  if (r < 0) {
    error.Asigna_Texto("Error recv: SOCKET_ERROR");
    return false;
  }
  buf[r] = '\0';
  length = static_cast<int>(r);
  return true;
}

bool TSocketQOR::RecibeTodo(DString& text, int& total, DString& error) {
  if (!abierto_) {
    error.Asigna_Texto("Socket Closed in RecibeTodo!");
    return false;
  }
  total = 0;
  const int inicio = text.Longitud();
  auto trozo = std::make_unique<char[]>(Trozo_Recepcion);
  ssize_t r;
  for (;;) {
    r = Recibe_Una_Vez(sock_, trozo.get(), Trozo_Recepcion, Espera_Ms());
    if (r <= 0) break;
    // Keeps inicio + total + r within INT_MAX - 16, so the int offsets used below cannot overflow.
    if (r > INT_MAX - 16 - inicio - total) {  // more than a string can hold
      r = -1;
      break;
    }
    std::this_thread::sleep_for(Pausa);
    // By byte count: a zero byte inside the data must not cut it short.
    text.Escribe_Bytes(inicio + total, trozo.get(), static_cast<int>(r));
    total += static_cast<int>(r);
    text.Elem(inicio + total) = '\0';
  }
  if (r < 0) {
    error.Asigna_Texto("Error recv: SOCKET_ERROR");
    return false;
  }
  // A peer that closes without sending anything is a failure here, while Recibe reports it as
  // success with length 0.
  if (total == 0) {
    error.Asigna_Texto("socket error: buf=0");
    return false;
  }
  return true;
}

void TSocketQOR::Interrumpe() {
  std::lock_guard<std::mutex> l(mutex_fd_);
  interrumpido_ = true;
  // Shuts down without closing: the other thread may still be using the descriptor, and a closed
  // number could be reused for another file.
  if (sock_ >= 0) ::shutdown(sock_, SHUT_RDWR);
}

// Can be called repeatedly, as sock_ is -1 after the first close. interrumpido_ stays set, so an
// interrupted object cannot connect again.
void TSocketQOR::Cierra() {
  std::lock_guard<std::mutex> l(mutex_fd_);
  if (sock_ >= 0) {
    ::shutdown(sock_, SHUT_RDWR);
    ::close(sock_);
    sock_ = -1;
  }
  abierto_ = false;
}
