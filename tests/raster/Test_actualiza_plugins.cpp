// Installing and updating a map plug-in from an HTTPS download server that
// the test runs on 127.0.0.1 (a plain http server is refused), and map downloads through a plug-in: the version rules,
// the library replaced in the program folder and loaded again, the faults
// (no entry in the archive, no server set) that leave no half-written
// library, and freeing a plug-in only once no call into it runs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Config_gps.h"
#include "Servidor_http.h"
#include "Servidor_https.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNombre = "VetraPlugIn_Descarga.so";

// Serves fixed bodies by path over HTTPS; its self-signed certificate is
// accepted through [Internet] Accept_Invalid_Certificates.
class Servidor_PlugIns : public test::Servidor_HTTPS {
 public:
  Servidor_PlugIns(const std::string& dir, const std::map<std::string, std::string>& cuerpos)
      : test::Servidor_HTTPS(dir) {
    for (const auto& [ruta, cuerpo] : cuerpos) Sirve(ruta, cuerpo);
    config->Graba_Valor("Internet", "Accept_Invalid_Certificates", "1");
  }
};
#define SIN_HTTPS_SALTA(s) \
  if (!(s).Available()) GTEST_SKIP() << "python3 or openssl missing"

class ActualizaPlugIns : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior_config = config;
    cfg = std::make_unique<TConfig>(dir.File("gps.ini").c_str());
    config = cfg.get();
    fs::create_directory(dir.File("tmp"));
    fs::create_directory(dir.File("programa"));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    anterior_programa = plat::Program_Folder();
    plat::Set_Program_Folder(dir.File("programa"));
    programa = dir.File("programa");
  }
  void TearDown() override {
    lista.reset();
    Gestor_Temporales.Borra_Todos();
    plat::Set_Program_Folder(anterior_programa);
    config = anterior_config;
  }
  // The plug-in of that private version installed and loaded.
  void Instala(const char* origen) {
    // A new file, as an installation makes (a library is never rewritten in place).
    fs::remove(programa + "/" + kNombre);
    fs::copy_file(origen, programa + "/" + kNombre);
    DString error;
    ASSERT_GE(lista->Carga_PlugIn((programa + "/" + kNombre).c_str(), error), 0) << error.Texto();
  }
  // An archive holding the file under the member name.
  std::string Archivo(const char* miembro, const char* fuente) {
    const std::string zip = dir.File("servido.zip");
    fs::remove(zip);
    EXPECT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), miembro, fuente));
    return test::Read_File(zip);
  }
  std::map<std::string, std::string> Sirve(const std::string& cuerpo) {
    return {{std::string("/download/plugins/") + kNombre + ".zip", cuerpo}};
  }

  test::Temp_Dir dir;
  std::string programa, anterior_programa;
  std::unique_ptr<TConfig> cfg;
  TConfig* anterior_config = nullptr;
  std::unique_ptr<TListaMapasPlugIn> lista = std::make_unique<TListaMapasPlugIn>();
};

// A loaded plug-in of private version 7 against a required 5: without the
// exact flag true without a download; with it refused, naming both versions.
TEST_F(ActualizaPlugIns, LoadedVersionRules) {
  Instala(TEST_PLUGIN_DESCARGA_7);
  Servidor_PlugIns s(dir.File("https"), Sirve(Archivo(kNombre, TEST_PLUGIN_DESCARGA_5)));
  SIN_HTTPS_SALTA(s);
  config->Download_Server.Set_Valor(s.Base().c_str());
  DString error;
  EXPECT_TRUE(lista->Actualiza_PlugIn(kNombre, 5, nullptr, error, false)) << error.Texto();
  EXPECT_FALSE(lista->Actualiza_PlugIn(kNombre, 5, nullptr, error, true));
  EXPECT_STREQ(error.Texto(), "VersionPriv local != mdb.version  ( 7!=5 )");
  EXPECT_EQ(s.Peticiones(), 0);
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 7);
}

