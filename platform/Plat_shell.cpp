/*
 * Opens a path through the installed handler or, when there is none, through xdg-open in a
 * detached process. Calls copy the handler under the mutex and run it after the lock is released,
 * so a handler may itself install another or open a further path without a deadlock.
 */
#include "Plat_shell.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

extern char** environ;

namespace plat {

namespace {

std::mutex mutex_shell;
Shell_Open_Handler manejador_shell;

// xdg-open started by a short-lived child, so that it is not our child to reap.
bool Abre_Con_Xdg(const std::string& path) {
  const pid_t hijo = ::fork();
  if (hijo < 0) return false;
  if (hijo == 0) {
    ::setsid();
    const int nulo = ::open("/dev/null", O_RDWR);
    if (nulo >= 0) {
      ::dup2(nulo, 0);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
    }
    pid_t nieto;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
    // Exit code 0 says only that xdg-open could be started; whether it then opened the path is not
    // reported.
    const int r = ::posix_spawnp(&nieto, "xdg-open", nullptr, nullptr, argv, environ);
    ::_exit(r == 0 ? 0 : 1);
  }
  int estado = 0;
  while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

}  // namespace

Shell_Open_Handler Set_Shell_Open_Handler(Shell_Open_Handler h) {
  std::lock_guard<std::mutex> l(mutex_shell);
  std::swap(h, manejador_shell);
  return h;
}

bool Shell_Open(const std::string& path) {
  Shell_Open_Handler h;
  {
    std::lock_guard<std::mutex> l(mutex_shell);
    h = manejador_shell;
  }
  return h ? h(path) : Abre_Con_Xdg(path);
}

}  // namespace plat
