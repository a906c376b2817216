#pragma once
// Minimal blocking TCP client: connect by host name and port, send a buffer,
// receive once or until the peer closes. Failures return false with an English
// text in the caller's string; nothing is thrown.

#include <mutex>

#include "Dstring.h"

class TSocketQOR {
 public:
  // Time-out applied to every wait of a connect, a send or a receive, so that
  // a silent peer never holds the calling thread for ever.
  static constexpr int Timeout_Defecto = 30000;

  DString host;                     // host name or numeric address (IPv4 or IPv6)
  int port = 0;                     // TCP port
  int timeout = Timeout_Defecto;    // milliseconds; <= 0 means the default

  TSocketQOR() = default;
  ~TSocketQOR();
  TSocketQOR(const TSocketQOR&) = delete;
  TSocketQOR& operator=(const TSocketQOR&) = delete;

  bool Conecta(DString& error);
  // Sends all of data[0 .. length - 1]; anything short of that is a failure,
  // after which the socket is closed.
  bool Envia(const void* data, int length, DString& error);
  // One receive of at most length bytes into buffer (terminated after them);
  // length becomes the count received, 0 when the peer has closed.
  bool Recibe(DString& buffer, int& length, DString& error);
  // Receives until the peer closes, appending every byte (zeros included) to
  // text; total is the number of bytes appended.
  bool RecibeTodo(DString& text, int& total, DString& error);
  void Cierra();
  // From another thread: a send or receive waiting on this socket ends at once
  // with its failure, and so does every later connect (a stopping sender must
  // not wait out the time-out of a peer that hangs).
  void Interrumpe();

 private:
  int Espera_Ms() const { return timeout > 0 ? timeout : Timeout_Defecto; }

  int sock_ = -1;
  bool abierto_ = false;
  bool interrumpido_ = false;
  std::mutex mutex_fd_;  // sock_ against Interrumpe on another thread
};
