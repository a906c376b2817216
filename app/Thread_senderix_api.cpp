/*
 * Start binds a listening Unix socket and fills the members before it launches the thread. Run
 * then polls that socket together with a wake-up pipe and hands each accepted descriptor to a
 * detached worker, which reads the request in Atiende and acts on it in Procesa. The worker count
 * and the set of open descriptors are shared under mutex_trabajadores_, and fin_trabajador_
 * announces changes to both Run and Stop. Since the workers use this object, Stop has to see the
 * count at zero before the members may go away.
 */
#include "Thread_senderix_api.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "Plat_registro.h"
#include "Registra.h"

namespace {

void Anota_Log(const std::string& texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.c_str());
}

// Copies the path with its closing zero: sun_path has 108 bytes on Linux, so 107 characters fit
// and 108 are refused, as is an empty path.
bool Direccion(const std::string& ruta, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (ruta.empty() || ruta.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  return true;
}

// A connection to the socket: the descriptor, or -1 with errno set.
int Conecta(const std::string& ruta) {
  sockaddr_un a;
  if (!Direccion(ruta, a)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    // close may change errno, and Start decides by it whether the old name may be replaced.
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// send may take only part of the text, so the rest is offered again. MSG_NOSIGNAL turns a peer
// that has gone into an error instead of a SIGPIPE that would end the program.
bool Escribe_Todo(int fd, const std::string& s) {
  size_t hecho = 0;
  while (hecho < s.size()) {
    const ssize_t n = ::send(fd, s.data() + hecho, s.size() - hecho, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    hecho += size_t(n);
  }
  return true;
}

std::string Ruta_Programa() {
  char b[4096];
  const ssize_t n = ::readlink("/proc/self/exe", b, sizeof b - 1);
  return n > 0 ? std::string(b, size_t(n)) : std::string();
}

}  // namespace

std::string Carpeta_Socket_API() {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') return x;
  const std::string d = "/tmp/senderix-" + std::to_string(::getuid());
  ::mkdir(d.c_str(), 0700);
  struct stat st;
  // Another user's folder, a link or an open folder would hand the socket over.
  if (::lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return std::string();
  return d;
}

std::string Ruta_Socket_API() {
  const std::string d = Carpeta_Socket_API();
  // An empty folder stays empty instead of becoming "/senderix_api2"; Direccion then refuses it
  // and Start fails.
  return d.empty() ? d : d + "/" + Nombre_Socket_API;
}

TThreadVetraAPI::TThreadVetraAPI() : TThreadQOR("TThreadVetraAPI") {}

// Needed here: by the time the base destructor runs, the members that Run and the workers use are
// already destroyed.
TThreadVetraAPI::~TThreadVetraAPI() { Stop(); }

bool TThreadVetraAPI::Start(plat::Handle ventana, TConsultaFlota flota) {
  if (iniciado_.load()) return true;
  ruta_ = Ruta_Socket_API();
  sockaddr_un a;
  if (!Direccion(ruta_, a)) return false;
  // Non-blocking, because a connection can vanish between poll and accept4, and a blocking accept4
  // would not notice the wake-up pipe.
  escucha_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (escucha_ < 0) return false;
  bool enlazado = ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (!enlazado && errno == EADDRINUSE) {
    // Replace the name only when nobody answers on it.
    const int c = Conecta(ruta_);
    // An answer means a live server, so enlazado stays false and its file is left alone. Only
    // ECONNREFUSED, a socket file without a listener, leads to unlink and a second bind.
    if (c >= 0) {
      ::close(c);
    } else if (errno == ECONNREFUSED) {
      ::unlink(ruta_.c_str());
      enlazado = ::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
  }
  struct stat st {};
  // Runs left to right up to the first failure. chmod comes before listen, so nobody can connect
  // until the mode is 0600.
  if (!enlazado || ::chmod(ruta_.c_str(), 0600) != 0 || ::lstat(ruta_.c_str(), &st) != 0 ||
      ::listen(escucha_, 64) != 0 || ::pipe2(despertador_, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (enlazado) ::unlink(ruta_.c_str());
    ::close(escucha_);
    escucha_ = -1;
    despertador_[0] = despertador_[1] = -1;
    return false;
  }
  // Device and inode identify the file made here, so that Stop can tell it from a later one of the
  // same name.
  dispositivo_ = st.st_dev;
  inodo_ = st.st_ino;
  ventana_ = ventana;
  flota_ = std::move(flota);
  parar_.store(false);
  acabado_.store(false);
  if (!plat::Registry_Write("SOFTWARE\\Senderix\\General", "Path_EXE", Ruta_Programa()))
    Anota_Log("Path_EXE could not be written to " + plat::Registry_File());
  iniciado_.store(true);
  Arranca();
  return true;
}

// Wakes Run from either of its waits: the byte ends poll, the notification ends the wait for a
// free worker. Taking the mutex after parar_ was set keeps the notification from falling between
// Run's test and its sleep, where it would be lost.
void TThreadVetraAPI::Despierta() {
  const char b = 'Z';
  while (::write(despertador_[1], &b, 1) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> l(mutex_trabajadores_);
  fin_trabajador_.notify_all();
}

int TThreadVetraAPI::Trabajadores() {
  std::lock_guard<std::mutex> l(mutex_trabajadores_);
  return trabajadores_;
}

void TThreadVetraAPI::Stop() {
  if (!iniciado_.load()) return;
  parar_.store(true);
  if (Arrancado()) {
    Despierta();
    Espera_Fin();
  }
  {
    // Termina erases and closes under this same mutex, so no number in conexiones_ can have been
    // closed and reused while it is shut down here. The wait releases the mutex for the workers to
    // finish.
    std::unique_lock<std::mutex> l(mutex_trabajadores_);
    // A client that connected and says nothing would hold its worker for the
    // whole receive time-out.
    for (int c : conexiones_) ::shutdown(c, SHUT_RDWR);
    fin_trabajador_.wait(l, [this] { return trabajadores_ == 0; });
  }
  ::close(escucha_);
  escucha_ = -1;
  ::close(despertador_[0]);
  ::close(despertador_[1]);
  despertador_[0] = despertador_[1] = -1;
  // The name may have been removed, or taken by a copy started since.
  struct stat st {};
  if (::lstat(ruta_.c_str(), &st) == 0 && st.st_dev == dispositivo_ && st.st_ino == inodo_) ::unlink(ruta_.c_str());
  iniciado_.store(false);
}

void TThreadVetraAPI::Run() {
  corriendo_.store(true);
  // One step below the program's other threads.
  ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 1);
  while (!parar_.load()) {
    {
      // Only this thread adds workers, so the count cannot pass the limit between this wait and
      // the increment below.
      std::unique_lock<std::mutex> l(mutex_trabajadores_);
      fin_trabajador_.wait(l, [this] { return parar_.load() || trabajadores_ < kMax_Trabajadores; });
    }
    if (parar_.load()) break;
    pollfd p[2] = {{escucha_, POLLIN, 0}, {despertador_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents || parar_.load()) break;
    if (!(p[0].revents & POLLIN)) {
      if (p[0].revents & (POLLERR | POLLNVAL)) break;
      continue;
    }
    const int c = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The connection is still queued and poll would return at once; the pause avoids a busy
        // loop until descriptors or memory are free again.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      break;
    }
    ucred cred{};
    socklen_t n = sizeof cred;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0 || cred.uid != ::getuid()) {
      ::close(c);
      Anota_Log("Port interface: a connection of user " + std::to_string(cred.uid) + " refused");
      continue;
    }
    {
      std::lock_guard<std::mutex> l(mutex_trabajadores_);
      ++trabajadores_;
      conexiones_.insert(c);
    }
    // Notifies while still holding the mutex: once the count is zero and the mutex free, Stop may
    // return and the object be destroyed, so nothing of it may be touched afterwards.
    auto Termina = [this, c] {
      std::lock_guard<std::mutex> l(mutex_trabajadores_);
      conexiones_.erase(c);
      ::close(c);
      --trabajadores_;
      fin_trabajador_.notify_all();
    };
    try {
      std::thread([this, c, Termina] {
        Atiende(c);
        Termina();
      }).detach();
    } catch (...) {
      // No worker: the connection is closed, not left open.
      Termina();
    }
  }
  acabado_.store(true);
}

void TThreadVetraAPI::Atiende(int fd) {
  timeval t{4, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  // A message may arrive in pieces: up to its line feed, 1000 bytes or the end.
  std::string peticion;
  char b[Max_Peticion_API];
  while (peticion.size() < size_t(Max_Peticion_API)) {
    // Only the room left is asked for: with 600 bytes held, at most 400 more, so the request never
    // exceeds 1000.
    const ssize_t n = ::recv(fd, b, size_t(Max_Peticion_API) - peticion.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    peticion.append(b, size_t(n));
    if (std::memchr(b, '\n', size_t(n))) break;
  }
  try {
    // Stop's shutdown ends recv early; testing parar_ keeps a request cut short that way from
    // being run.
    if (!parar_.load() && !peticion.empty()) Procesa(fd, peticion);
  } catch (...) {
    std::fputc('\a', stderr);
    Anota_Log("Undef. Error in TThreadVetraAPI::Execute2");
  }
  ::shutdown(fd, SHUT_RDWR);
}

void TThreadVetraAPI::Responde(int fd, const std::string& texto) { Escribe_Todo(fd, texto); }

std::string TThreadVetraAPI::Consulta(const std::string& consulta) {
  if (!flota_) return consulta.rfind("2", 0) == 0 ? "0" : "Error:No existe el movil";
  // The fleet belongs to the main thread: asked there, or answered empty.
  auto respuesta = std::make_shared<std::string>();
  // The closure owns copies of the function, the query and the result, and nothing in it points to
  // this frame, so it stays valid even if it runs after the wait has given up.
  TConsultaFlota flota = flota_;
  if (!plat::Call_On_Main_Thread([respuesta, flota, consulta] { *respuesta = flota(consulta); },
                                 std::chrono::milliseconds(kEspera_Consulta_ms)))
    return std::string();
  return *respuesta;
}

void TThreadVetraAPI::Procesa(int fd, const std::string& peticion) {
  // The length 2 is needed for the zero to count as a separator. "F|3,5\nrest" is cut to "F|3,5",
  // and without a separator the whole text is kept.
  std::string s = peticion.substr(0, peticion.find_first_of(std::string("\n\0", 2)));
  const size_t barra = s.find('|');
  // Data is required even where it is not used: "B|" gets no reply, "B|0" does.
  if (barra == std::string::npos || barra + 1 >= s.size()) return;
  const std::string letra = s.substr(0, barra);
  const std::string datos = s.substr(barra + 1);
  if (letra.size() != 1) return;
  auto Texto = [&](uint64_t codigo) {
    plat::Post_Message(ventana_, Mensaje_API, codigo, 0, std::make_unique<plat::Value_Payload<std::string>>(datos));
    Responde(fd, "A|\n");
  };
  switch (letra[0]) {
    case 'D': return Texto(6);
    case 'E': return Texto(3);
    case 'H': return Texto(7);
    case 'J': return Texto(9);
    case 'L': return Texto(11);
    case 'M': return Texto(12);
    case 'N': return Texto(13);
    case 'O': return Texto(14);
    case 'P': return Texto(16);
    case 'I':
      plat::Post_Message(ventana_, Mensaje_API, 8, std::atoi(datos.c_str()));
      return Responde(fd, "A|\n");
    case 'B':  // the moving map, asked by another process
      plat::Post_Message(ventana_, Mensaje_API, 2, 0);
      return Responde(fd, "A|\n");
    case 'K': {
      const size_t coma = datos.find(',');
      if (coma != std::string::npos && datos.find(',', coma + 1) == std::string::npos) {
        const int64_t ancho = std::atoi(datos.c_str());
        const int64_t alto = std::atoi(datos.c_str() + coma + 1);
        // Height goes above the low 16 bits and width into them: "800,600" gives 600 * 65536 + 800
        // = 39322400. Without exactly one comma nothing is posted, yet "A|" is still answered.
        plat::Post_Message(ventana_, Mensaje_API, 10, alto * 65536 + ancho);
      }
      return Responde(fd, "A|\n");
    }
    case 'F': {
      const std::string numero = datos.substr(0, datos.find(','));
      std::string r;
      if (numero == "0")
        r = "hello world!";
      else if (numero == "2" || numero == "3")
        r = Consulta(datos);
      // No line feed ends this answer; the client knows it is complete when Atiende shuts the
      // connection down.
      return Responde(fd, "G|" + r);
    }
    default:
      return;  // other letters: no reply
  }
}
