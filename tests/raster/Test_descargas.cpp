// Images named by "http://" addresses: downloaded from a server on
// 127.0.0.1 that the test runs, into a temporary file or, when so set, once
// into the downloads folder; names that would leave the folder are refused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Config_gps.h"
#include "Config_var.h"
#include "Dib_formato.h"
#include "Internet_qor.h"
#include "Temporales.h"
#include "Test_util.h"

namespace {

// Serves fixed bodies by path, one request per connection.
class Servidor_HTTP {
 public:
  explicit Servidor_HTTP(std::map<std::string, std::string> cuerpos) : cuerpos_(std::move(cuerpos)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { Sirve(); });
  }
  ~Servidor_HTTP() {
    parar_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    hilo_.join();
  }
  std::string Url(const std::string& ruta) const { return "http://127.0.0.1:" + std::to_string(puerto_) + ruta; }
  int Peticiones() const { return peticiones_; }

 private:
  void Sirve() {
    while (!parar_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string req;
      char b[1024];
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        req.append(b, size_t(n));
      }
      ++peticiones_;
      std::string ruta = req.substr(4, req.find(' ', 4) - 4);
      auto it = cuerpos_.find(ruta);
      std::string r = it == cuerpos_.end()
                          ? std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                          : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                                "\r\nConnection: close\r\n\r\n" + it->second;
      ::send(c, r.data(), r.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }

  std::map<std::string, std::string> cuerpos_;
  int fd_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::atomic<int> peticiones_{0};
  std::thread hilo_;
};

class Descargas : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior = config;
    cfg = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg.get();
    std::filesystem::create_directory(dir.File("tmp"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
  }
  void TearDown() override {
    Gestor_Temporales.Borra_Todos();
    config = anterior;
  }
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg;
  TConfig* anterior = nullptr;
};

}  // namespace

TEST(NombreLocalURL, SoloLaUltimaParteDentroDeLaCarpeta) {
  struct Caso {
    const char* url;
    const char* nombre;
  };
  const Caso casos[] = {
      {"http://h/a/b/mapa.gif", "mapa.gif"}, {"http://h/a/..\\..\\x.gif", "x.gif"},
      {"http://h/x.png?v=1&z=/b", "x.png"},  {"http://h/a/", ""},
      {"http://h/a/..", ""},                 {"http://h/a\\.", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.url);
    EXPECT_STREQ(Nombre_Local_URL(c.url).Texto(), c.nombre);
  }
}

TEST_F(Descargas, SeDescarganYSeLeen) {
  const std::string gif = test::Read_File(test::Fixture("imagenes/gif_16_colores.gif"));
  Servidor_HTTP s({{"/m/a.gif", gif}, {"/m/..%5C..%5Cfuera.gif", gif}});
  TDibIGformat d;
  DString error;
  ASSERT_TRUE(d.Lee(s.Url("/m/a.gif").c_str(), error)) << error.Texto();
  EXPECT_EQ(d.Bits_Por_Pixel(), 4);
  EXPECT_EQ(test::Read_File(dir.File("tmp/a.gif")), gif);
  ASSERT_TRUE(d.Lee(s.Url("/m/a.gif").c_str(), error));
  EXPECT_EQ(s.Peticiones(), 2);  // temporary downloads are fetched every time

  // Not found: an error, and no file.
  EXPECT_FALSE(d.Lee(s.Url("/m/no.gif").c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("Error downloading"), std::string::npos) << error.Texto();
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmp/no.gif")));
  // An address whose last part is ".." names no file.
  EXPECT_FALSE(d.Lee(s.Url("/m/..").c_str(), error));
  EXPECT_EQ(std::string(error.Texto()), "Error downloading: the address names no file: " + s.Url("/m/.."));

  // Kept downloads go once into the downloads folder.
  TboolConfig(true, "Internet", "Save_Downloads_Permanent", config, false).Set_Valor(true);
  TstringConfig(true, "Directorios", "dir_downloads", config, "").Set_Valor(dir.File("dl").c_str());
  std::filesystem::create_directory(dir.File("dl"));
  const int antes = s.Peticiones();
  ASSERT_TRUE(d.Lee(s.Url("/m/a.gif").c_str(), error)) << error.Texto();
  ASSERT_TRUE(d.Lee(s.Url("/m/a.gif").c_str(), error));
  EXPECT_EQ(s.Peticiones(), antes + 1);
  EXPECT_EQ(test::Read_File(dir.File("dl/a.gif")), gif);
  // A name part with backslashes stays inside the folder.
  TStringNomFitx local;
  ASSERT_TRUE(TDibIGformat::Descarga("http://127.0.0.1:1/x/..\\..\\fuera.gif", local, error, nullptr) ||
              !error.Es_Vacia());
  EXPECT_EQ(std::string(local.Texto()), dir.File("dl") + "/fuera.gif");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/../fuera.gif"));
}
