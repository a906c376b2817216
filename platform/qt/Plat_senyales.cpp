/*
 * Turns SIGTERM and SIGINT into a callback on the Qt event loop by way of a pipe. The signal
 * handler writes the signal number as one byte, and a socket notifier later reads it and calls
 * `fin`. Bytes written before the notifier exists stay in the pipe until it reads them.
 */
#include "Plat_senyales.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

int g_pipe[2] = {-1, -1};

extern "C" void On_Signal(int signal) {
  // Only async-signal-safe calls here.
  const unsigned char n = static_cast<unsigned char>(signal);
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  [[maybe_unused]] ssize_t r = ::write(g_pipe[1], &n, 1);
  errno = saved;
}

}  // namespace

void Catch_Termination_Signals() {
  if (g_pipe[0] >= 0) return;
  // Non-blocking at both ends: a full pipe cannot stall the signal handler, and the reading loop
  // ends once the pipe is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = On_Signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

void Install_Termination_Handler(std::function<void(int)> fin) {
  static bool instalado = false;
  if (instalado) return;
  Catch_Termination_Signals();
  if (g_pipe[0] < 0) return;
  instalado = true;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fin = std::move(fin)] {
    unsigned char n = 0;
    int ultima = 0;
    while (::read(g_pipe[0], &n, 1) == 1) ultima = n;
    // Signals that piled up give one call with the last number: SIGINT then SIGTERM calls
    // fin(SIGTERM) once.
    if (ultima && fin) fin(ultima);
  });
}

const char* Signal_Name(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
  }
}

}  // namespace plat
