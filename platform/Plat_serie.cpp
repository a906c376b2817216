/*
 * Drives a serial line through termios and a local mailbox through Unix datagram sockets. Each
 * object owns one descriptor, -1 when closed, and opening it again first closes the old one. The
 * reading and writing methods try the descriptor first and poll only when nothing can move,
 * against one deadline fixed at the start of the call on a monotonic clock. Errors are errno
 * values, given as the result or through the error argument.
 */
#include "Plat_serie.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "Plat_folders.h"

namespace plat {

int64_t Reloj_Ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// B0 marks a rate outside the table; Pon_Baudios turns it into EINVAL, since setting B0 on a tty
// would hang up the line.
speed_t Velocidad(int baudios) {
  switch (baudios) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    default: return B0;
  }
}

// Milliseconds left to a deadline, never negative.
int Resto(int64_t limite) {
  const int64_t r = limite - Reloj_Ms();
  return r > 0 ? int(r) : 0;
}

}  // namespace

// ---------------------------------------------------------------- serial line

int TLineaSerie::Abre(const char* ruta) {
  Cierra();
  const int fd = ::open(ruta, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // Windows opens a port for one owner; TIOCEXCL does not stop root.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return e;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    return ENOTTY;
  }
  // Set before the calls below, which work on fd_; Cierra undoes it if the setup fails.
  fd_ = fd;
  if (const int e = Pon_Baudios(9600)) {
    Cierra();
    return e;
  }
  // Linux raises DTR and RTS when a tty is opened, so both are lowered to start from a known
  // state.
  Pon_DTR(false);
  Pon_RTS(false);
  return 0;
}

void TLineaSerie::Cierra() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

// Besides the rate, this sets raw mode with 8 data bits, no parity, one stop bit and no flow
// control, so other settings of those do not survive a change of speed.
int TLineaSerie::Pon_Baudios(int baudios) {
  if (fd_ < 0) return EBADF;
  const speed_t v = Velocidad(baudios);
  if (v == B0) return EINVAL;
  termios t {};
  if (::tcgetattr(fd_, &t) != 0) return errno;
  // A tty left cooked turns CR into LF, holds bytes until a line end and
  // echoes them back to the device.
  ::cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With MIN 1 an empty queue reads as EAGAIN (the port is non-blocking), so a
  // read of 0 bytes can only mean that the other end is gone.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, v);
  ::cfsetospeed(&t, v);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return errno;
  return 0;
}

// Reads until n bytes, the byte fin (negative for none), the deadline or an error. Returns the
// count, 0 when time runs out with nothing read, or -1 when an error comes first. Data after fin
// is kept: if one read brings OK, CR and AB with fin as CR, all 5 bytes are returned.
int TLineaSerie::Lee(char* buf, int n, int timeout_ms, int fin, int& error) {
  error = 0;
  if (fd_ < 0) {
    error = EBADF;
    return -1;
  }
  const int64_t limite = Reloj_Ms() + (timeout_ms > 0 ? timeout_ms : 0);
  int recibidos = 0;
  while (recibidos < n) {
    const ssize_t r = ::read(fd_, buf + recibidos, size_t(n - recibidos));
    if (r > 0) {
      const bool hay_fin = fin >= 0 && std::memchr(buf + recibidos, fin, size_t(r)) != nullptr;
      recibidos += int(r);
      if (hay_fin) break;
      continue;
    }
    if (r == 0) {  // end of file: the other end is gone
      error = EIO;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      break;
    }
    const int espera = Resto(limite);
    // The deadline is checked only when the queue is empty, so a timeout of 0 still collects what
    // has already arrived.
    if (espera == 0) break;
    pollfd p {fd_, POLLIN, 0};
    const int k = ::poll(&p, 1, espera);
    if (k < 0 && errno != EINTR) {
      error = errno;
      break;
    }
    // POLLHUP with data still in: the read drains it first and then fails.
    if (k > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
      error = (p.revents & POLLNVAL) ? EBADF : EIO;
      break;
    }
  }
  if (error && recibidos == 0) return -1;
  // Bytes already read win over the error; if it lasts, the next call reports it.
  if (recibidos > 0) error = 0;
  return recibidos;
}

// Unlike Lee, this can return a partial count together with an error: if 60 of 100 bytes are
// accepted before the deadline, the result is 60 and error is ETIMEDOUT.
int TLineaSerie::Escribe(const char* buf, int n, int plazo_ms, int& error) {
  error = 0;
  if (fd_ < 0) {
    error = EBADF;
    return 0;
  }
  const int64_t limite = Reloj_Ms() + plazo_ms;
  int escritos = 0;
  while (escritos < n) {
    const ssize_t w = ::write(fd_, buf + escritos, size_t(n - escritos));
    if (w > 0) {
      escritos += int(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      break;
    }
    const int espera = Resto(limite);
    if (espera == 0) {
      error = ETIMEDOUT;
      break;
    }
    pollfd p {fd_, POLLOUT, 0};
    const int k = ::poll(&p, 1, espera);
    if (k > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT)) {
      error = EIO;
      break;
    }
  }
  return escritos;
}

