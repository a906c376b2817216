/*
 * Gives the tests a scripted device on a pseudo-terminal, a port held in memory, and builders of
 * good and damaged frames. The device's chained calls only queue steps; Arranca runs them in order
 * on a thread of its own and Termina waits for the outcome, so the script must be complete before
 * Arranca. Received bytes gather in recibido_ under a mutex, and consumido_ marks how far the
 * script has used them. The memory port needs no thread: reads and writes move a clock of its own,
 * so timeouts cost no real time.
 */
#include "Kit_dispositivo.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "Enum_serial.h"

namespace kit {

namespace {
// A steady clock, so that a change of the system time cannot stretch or cut a deadline.
int64_t Ahora_Us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---------------------------------------------------------------- pseudo-terminal

TPty::TPty() {
  char nombre[256] = {};
  if (::openpty(&maestro_, &esclavo_, nombre, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return;
  }
  ruta_ = nombre;
  // Raw from the start: bytes the device sends before the program opens the
  // port are neither echoed nor changed.
  termios t {};
  ::tcgetattr(esclavo_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(esclavo_, TCSANOW, &t);
  ::fcntl(maestro_, F_SETFL, ::fcntl(maestro_, F_GETFL) | O_NONBLOCK);
}

TPty::~TPty() {
  Cierra_Maestro();
  // Holding the slave open until here keeps reads on the master from failing with EIO when the
  // program closes its own descriptor.
  if (esclavo_ >= 0) ::close(esclavo_);
}

void TPty::Entra_Como_COM(int indice) const { puertos_com::Asigna(indice, ruta_.c_str()); }

void TPty::Cierra_Maestro() {
  if (maestro_ >= 0) ::close(maestro_);
  // The -1 makes a second call harmless and is what the device's read and write loops test to
  // stop.
  maestro_ = -1;
}

// ---------------------------------------------------------------- simulated device

TDispositivoSimulado::TDispositivoSimulado(TPty& pty) : pty_(pty) {}

// The thread uses this object, so it must end first. fin_ is seen between steps and in Lee_Hasta,
// but a send or a pause under way is finished before the join returns.
TDispositivoSimulado::~TDispositivoSimulado() {
  fin_ = true;
  if (hilo_.joinable()) hilo_.join();
}

// Being a step, the speed applies only to the sends queued after it; zero or less sends without
// pacing.
TDispositivoSimulado& TDispositivoSimulado::Baudios(int baudios) {
  pasos_.push_back([this, baudios] {
    baudios_ = baudios;
    return true;
  });
  return *this;
}

// listo runs with the mutex held: it may move consumido_ but must not lock again. It is tried
// before the deadline is looked at, so a zero timeout still accepts bytes that are already
// recorded.
bool TDispositivoSimulado::Lee_Hasta(const std::function<bool()>& listo, int timeout_ms) {
  const int64_t limite = Ahora_Us() + int64_t(timeout_ms) * 1000;
  for (;;) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      if (listo()) return true;
    }
    const int64_t resto = limite - Ahora_Us();
    if (resto <= 0 || fin_ || pty_.Maestro() < 0) return false;
    // The wait is cut into slices of at most 50 ms so that fin_ is noticed soon; the added
    // millisecond avoids spinning on a zero wait near the deadline.
    pollfd p {pty_.Maestro(), POLLIN, 0};
    ::poll(&p, 1, int(std::min<int64_t>(resto / 1000 + 1, 50)));
    char buf[4096];
    const ssize_t r = ::read(pty_.Maestro(), buf, sizeof buf);
    if (r > 0) {
      std::lock_guard<std::mutex> l(mutex_);
      recibido_.append(buf, size_t(r));
    }
  }
}

TDispositivoSimulado& TDispositivoSimulado::Espera(const std::string& peticion, int timeout_ms) {
  pasos_.push_back([this, peticion, timeout_ms] {
    return Lee_Hasta(
        [&] {
          // Bytes before the match are skipped and those after it stay for the next step: with
          // "xxABCD" received, waiting for "AB" moves consumido_ to 4 and leaves "CD".
          const size_t i = recibido_.find(peticion, consumido_);
          if (i == std::string::npos) return false;
          consumido_ = i + peticion.size();
          return true;
        },
        timeout_ms);
  });
  return *this;
}

TDispositivoSimulado& TDispositivoSimulado::Espera_Bytes(size_t n, int timeout_ms) {
  pasos_.push_back([this, n, timeout_ms] {
    // The target is fixed under a lock of its own, released before Lee_Hasta takes the same mutex.
    size_t objetivo = 0;
    {
      std::lock_guard<std::mutex> l(mutex_);
      objetivo = consumido_ + n;
    }
    return Lee_Hasta(
        [&] {
          if (recibido_.size() < objetivo) return false;
          consumido_ = objetivo;
          return true;
        },
        timeout_ms);
  });
  return *this;
}

void TDispositivoSimulado::Escribe(const std::string& datos) {
  size_t i = 0;
  while (i < datos.size() && pty_.Maestro() >= 0) {
    size_t n = datos.size() - i;
    if (baudios_ > 0) {
      // Each byte leaves when the line has carried the ten bits of the ones before it.
      const int64_t us_byte = 10'000'000 / baudios_;
      const int64_t ahora = Ahora_Us();
      // After an idle stretch the schedule restarts from now; otherwise the silence would count as
      // credit and the next bytes would leave in a burst.
      if (siguiente_byte_us_ < ahora - us_byte) siguiente_byte_us_ = ahora;
      if (siguiente_byte_us_ > ahora) std::this_thread::sleep_for(std::chrono::microseconds(siguiente_byte_us_ - ahora));
      const int64_t t = Ahora_Us();
      // Makes up for a late wake-up: 3000 us behind at 1041 us a byte gives 2 + 1 = 3 bytes at
      // once.
      n = std::min<size_t>(n, size_t(std::max<int64_t>(1, (t - siguiente_byte_us_) / us_byte + 1)));
      siguiente_byte_us_ += int64_t(n) * us_byte;
    }
    const ssize_t w = ::write(pty_.Maestro(), datos.data() + i, n);
    if (w > 0) {
      i += size_t(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The master does not block, so a full buffer shows as EAGAIN; wait briefly and try the same
      // bytes again.
      pollfd p {pty_.Maestro(), POLLOUT, 0};
      ::poll(&p, 1, 10);
    } else {
      // The remaining bytes are dropped, and the step that sent them still counts as done.
      return;
    }
  }
}

TDispositivoSimulado& TDispositivoSimulado::Envia(const std::string& datos) {
  pasos_.push_back([this, datos] {
    Escribe(datos);
    return true;
  });
  return *this;
}

TDispositivoSimulado& TDispositivoSimulado::Envia_Partido(const std::string& datos, const std::vector<size_t>& cortes,
                                                          int pausa_ms) {
  pasos_.push_back([this, datos, cortes, pausa_ms] {
    size_t desde = 0;
    // The cuts are ascending offsets into datos, not lengths: "ABCDEF" with {2, 5} goes out as
    // "AB", "CDE" and "F", with a pause after each of the first two.
    for (size_t c : cortes) {
      Escribe(datos.substr(desde, c - desde));
      desde = c;
      std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms));
    }
    Escribe(datos.substr(desde));
    return true;
  });
  return *this;
}

TDispositivoSimulado& TDispositivoSimulado::Envia_Cortado(const std::string& datos, size_t n) {
  return Envia(datos.substr(0, n));
}

TDispositivoSimulado& TDispositivoSimulado::Silencio(int ms) {
  pasos_.push_back([this, ms] {
    // Never satisfied, so it lasts the whole time while still recording input. consumido_ does not
    // move, so a later Espera can match what came meanwhile.
    Lee_Hasta([] { return false; }, ms);
    return true;
  });
  return *this;
}

// Each turn hands over all unread bytes, which may be part of a request or several, so respuesta
// has to cope with any split. Running out of time ends the step as a success, unlike in Espera.
TDispositivoSimulado& TDispositivoSimulado::Responde(std::function<std::string(const std::string&)> respuesta,
                                                     int veces, int timeout_ms) {
  pasos_.push_back([this, respuesta, veces, timeout_ms] {
    for (int k = 0; k < veces; ++k) {
      std::string trozo;
      if (!Lee_Hasta(
              [&] {
                if (recibido_.size() <= consumido_) return false;
                trozo = recibido_.substr(consumido_);
                consumido_ = recibido_.size();
                return true;
              },
              timeout_ms))
        return true;
      Escribe(respuesta(trozo));
    }
    return true;
  });
  return *this;
}

// paso runs on the device's thread and must not queue steps: growing pasos_ would invalidate the
// loop in Corre.
TDispositivoSimulado& TDispositivoSimulado::Paso(std::function<void(TDispositivoSimulado&)> paso) {
  pasos_.push_back([this, paso] {
    paso(*this);
    return true;
  });
  return *this;
}

TDispositivoSimulado& TDispositivoSimulado::Cuelga() {
  pasos_.push_back([this] {
    pty_.Cierra_Maestro();
    return true;
  });
  return *this;
}

void TDispositivoSimulado::Arranca() { hilo_ = std::thread([this] { Corre(); }); }

// The first step that returns false ends the script, so later sends do not happen after a missed
// request.
void TDispositivoSimulado::Corre() {
  for (auto& p : pasos_) {
    if (fin_) break;
    if (!p()) {
      fallo_ = true;
      break;
    }
  }
}

// Does not set fin_, so pending waits run to their own timeouts. fallo_ is read after the join,
// when the thread can no longer change it.
bool TDispositivoSimulado::Termina() {
  if (hilo_.joinable()) hilo_.join();
  return !fallo_;
}

std::string TDispositivoSimulado::Recibido() {
  // Whatever is in the master now, then the whole record.
  Lee_Hasta([] { return true; }, 0);
  std::lock_guard<std::mutex> l(mutex_);
  return recibido_;
}

// ---------------------------------------------------------------- frames and lines

std::string Linea_NMEA(const std::string& cuerpo) {
  // XOR of what lies between "$" and "*": "AB" gives 0x41 ^ 0x42 = 03, so the line is "$AB*03".
  unsigned s = 0;
  for (unsigned char c : cuerpo) s ^= c;
  char suma[4];
  std::snprintf(suma, sizeof suma, "%02X", s & 0xFF);
  return "$" + cuerpo + "*" + suma + "\r\n";
}

std::string Corrompe_Checksum(const std::string& linea) {
  std::string l = linea;
  const size_t e = l.rfind('*');
  // Swaps the last checksum digit for another valid one, "03" to "00" or "00" to "01", so the line
  // keeps its shape and only the sum is wrong.
  if (e != std::string::npos && e + 2 < l.size()) l[e + 2] = l[e + 2] == '0' ? '1' : '0';
  return l;
}

// The same seed gives the same bytes. Leaving out "$", CR and LF keeps the noise from starting or
// ending a line.
std::string Basura(size_t n, unsigned semilla) {
  std::mt19937 g(semilla);
  std::string s;
  s.reserve(n);
  while (s.size() < n) {
    const char c = char(g() & 0xFF);
    if (c != '$' && c != '\r' && c != '\n') s.push_back(c);
  }
  return s;
}

namespace {
constexpr char DLE = 0x10, ETX = 0x03;
// A DLE inside the body is doubled so that it cannot be taken for the start of the closing DLE
// ETX.
std::string Con_Relleno(const std::string& cuerpo) {
  std::string s;
  for (char c : cuerpo) {
    s.push_back(c);
    if (c == DLE) s.push_back(DLE);
  }
  return s;
}
std::string Trama(uint8_t id, const std::string& datos, uint8_t longitud) {
  std::string cuerpo;
  cuerpo.push_back(char(id));
  cuerpo.push_back(char(longitud));
  cuerpo += datos;
  unsigned s = 0;
  for (unsigned char c : cuerpo) s += c;
  // Makes id, length, data and checksum add up to 0 modulo 256: 06 01 0A sums 0x11, so the
  // checksum is 0xEF. It joins the body before stuffing, so a checksum of 0x10 is doubled too.
  cuerpo.push_back(char((-int(s)) & 0xFF));
  return std::string(1, DLE) + Con_Relleno(cuerpo) + std::string{DLE, ETX};
}
}  // namespace

std::string Trama_Garmin(uint8_t id, const std::string& datos) { return Trama(id, datos, uint8_t(datos.size())); }

// The checksum is computed over the given length, so a false length is the frame's only error.
std::string Trama_Garmin_Larga(uint8_t id, const std::string& datos, uint8_t longitud) {
  return Trama(id, datos, longitud);
}

std::string Corrompe_Trama_Garmin(const std::string& trama) {
  std::string t = trama;
  // The checksum is the byte before DLE ETX (a stuffed DLE checksum is left alone).
  if (t.size() >= 4 && t[t.size() - 3] != DLE) t[t.size() - 3] = char(t[t.size() - 3] ^ 0x5A);
  return t;
}

// ---------------------------------------------------------------- port in memory

int TCanalMemoria::Pon_Baudios(int baudios) {
  std::lock_guard<std::mutex> l(e_->mutex);
  e_->baudios = baudios;
  return 0;
}

// Plays a timed read without sleeping. At clock 100 with a timeout of 50, three bytes due at 120
// are taken and the clock goes to 120; a chunk due at 200 is too late, so the clock ends at 150
// and 3 is returned.
int TCanalMemoria::Lee(char* buf, int n, int timeout_ms, int fin, int& error) {
  std::lock_guard<std::mutex> l(e_->mutex);
  error = 0;
  e_->pedidos.push_back(n);
  const int64_t limite = e_->reloj_ms + timeout_ms;
  int recibidos = 0;
  // Only the front is examined, so llegadas must be in order of time.
  while (recibidos < n && !e_->llegadas.empty() && e_->llegadas.front().first <= limite) {
    auto& [cuando, bytes] = e_->llegadas.front();
    if (cuando > e_->reloj_ms) e_->reloj_ms = cuando;
    size_t k = 0;
    bool fin_visto = false;
    while (k < bytes.size() && recibidos < n && !fin_visto) {
      buf[recibidos++] = bytes[k];
      fin_visto = fin >= 0 && bytes[k] == char(fin);
      ++k;
    }
    // What this read did not take stays queued with its old time, ready for the next one.
    bytes.erase(0, k);
    if (bytes.empty()) e_->llegadas.erase(e_->llegadas.begin());
    if (fin_visto) return recibidos;
  }
  if (recibidos < n) {
    // A hang-up shows only once the queue is empty and the read is short; bytes taken in this call
    // are still returned, along with EIO.
    if (e_->colgado && e_->llegadas.empty()) {
      error = EIO;
      return recibidos > 0 ? recibidos : -1;
    }
    e_->reloj_ms = limite;
  }
  return recibidos;
}

int TCanalMemoria::Escribe(const char* buf, int n, int plazo_ms, int& error) {
  std::lock_guard<std::mutex> l(e_->mutex);
  error = 0;
  int k = n;
  // A negative max_escritura sets no limit. With 4 and n = 10, four bytes are kept, the whole
  // plazo_ms passes on the clock and the error is ETIMEDOUT.
  if (e_->max_escritura >= 0 && e_->max_escritura < n) {
    k = e_->max_escritura;
    e_->reloj_ms += plazo_ms;
    error = ETIMEDOUT;
  }
  e_->escrito.append(buf, size_t(k));
  return k;
}

int TCanalMemoria::Vacia(bool, bool entrada) {
  std::lock_guard<std::mutex> l(e_->mutex);
  // Drops only what is due by now; later arrivals are still on their way and survive the flush.
  if (entrada)
    while (!e_->llegadas.empty() && e_->llegadas.front().first <= e_->reloj_ms) e_->llegadas.erase(e_->llegadas.begin());
  return 0;
}

std::shared_ptr<TCanalMemoria::TEstado> TCanalMemoria::Instala() {
  auto e = std::make_shared<TEstado>();
  // The opener ignores the port number: every channel it opens shares this one state, which the
  // caller also holds and can inspect after the channel is gone.
  Pon_Abridor_Canales([e](int, int& error) -> std::unique_ptr<TCanalSerie> {
    error = 0;
    return std::make_unique<TCanalMemoria>(e);
  });
  return e;
}

void TCanalMemoria::Desinstala() { Pon_Abridor_Canales(nullptr); }

}  // namespace kit
