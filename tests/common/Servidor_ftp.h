#pragma once
// pyftpdlib on 127.0.0.1 for the tests of FTP uploads: one user with a root
// folder, optionally throttled to 8 KB/s so that an upload lasts; the server
// runs in its own process until the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Test_util.h"

namespace test {

class Servidor_FTP {
 public:
  // The system's python3 first: another one on the path may lack pyftpdlib.
  static std::string Python() {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
      const std::string orden = std::string(p) + " -c 'import pyftpdlib' >/dev/null 2>&1";
      if (std::system(orden.c_str()) == 0) return p;
    }
    return "";
  }

  // False when pyftpdlib is missing or the server did not come up.
  bool Arranca(const std::string& carpeta, const char* usuario, const char* password, bool lento) {
    const std::string python = Python();
    if (python.empty()) return false;
    raiz_ = carpeta + "/ftp";
    std::filesystem::create_directories(raiz_);
    const std::string guion = carpeta + "/ftp.py";
    Write_File(guion, std::string(R"(import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_user(sys.argv[4], sys.argv[5], sys.argv[1], perm='elradfmwMT')
h = FTPHandler
h.authorizer = a
if sys.argv[3] == 'slow':
    d = ThrottledDTPHandler
    d.read_limit = 8192
    h.dtp_handler = d
s = FTPServer(('127.0.0.1', 0), h)
with open(sys.argv[2] + '.tmp', 'w') as f:
    f.write(str(s.address[1]))
os.rename(sys.argv[2] + '.tmp', sys.argv[2])
s.serve_forever()
)"));
    const std::string puerto = carpeta + "/ftp.port";
    const std::string log = carpeta + "/ftp.log";
    pid_ = fork();
    if (pid_ == 0) {
      // Ends with the test, also when it crashes before its destructor runs.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      execlp(python.c_str(), python.c_str(), guion.c_str(), raiz_.c_str(), puerto.c_str(), lento ? "slow" : "fast",
             usuario, password, static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(puerto); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!std::filesystem::exists(puerto)) return false;
    direccion_ = "127.0.0.1:" + Read_File(puerto);
    return true;
  }
  ~Servidor_FTP() { Para(); }
  void Para() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // "127.0.0.1:port".
  const std::string& Direccion() const { return direccion_; }
  const std::string& Raiz() const { return raiz_; }
  // The names of the files that arrived.
  std::vector<std::string> Ficheros() const {
    std::vector<std::string> r;
    if (raiz_.empty()) return r;
    for (const auto& e : std::filesystem::directory_iterator(raiz_)) r.push_back(e.path().filename().string());
    return r;
  }

 private:
  std::string raiz_, direccion_;
  pid_t pid_ = -1;
};

}  // namespace test
