/*
 * Hands one e-mail to the sender function installed at run time or, when none is installed, starts
 * xdg-email as a child process and waits for it to end. The installed function sits behind a
 * mutex: Envia_Email_MAPI copies it under the lock and calls the copy after letting go, so a slow
 * sender does not hold up Pon_Envia_Email.
 */
#include "Email_qor.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::mutex g_cerrojo;

TEnviaEmail& Enviador() {
  static TEnviaEmail e;
  return e;
}

bool Email_Xdg(const char* destinatario, const char* asunto, const char* texto, const char* adjunto,
               DString& error) {
  std::vector<std::string> args = {"xdg-email"};
  if (asunto && *asunto) args.insert(args.end(), {"--subject", asunto});
  if (texto && *texto) args.insert(args.end(), {"--body", texto});
  if (adjunto && *adjunto) args.insert(args.end(), {"--attach", adjunto});
  // Without a recipient the compose window asks for one.
  if (destinatario && *destinatario) args.emplace_back(destinatario);
  // argv points into the strings of args, so args must not change from here until the child has
  // been started.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0) {
    error = "Error: xdg-email not found";
    return false;
  }
  int estado = 0;
  // A signal can interrupt the wait with EINTR, which only means waiting again; other errors give
  // up.
  while (waitpid(pid, &estado, 0) < 0)
    if (errno != EINTR) {
      error = "Error sending the e-mail: xdg-email did not end";
      return false;
    }
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
    // -1 stands for a child that did not exit by itself, such as one ended by a signal.
    error.Formatea("Error sending the e-mail (xdg-email answered %d)", WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
    return false;
  }
  return true;
}

}  // namespace

void Pon_Envia_Email(TEnviaEmail envia) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Enviador() = std::move(envia);
}

bool Envia_Email_MAPI(const char* remitente, const char* destinatario, const char* asunto, const char* texto,
                      const char* adjunto, DString& error) {
  TEnviaEmail envia;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    envia = Enviador();
  }
  if (envia) return envia(remitente, destinatario, asunto, texto, adjunto, error);
  return Email_Xdg(destinatario, asunto, texto, adjunto, error);
}