// A plug-in that is not loaded is always downloaded: the library lands in
// the program folder, loads, and neither the archive nor a partial file stays.
TEST_F(ActualizaPlugIns, MissingPlugInIsInstalled) {
  Servidor_PlugIns s(dir.File("https"), Sirve(Archivo(kNombre, TEST_PLUGIN_DESCARGA_5)));
  SIN_HTTPS_SALTA(s);
  config->Download_Server.Set_Valor((s.Base() + "/").c_str());
  DString error;
  ASSERT_TRUE(lista->Actualiza_PlugIn(kNombre, 9, nullptr, error, false)) << error.Texto();
  EXPECT_EQ(s.Peticiones(), 1);
  EXPECT_EQ(s.Ultima_Ruta(), std::string("/download/plugins/") + kNombre + ".zip");
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 5);
  EXPECT_EQ(test::Read_File(programa + "/" + kNombre), test::Read_File(TEST_PLUGIN_DESCARGA_5));
  EXPECT_FALSE(fs::exists(programa + "/" + kNombre + ".part"));
  EXPECT_TRUE(fs::is_empty(dir.File("tmp")) || !fs::exists(dir.File("tmp") + "/" + kNombre + ".zip"));
}

// An older loaded plug-in is freed and replaced by the downloaded one; with
// the exact flag the fresh copy's version must be the required one.
TEST_F(ActualizaPlugIns, OlderPlugInIsReplacedAndReloaded) {
  Instala(TEST_PLUGIN_DESCARGA_7);
  Servidor_PlugIns s(dir.File("https"), Sirve(Archivo(kNombre, TEST_PLUGIN_DESCARGA_5)));
  SIN_HTTPS_SALTA(s);
  config->Download_Server.Set_Valor(s.Base().c_str());
  DString error;
  ASSERT_TRUE(lista->Actualiza_PlugIn(kNombre, 8, nullptr, error, false)) << error.Texto();
  EXPECT_EQ(lista->Num_PlugIns(), 1);
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 5);
  // Exact and equal: fetched again and checked against the required one.
  ASSERT_TRUE(lista->Actualiza_PlugIn(kNombre, 5, nullptr, error, true)) << error.Texto();
  EXPECT_EQ(s.Peticiones(), 2);
  EXPECT_EQ(lista->Num_PlugIns(), 1);
  ASSERT_TRUE(lista->Libera_PlugIn(kNombre));
  EXPECT_FALSE(lista->Libera_PlugIn(kNombre));
  Instala(TEST_PLUGIN_DESCARGA_7);
  EXPECT_FALSE(lista->Actualiza_PlugIn(kNombre, 7, nullptr, error, true));
  EXPECT_STREQ(error.Texto(), "VersionPriv web != mdb.version");
}

// An archive without the plug-in's entry: "Error unziping plugin file", the
// old plug-in stays unloaded, its file is untouched and nothing partial is
// left; the archive stays in the temporary folder. No server set: a clear
// text before anything is freed, and nothing is asked.
TEST_F(ActualizaPlugIns, FaultsLeaveNoHalfLibrary) {
  Instala(TEST_PLUGIN_DESCARGA_7);
  DString error;
  EXPECT_FALSE(lista->Actualiza_PlugIn(kNombre, 9, nullptr, error, false));
  EXPECT_NE(std::string(error.Texto()).find("Download_Server"), std::string::npos) << error.Texto();
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 7);
  config->Download_Server.Set_Valor("http://example.com");
  EXPECT_FALSE(lista->Actualiza_PlugIn(kNombre, 9, nullptr, error, false));
  EXPECT_STREQ(error.Texto(), "Plug-ins are downloaded only over a secure connection");
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 7);
  {
    // Plain http, even from this machine: nothing asked, nothing loaded.
    test::Servidor_HTTP claro(Sirve(Archivo(kNombre, TEST_PLUGIN_DESCARGA_5)));
    config->Download_Server.Set_Valor(claro.Base().c_str());
    EXPECT_FALSE(lista->Asegura_PlugIn(kNombre, 9, nullptr, error, false));
    EXPECT_STREQ(error.Texto(), "Plug-ins are downloaded only over a secure connection");
    EXPECT_EQ(claro.Peticiones(), 0);
    EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), 7);
  }

  Servidor_PlugIns s(dir.File("https"), Sirve(Archivo("otro.so", TEST_PLUGIN_DESCARGA_5)));
  SIN_HTTPS_SALTA(s);
  config->Download_Server.Set_Valor(s.Base().c_str());
  EXPECT_FALSE(lista->Actualiza_PlugIn(kNombre, 9, nullptr, error, false));
  EXPECT_STREQ(error.Texto(), "Error unziping plugin file");
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), -1);
  EXPECT_EQ(test::Read_File(programa + "/" + kNombre), test::Read_File(TEST_PLUGIN_DESCARGA_7));
  EXPECT_FALSE(fs::exists(programa + "/" + kNombre + ".part"));
  EXPECT_TRUE(fs::exists(std::string(TGestorArchivosTemporales::Directorio_Temporal().Texto()) + "/" + kNombre + ".zip"));
  // A name that is a path is refused outright.
  EXPECT_FALSE(lista->Actualiza_PlugIn("../VetraPlugIn_X.so", 1, nullptr, error, false));
  EXPECT_EQ(s.Peticiones(), 1);
}

