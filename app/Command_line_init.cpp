/*
 * Makes a list of absolute paths from the command line and offers it to a copy already listening
 * on the port interface's socket. The list comes first, then a probe connection, and only then the
 * request, so a start without files never opens a socket.
 */
#include "Command_line_init.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "Senderix_port.h"
#include "Thread_senderix_api.h"

bool Es_Interruptor(const char* argumento) {
  if (!argumento || argumento[0] != '/') return false;
  std::error_code e;
  if (std::filesystem::exists(argumento, e)) return false;
  const std::string_view resto(argumento + 1);
  // In "/a:b/c" the ':' comes before the second '/', so the argument counts as a switch.
  const size_t barra = resto.find('/');
  return barra == std::string_view::npos || resto.find(':') < barra;
}

std::string Lista_Ficheros_Instancia(int argc, const char* const* argv, const std::string& carpeta) {
  std::string lista;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || !*argv[i] || Es_Interruptor(argv[i])) continue;
    std::filesystem::path p(argv[i]);
    if (p.is_relative() && !carpeta.empty()) p = std::filesystem::path(carpeta) / p;
    // Normalising works on the text alone: "../a.gpx" against "/home/ana" gives "/home/a.gpx".
    lista += p.lexically_normal().string();
    lista += ';';
  }
  return lista;
}

bool Hay_Instancia_En_Marcha() {
  const std::string ruta = Ruta_Socket_API();
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The path must leave one byte for its closing null, which the copy below includes.
  if (ruta.empty() || ruta.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, ruta.c_str(), ruta.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The server takes an empty connection as nothing: it reads no request.
  const bool hay = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return hay;
}

bool Envia_Ficheros_Instancia(int argc, const char* const* argv) {
  std::error_code e;
  const std::filesystem::path actual = std::filesystem::current_path(e);
  const std::string lista = Lista_Ficheros_Instancia(argc, argv, e ? std::string() : actual.string());
  if (lista.empty()) return false;
  if (!Hay_Instancia_En_Marcha()) return false;
  return SenderixPort_OpenFile(lista.c_str()) == 0;
}