// Discards data rather than waiting for it: salida drops bytes written but not yet sent, entrada
// those received but not yet read.
int TLineaSerie::Vacia(bool salida, bool entrada) {
  if (fd_ < 0) return EBADF;
  if (!salida && !entrada) return 0;
  const int que = salida && entrada ? TCIOFLUSH : salida ? TCOFLUSH : TCIFLUSH;
  return ::tcflush(fd_, que) == 0 ? 0 : errno;
}

void TLineaSerie::Pon_DTR(bool alta) {
  int bits = TIOCM_DTR;
  if (fd_ >= 0) ::ioctl(fd_, alta ? TIOCMBIS : TIOCMBIC, &bits);
}

void TLineaSerie::Pon_RTS(bool alta) {
  int bits = TIOCM_RTS;
  if (fd_ >= 0) ::ioctl(fd_, alta ? TIOCMBIS : TIOCMBIC, &bits);
}

// The break lasts until a call with false.
void TLineaSerie::Pon_Break(bool activo) {
  if (fd_ >= 0) ::ioctl(fd_, activo ? TIOCSBRK : TIOCCBRK);
}

// ---------------------------------------------------------------- mailbox

namespace {

bool Direccion(const std::string& ruta, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // The path needs room for its closing zero: sun_path has 108 bytes on Linux, so 107 characters
  // fit and 108 are refused.
  if (ruta.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  return true;
}

}  // namespace

int TBuzonDatagramas::Crea(const char* nombre, int max_bytes) {
  Cierra();
  const std::string ruta = Runtime_Folder() + "/" + nombre;
  sockaddr_un a;
  if (!Direccion(ruta, a)) return ENAMETOOLONG;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  struct stat st {};
  if (::lstat(ruta.c_str(), &st) == 0) {
    // Only a socket whose owner no longer answers is taken over.
    if (!S_ISSOCK(st.st_mode)) {
      ::close(fd);
      return EEXIST;
    }
    const int prueba = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Connecting succeeds only if a live mailbox has the name; ECONNREFUSED means that the file
    // outlived its owner. Any other error leaves the file alone and is returned.
    const int r = prueba < 0 ? -1 : ::connect(prueba, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int e = errno;
    if (prueba >= 0) ::close(prueba);
    if (r == 0) {
      ::close(fd);
      return EADDRINUSE;
    }
    if (e != ECONNREFUSED) {
      ::close(fd);
      return e;
    }
    ::unlink(ruta.c_str());
  }
  // bind creates the file with mode 0777 less the umask, so 077 keeps other users out until chmod
  // makes it 0600. The mask belongs to the whole process and is put back at once.
  const mode_t antes = ::umask(077);
  const int b = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int e = errno;
  ::umask(antes);
  if (b != 0) {
    ::close(fd);
    return e;
  }
  ::chmod(ruta.c_str(), 0600);
  // Makes the kernel attach the sender's credentials; Recibe drops a message that comes without
  // them.
  int si = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &si, sizeof si);
  fd_ = fd;
  max_ = max_bytes;
  ruta_ = ruta;
  return 0;
}

void TBuzonDatagramas::Cierra() {
  // fd_ is set only after a successful bind, so a mailbox that failed to open never removes
  // another's file.
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(ruta_.c_str());
  fd_ = -1;
  ruta_.clear();
}

// Returns 1 with a message, 0 when time runs out, -1 on error. Messages from another user or over
// max_ bytes are dropped and the next one is tried.
int TBuzonDatagramas::Recibe(std::string& mensaje, int timeout_ms, int& error) {
  error = 0;
  if (fd_ < 0) {
    error = EBADF;
    return -1;
  }
  const int64_t limite = Reloj_Ms() + (timeout_ms > 0 ? timeout_ms : 0);
  std::vector<char> buf(size_t(max_) + 1);
  for (;;) {
    iovec io {buf.data(), buf.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr m {};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    // MSG_TRUNC makes r the real length of the datagram: with max_ 400, one of 500 bytes gives r =
    // 500 although only 401 are stored, and is dropped.
    const ssize_t r = ::recvmsg(fd_, &m, MSG_DONTWAIT | MSG_TRUNC);
    if (r >= 0) {
      bool propio = false;
      for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
          ucred cr;
          std::memcpy(&cr, CMSG_DATA(c), sizeof cr);
          propio = cr.uid == ::getuid();
        }
      // A mailslot refuses a message longer than its maximum.
      if (propio && r <= max_ && !(m.msg_flags & MSG_TRUNC)) {
        mensaje.assign(buf.data(), size_t(r));
        return 1;
      }
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      return -1;
    }
    const int espera = Resto(limite);
    if (espera == 0) return 0;
    pollfd p {fd_, POLLIN, 0};
    ::poll(&p, 1, espera);
  }
}

// Sends one datagram, whole or not at all, and returns 0 or the errno, such as ENOENT when no
// mailbox has that name.
int TBuzonDatagramas::Envia(const char* nombre, const char* datos, int n) {
  sockaddr_un a;
  if (!Direccion(Runtime_Folder() + "/" + nombre, a)) return ENAMETOOLONG;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const ssize_t r = ::sendto(fd, datos, size_t(n), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int e = r < 0 ? errno : 0;
  ::close(fd);
  return e;
}

}  // namespace plat
