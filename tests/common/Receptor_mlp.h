/*
 * Plays the receiving end of a tracker upload so that a test can inspect what was sent and choose
 * the outcome. A single background thread takes the connections one after another, so a hanging
 * one holds up those behind it. Atiende reads and decodes a frame, stores the result under m_ and
 * wakes the waiters through cv_. The mode and the stop flag are atomics, since the thread reads
 * them without the mutex.
 */
#pragma once
// A loopback stand-in for the tracking service's TCP receiver: one binary MLP
// frame per connection, read by its length, decoded and kept; then it answers
// and closes, closes without answer (a failure), or hangs until it is
// destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct Registro_MLP {
  uint32_t tiempo = 0;
  int32_t latitud = 0, longitud = 0;
  int16_t altitud = 0;
};

struct Trama_MLP {
  int tipo = 0;
  uint32_t emisor = 0;
  bool control_ok = false;
  std::vector<Registro_MLP> registros;
};

class Receptor_MLP {
 public:
  // The sender sees "OK", a close without a byte, or silence.
  enum class Modo { Responde, Cierra, Cuelga };

  Receptor_MLP() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int uno = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    // Port 0 in the bind lets the kernel choose a free port, read back here. Listening starts
    // before the constructor returns, so a sender may connect at once.
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { Acepta(); });
  }
  ~Receptor_MLP() {
    fin_ = true;
    cv_.notify_all();
    // The join comes before the close because the thread still polls fd_; its 50 ms timeouts let
    // it notice fin_.
    hilo_.join();
    ::close(fd_);
  }
  Receptor_MLP(const Receptor_MLP&) = delete;
  Receptor_MLP& operator=(const Receptor_MLP&) = delete;

  int Puerto() const { return puerto_; }
  void Pon_Modo(Modo m) { modo_ = m; }
  std::vector<Trama_MLP> Tramas() {
    std::lock_guard<std::mutex> l(m_);
    return tramas_;
  }
  // Connections that delivered a whole frame, answered or not.
  int Recibidas() {
    std::lock_guard<std::mutex> l(m_);
    return recibidas_;
  }
  // Waits up to `ms` until `n` frames came.
  bool Espera_Recibidas(int n, int ms = 10000) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return recibidas_ >= n; });
  }

 private:
  // Big-endian: bytes 01 02 give 258. Signed fields get their sign from the caller's cast, so FF
  // FF becomes -1 as int16_t.
  static uint32_t BE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
  }
  // False when the peer closes early or the receiver stops before n bytes came.
  bool Lee(int c, uint8_t* b, size_t n) {
    size_t hecho = 0;
    while (hecho < n && !fin_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t r = ::recv(c, b + hecho, n - hecho, 0);
      if (r <= 0) return false;
      hecho += size_t(r);
    }
    return hecho == n;
  }
  void Acepta() {
    while (!fin_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      Atiende(c);
      ::close(c);
    }
  }
  void Atiende(int c) {
    uint8_t cabecera[3];
    if (!Lee(c, cabecera, 3)) return;
    const uint32_t l = BE(cabecera + 1, 2);
    std::vector<uint8_t> b(l + 5);
    std::copy(cabecera, cabecera + 3, b.begin());
    // The length l counts type, sender and records, 5 + 14n. Anything below 5 is refused, or l - 5
    // would wrap around.
    if (l + 5 < 10 || !Lee(c, b.data() + 3, l + 2)) return;
    Trama_MLP t;
    t.tipo = b[3];
    t.emisor = BE(&b[4], 4);
    const size_t n = (l - 5) / 14;
    uint8_t control = 0;
    // With two records l is 33 and the frame 38 bytes: the XOR covers b[1] to b[35], the control
    // is b[36] and the closing 0x0F b[37].
    for (size_t i = 1; i < 8 + 14 * n; ++i) control ^= b[i];
    t.control_ok = b[0] == 0x01 && control == b[8 + 14 * n] && b[9 + 14 * n] == 0x0F;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = &b[8 + 14 * i];
      t.registros.push_back({BE(r, 4), int32_t(BE(r + 4, 4)), int32_t(BE(r + 8, 4)), int16_t(BE(r + 12, 2))});
    }
    // Read once, so storing and answering follow the same mode even if Pon_Modo is called
    // meanwhile.
    const Modo modo = modo_.load();
    {
      std::lock_guard<std::mutex> g(m_);
      // Only answered frames are kept; the failure modes just raise recibidas_.
      if (modo == Modo::Responde) tramas_.push_back(t);
      ++recibidas_;
    }
    cv_.notify_all();
    if (modo == Modo::Responde) {
      ::send(c, "OK", 2, MSG_NOSIGNAL);
    } else if (modo == Modo::Cuelga) {
      while (!fin_) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
          char x;
          if (::recv(c, &x, 1, 0) <= 0) break;  // the sender gave up
        }
      }
    }
  }

  int fd_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::atomic<Modo> modo_{Modo::Responde};
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Trama_MLP> tramas_;
  int recibidas_ = 0;
  std::thread hilo_;
};

}  // namespace test
