#pragma once
// A loopback HTTPS server for the tests: python3 serving a folder with a
// certificate made by openssl for 127.0.0.1 (tools/smoke/servidor_https.py),
// the paths it was asked in order. Available() is false when python3 or
// openssl is missing (the test skips).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test {

class Servidor_HTTPS {
 public:
  // dir: a fresh folder of the test's own; files go into dir/raiz.
  explicit Servidor_HTTPS(const std::string& dir) : dir_(dir), raiz_(dir + "/raiz") {
    namespace fs = std::filesystem;
    fs::create_directories(raiz_);
    if (std::system("command -v python3 >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1") != 0) return;
    cert_ = dir_ + "/cert.pem";
    const std::string clave = dir_ + "/clave.pem";
    const std::string orden = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                              "subjectAltName=IP:127.0.0.1,DNS:localhost -days 2 -keyout " +
                              clave + " -out " + cert_ + " >/dev/null 2>&1";
    if (std::system(orden.c_str()) != 0) return;
    const std::string puerto = dir_ + "/puerto", registro = dir_ + "/registro";
    std::ofstream(registro).close();
    pid_ = fork();
    if (pid_ == 0) {
      // Ends with the test, also when it crashes before its destructor runs.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      execlp("python3", "python3", SENDERIX_SERVIDOR_HTTPS, raiz_.c_str(), cert_.c_str(), clave.c_str(),
             puerto.c_str(), registro.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 300 && puerto_ == 0; ++i) {
      std::ifstream f(puerto);
      if (!(f >> puerto_)) {
        puerto_ = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  ~Servidor_HTTPS() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Servidor_HTTPS(const Servidor_HTTPS&) = delete;
  Servidor_HTTPS& operator=(const Servidor_HTTPS&) = delete;

  bool Available() const { return puerto_ > 0; }
  std::string Base() const { return "https://127.0.0.1:" + std::to_string(puerto_); }
  std::string Url(const std::string& ruta) const { return Base() + ruta; }
  // The authority the certificate verifies against.
  const std::string& Certificado() const { return cert_; }

  // Serves the bytes at the path (folders made as needed).
  void Sirve(const std::string& ruta, const std::string& cuerpo) const {
    const std::filesystem::path p = std::filesystem::path(raiz_) / ruta.substr(ruta[0] == '/' ? 1 : 0);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << cuerpo;
  }
  // The request paths so far, in order.
  std::vector<std::string> Rutas() const {
    std::ifstream f(dir_ + "/registro");
    std::vector<std::string> r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
  }
  int Peticiones() const { return int(Rutas().size()); }
  std::string Ultima_Ruta() const {
    const auto r = Rutas();
    return r.empty() ? std::string() : r.back();
  }

 private:
  std::string dir_, raiz_, cert_;
  pid_t pid_ = -1;
  int puerto_ = 0;
};

}  // namespace test