// A monitor that holds the plug-in's progress call until released.
class Monitor_Retenido : public TMonitorProc {
 public:
  void Refresca() override {
    std::unique_lock<std::mutex> l(m);
    dentro = true;
    cv.notify_all();
    cv.wait(l, [this] { return suelto; });
  }
  std::mutex m;
  std::condition_variable cv;
  bool dentro = false, suelto = false;
};

// A map download hands the counter at offset 60 and the folder, and gives
// back the plug-in's texts; freeing the plug-in waits for a running download.
TEST_F(ActualizaPlugIns, MapDownloadThroughThePlugIn) {
  Instala(TEST_PLUGIN_DESCARGA_7);
  config->Num_Map_Download.Set_Valor(3);
  char registro[128] = {};
  DString resultado, error, segundo;
  ASSERT_TRUE(lista->Descarga_Mapa(kNombre, "valle", registro, dir.Path().c_str(), resultado, nullptr, error, segundo))
      << error.Texto();
  EXPECT_EQ(std::string(resultado.Texto()), dir.File("valle.map"));
  EXPECT_STREQ(segundo.Texto(), "counter 3 version 7");
  int32_t contador = 0;
  std::memcpy(&contador, registro + 60, 4);
  EXPECT_EQ(contador, 3);
  EXPECT_FALSE(lista->Descarga_Mapa(kNombre, "falla", registro, dir.Path().c_str(), resultado, nullptr, error, segundo));
  EXPECT_STREQ(error.Texto(), "map not in the catalogue");
  EXPECT_FALSE(lista->Descarga_Mapa("VetraPlugIn_Nada.so", "valle", registro, "", resultado, nullptr, error, segundo));
  EXPECT_STREQ(error.Texto(), "There is No plugIn for this...");
  DString e;
  ASSERT_GE(lista->Carga_PlugIn((std::string(TEST_PLUGINS_DIR) + "/VetraPlugIn_Puntos.so").c_str(), e), 0) << e.Texto();
  EXPECT_FALSE(lista->Descarga_Mapa("vetraplugin_puntos.so", "valle", registro, "", resultado, nullptr, error, segundo));
  EXPECT_STREQ(error.Texto(), "This plugIn does not have a download function");

  Monitor_Retenido monitor;
  auto descarga = std::async(std::launch::async, [&] {
    DString r, er, s2;
    return lista->Descarga_Mapa(kNombre, "otro", registro, dir.Path().c_str(), r, &monitor, er, s2);
  });
  {
    std::unique_lock<std::mutex> l(monitor.m);
    monitor.cv.wait(l, [&] { return monitor.dentro; });
  }
  auto libera = std::async(std::launch::async, [&] { return lista->Libera_PlugIn(kNombre); });
  EXPECT_EQ(libera.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  {
    std::lock_guard<std::mutex> l(monitor.m);
    monitor.suelto = true;
  }
  monitor.cv.notify_all();
  EXPECT_TRUE(descarga.get());
  EXPECT_TRUE(libera.get());
  EXPECT_EQ(lista->Version_Privada_PlugIn(kNombre), -1);
}

}  // namespace
