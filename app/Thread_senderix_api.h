#pragma once
// The port interface's server: other programs (and a second copy of this one)
// drive the running program through a local stream socket, senderix_api2 in
// the user's runtime folder. A server thread accepts one connection after
// another and gives each to a worker that reads one request line, "letter|data",
// and closes. Requests that change the program are posted to the main window
// as message 0x4522 (a code, and a number or an owned text) before "A|" and a
// line feed is answered; queries ("F") are answered "G|" and the text.
//
// Only the user's own processes are served: the socket is 0600 in a folder of
// the user's own, and every connection's peer is checked. A socket file left
// by a crashed copy is replaced only after a connection to it was refused, so
// a running copy keeps its name.
//
// The server is woken for stopping through a pipe of its own, not through the
// socket's name: the name may be gone (the runtime folder removed at log-out).
// At most kMax_Trabajadores connections are served at once; further ones wait
// in the listen queue.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "Plat_messages.h"
#include "Thread_qor.h"

inline constexpr uint32_t Mensaje_API = 0x4522;
inline constexpr const char* Nombre_Socket_API = "senderix_api2";
inline constexpr int Max_Peticion_API = 1000;

// The folder of the socket: $XDG_RUNTIME_DIR, else /tmp/senderix-<uid> made
// with mode 0700; empty when that folder is not the user's own or is a link.
std::string Carpeta_Socket_API();
std::string Ruta_Socket_API();

// The fleet's answer to a query ("2": the number of mobiles, "3,i": mobile i);
// it runs on the main thread.
using TConsultaFlota = std::function<std::string(const std::string& consulta)>;

class TThreadVetraAPI : public TThreadQOR {
 public:
  TThreadVetraAPI();
  ~TThreadVetraAPI() override;

  // Binds the socket, records the program's path ("Path_EXE") and starts the
  // thread. False when a running copy holds the socket or it cannot be made;
  // a second call does nothing.
  bool Start(plat::Handle ventana, TConsultaFlota flota = nullptr);
  // Wakes the server, ends the connections still open, waits for the
  // workers and removes the socket (when the name is still this server's).
  void Stop();

  bool Corriendo() const { return corriendo_.load(); }
  bool Acabado() const { return acabado_.load(); }
  // Connections being served now.
  int Trabajadores();
  // Milliseconds a query waits for the main thread before answering empty.
  static constexpr int kEspera_Consulta_ms = 2000;
  // Workers at once: an idle connection holds one for its receive time-out.
  static constexpr int kMax_Trabajadores = 16;

  void Run() override;

 private:
  void Atiende(int fd);
  void Procesa(int fd, const std::string& peticion);
  void Responde(int fd, const std::string& texto);
  std::string Consulta(const std::string& consulta);
  void Despierta();

  std::atomic<bool> iniciado_{false};
  std::atomic<bool> corriendo_{false};
  std::atomic<bool> parar_{false};
  std::atomic<bool> acabado_{false};
  plat::Handle ventana_ = 0;
  TConsultaFlota flota_;
  int escucha_ = -1;
  int despertador_[2] = {-1, -1};
  std::string ruta_;
  dev_t dispositivo_ = 0;
  ino_t inodo_ = 0;
  std::mutex mutex_trabajadores_;
  std::condition_variable fin_trabajador_;
  int trabajadores_ = 0;
  std::set<int> conexiones_;
};
