/*
 * Turns the event stream of a Linux joystick descriptor into current axis values and a button bit
 * mask. Abre or Adopta installs the descriptor and resets the state, then each Actualiza drains
 * the waiting bytes and passes whole records to Aplica. A read error or end of file closes the
 * descriptor, and Actualiza returns false until another is installed.
 */
#include "Plat_joystick.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

static_assert(sizeof(js_event) == 8, "the joystick event record is 8 bytes");

int TDispositivoJoystick::Abre(const std::string& ruta) {
  Cierra();
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  fd_ = fd;
  Lee_Capacidades();
  return 0;
}

// Takes ownership of fd: Cierra closes it later. Non-blocking mode is needed because Actualiza
// reads until EAGAIN.
void TDispositivoJoystick::Adopta(int fd) {
  Cierra();
  if (fd < 0) return;
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  fd_ = fd;
  Lee_Capacidades();
}

void TDispositivoJoystick::Cierra() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  n_parcial_ = 0;
}

void TDispositivoJoystick::Lee_Capacidades() {
  ejes_ = botones_ = 0;
  valores_.fill(0);
  bits_ = 0;
  unsigned char n = 0;
  if (::ioctl(fd_, JSIOCGAXES, &n) == 0) ejes_ = std::min<int>(n, kMaxEjes);
  n = 0;
  if (::ioctl(fd_, JSIOCGBUTTONS, &n) == 0) botones_ = std::min<int>(n, kMaxBotones);
}

void TDispositivoJoystick::Aplica(const unsigned char* registro) {
  js_event e;
  // Copied because the byte buffer need not be aligned for js_event.
  std::memcpy(&e, registro, sizeof e);
  // The initial-state flag only says the event describes the state at open.
  const int tipo = e.type & ~JS_EVENT_INIT;
  if (tipo == JS_EVENT_AXIS && e.number < kMaxEjes) {
    // Clamping -32768 to -32767 keeps the range symmetric about zero.
    valores_[e.number] = std::clamp<int>(e.value, -32767, 32767);
    // Where the ioctl fails, as on a pipe, the count starts at 0 and grows with events: axis 2
    // makes it 3.
    ejes_ = std::max<int>(ejes_, e.number + 1);
  } else if (tipo == JS_EVENT_BUTTON && e.number < kMaxBotones) {
    if (e.value)
      bits_ |= 1u << e.number;
    else
      bits_ &= ~(1u << e.number);
    botones_ = std::max<int>(botones_, e.number + 1);
  }
}

bool TDispositivoJoystick::Actualiza() {
  if (fd_ < 0) return false;
  unsigned char buf[64 * sizeof(js_event)];
  for (;;) {
    std::memcpy(buf, parcial_, n_parcial_);
    const ssize_t n = ::read(fd_, buf + n_parcial_, sizeof buf - n_parcial_);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      Cierra();  // ENODEV when unplugged
      return false;
    }
    if (n == 0) {  // end of file: the writer of a pipe is gone
      Cierra();
      return false;
    }
    const int total = n_parcial_ + int(n);
    const int enteros = total / int(sizeof(js_event));
    for (int i = 0; i < enteros; ++i) Aplica(buf + i * sizeof(js_event));
    // A read may end inside a record: 20 bytes give two events, and the other 4 wait in parcial_
    // for the next read.
    n_parcial_ = total - enteros * int(sizeof(js_event));
    std::memcpy(parcial_, buf + enteros * sizeof(js_event), n_parcial_);
  }
}

}  // namespace plat
