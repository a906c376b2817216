#pragma once
// Serial lines and the datagram mailbox that device links run on. A serial
// line is a tty opened raw (8 data bits, no parity, one stop bit, no flow
// control) and locked for this process alone; reads wait with poll() and
// return the moment their bytes (or their end byte) are in, so a worker
// thread without an event loop gets exact time-outs. The mailbox is a
// Unix-domain datagram socket in the user's runtime folder that other
// programs of the same user write messages to. Errors are errno values.
#include <cstdint>
#include <deque>
#include <string>

namespace plat {

// Monotonic milliseconds.
int64_t Reloj_Ms();

class TLineaSerie {
 public:
  TLineaSerie() = default;
  ~TLineaSerie() { Cierra(); }
  TLineaSerie(const TLineaSerie&) = delete;
  TLineaSerie& operator=(const TLineaSerie&) = delete;

  // Opens the device without making it the controlling terminal, in raw mode
  // at 9600 baud with DTR and RTS down. 0 or the errno; EBUSY when another
  // process (or another line of this one) holds it.
  int Abre(const char* ruta);
  void Cierra();
  bool Abierta() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // The line settings at this rate: 0, or EINVAL for a rate the tty cannot
  // take, or the errno of the call.
  int Pon_Baudios(int baudios);

  // Reads into buf until n bytes are in, or the byte `fin` (when >= 0) has
  // arrived, or timeout_ms have passed. Returns the count (0 on time-out).
  // A line that went away (hang-up, end of file, a read error) returns what
  // came before it or, with nothing, -1 and the errno (EIO for a hang-up).
  int Lee(char* buf, int n, int timeout_ms, int fin, int& error);
  // Writes all n bytes unless plazo_ms pass first; returns the count written
  // (n on success) and sets error (ETIMEDOUT when the time ran out).
  int Escribe(const char* buf, int n, int plazo_ms, int& error);
  // Discards what waits to go out and / or what came in and was not read.
  int Vacia(bool salida, bool entrada);
  // Modem lines and break: on a pseudo-terminal these fail, which is ignored.
  void Pon_DTR(bool alta);
  void Pon_RTS(bool alta);
  void Pon_Break(bool activo);

 private:
  int fd_ = -1;
};

// The mailbox: one datagram at most `max_bytes` long is one message.
class TBuzonDatagramas {
 public:
  TBuzonDatagramas() = default;
  ~TBuzonDatagramas() { Cierra(); }
  TBuzonDatagramas(const TBuzonDatagramas&) = delete;
  TBuzonDatagramas& operator=(const TBuzonDatagramas&) = delete;

  // Creates the socket `nombre` in the runtime folder, mode 0600. A socket
  // file left by a copy that died is removed once a connection to it is
  // refused; one in use gives EADDRINUSE.
  int Crea(const char* nombre, int max_bytes);
  void Cierra();
  bool Abierto() const { return fd_ >= 0; }
  const std::string& Ruta() const { return ruta_; }

  // Waits at most timeout_ms for one message: 1 with it in `mensaje`, 0 on
  // time-out, -1 with the errno. Longer messages and those of other users are
  // dropped.
  int Recibe(std::string& mensaje, int timeout_ms, int& error);

  // Sends one datagram to the socket `nombre` of the runtime folder: 0 or errno.
  static int Envia(const char* nombre, const char* datos, int n);

 private:
  int fd_ = -1;
  int max_ = 0;
  std::string ruta_;
};

}  // namespace plat
