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
#include "Servidor_http.h"
#include "Config_var.h"
#include "Dib_formato.h"
#include "Internet_qor.h"
#include "Temporales.h"
#include "Test_util.h"

namespace {

// Serves fixed bodies by path.
using Servidor_HTTP = test::Servidor_HTTP;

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
