// A catalogue map obtained through its download plug-in: the import script's
// cases on Arc/Info ASCII grids (checked against GDAL), the test plug-in
// installed and updated from an HTTPS server, the counter at offset 60, an
// error page returned, the save dialog and the moves into the folder,
// including one that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Config_gps.h"
#include "Config_util.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Descarga_mapa.h"
#include "Descarga_mapa_plugin.h"
#include "Dialogos_guion.h"
#include "Mapas_dll.h"
#include "Plat_folders.h"
#include "Servidor_https.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlugIn = "VetraPlugIn_Descarga.so";

// 4 columns x 3 rows of 0.01 degrees from 2 E 41 N; one hole (-9999).
const char* kGrid =
    "ncols 4\nnrows 3\nxllcorner 2.0\nyllcorner 41.0\ncellsize 0.01\nNODATA_value -9999\n"
    "100 110 120 130\n200 -9999 220 230\n300 310 320 330\n";
const char* kScriptImporta = "IMPORTDEM=1\r\nPROYECTION=geographic\r\nDATUM=WGS 84\r\n";

std::string Ejecuta_Orden(const std::string& orden) {
  std::string r;
  FILE* p = popen(orden.c_str(), "r");
  if (!p) return r;
  char b[512];
  while (fgets(b, sizeof b, p)) r += b;
  pclose(p);
  return r;
}

class DescargaMapaPlugIn : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Entorno();
    anterior_config = config;
    cfg = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg.get();
    for (const char* d : {"tmp", "programa", "relieves", "mapas"}) fs::create_directory(dir.File(d));
    config->Temporal.Set_Valor(dir.File("tmp").c_str());
    config->Relieves.Set_Valor(dir.File("relieves").c_str());
    anterior_programa = plat::Program_Folder();
    plat::Set_Program_Folder(dir.File("programa"));
    Lista_Mapas_PlugIn().Libera_PlugIn(kPlugIn);
    Instala_Descarga_Mapa_PlugIn();
  }
  void TearDown() override {
    Lista_Mapas_PlugIn().Libera_PlugIn(kPlugIn);
    Gestor_Temporales.Borra_Todos();
    plat::Set_Program_Folder(anterior_programa);
    config = anterior_config;
  }
  // The server with the plug-in of that version and the grid with its script.
  std::unique_ptr<test::Servidor_HTTPS> Servidor(const char* plugin, const char* script = kScriptImporta) {
    auto s = std::make_unique<test::Servidor_HTTPS>(dir.File("https"));
    if (!s->Available()) return s;
    const std::string zip = dir.File("plugin.zip");
    fs::remove(zip);
    EXPECT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), kPlugIn, plugin));
    s->Sirve(std::string("/download/plugins/") + kPlugIn + ".zip", test::Read_File(zip));
    s->Sirve("/mapas/valle.asc", kGrid);
    s->Sirve("/mapas/valle.asc.script", script);
    s->Sirve("/mapas/leeme.txt", std::string(4000, 'x'));
    config->Download_Server.Set_Valor(s->Base().c_str());
    config->Graba_Valor("Internet", "Accept_Invalid_Certificates", "1");
    setenv("SENDERIX_PRUEBA_CA", s->Certificado().c_str(), 1);
    return s;
  }
  TMapaDownload Entrada(const test::Servidor_HTTPS& s, const std::string& rutas, int version = 5) {
    TMapaDownload m;
    m.IdMapa = 12;
    m.Tipo = 0;
    m.DLLDownload = kPlugIn;
    m.DLLDownloadVersion = version;
    std::string param;
    for (const std::string& r : Separa_Lista_Ficheros(rutas.c_str())) param += (param.empty() ? "" : ";") + s.Url(r);
    m.DLLDownloadParam = param.c_str();
    m.VersionVetra = 600;
    return m;
  }
  TRectCoord Zona() const {
    TRectCoord z;
    z.Asigna_Grados(2.0, 41.0, 2.04, 41.03);
    return z;
  }
  int Contador_PlugIn() const { return std::atoi(test::Read_File(dir.File("tmp/contador.txt")).c_str()); }

  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg;
  TConfig* anterior_config = nullptr;
  std::string anterior_programa;
};

#define SIN_HTTPS_SALTA(s) \
  if (!(s)->Available()) GTEST_SKIP() << "python3 or openssl missing"

// The block's layout as the plug-in reads it: 64 numeric bytes, the counter at 60.
TEST(DatosDownloadMap, TheBlockKeepsItsOffsets) {
  TDatosDownloadMap d;
  EXPECT_EQ(d.Bloque.Numeros.Tamanyo, 64);
  d.Bloque.Numeros.Contador = 7;
  d.Bloque.Numeros.Metros_Pixel = 2.5;
  int32_t contador = 0;
  double metros = 0;
  std::memcpy(&contador, reinterpret_cast<const char*>(&d.Bloque) + 60, 4);
  std::memcpy(&metros, reinterpret_cast<const char*>(&d.Bloque) + 52, 8);
  EXPECT_EQ(contador, 7);
  EXPECT_EQ(metros, 2.5);
  EXPECT_NE(d.Bloque.Ficheros, nullptr);
  EXPECT_TRUE(d.Ficheros.Es_Vacia() && d.Script.Es_Vacia() && d.Temporal.Es_Vacia());
}

// IMPORTDEM with a projection and a datum: the HDR grid first, the other
// files, then its PRJ and DEM; the source is gone, and GDAL reads the grid
// with its size and corners.
TEST_F(DescargaMapaPlugIn, ImportScriptConvertsTheFirstGrid) {
  const std::string asc = dir.File("tmp/valle.asc"), otro = dir.File("tmp/leeme.txt");
  test::Write_File(asc, kGrid);
  test::Write_File(otro, "x");
  std::vector<std::string> f{asc, otro};
  DString aviso;
  ASSERT_TRUE(Ejecuta_Script_Importacion(f, kScriptImporta, aviso));
  EXPECT_TRUE(aviso.Es_Vacia());
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], dir.File("tmp/valle.HDR"));
  EXPECT_EQ(f[1], otro);
  EXPECT_EQ(f[2], dir.File("tmp/valle.PRJ"));
  EXPECT_EQ(f[3], dir.File("tmp/valle.DEM"));
  EXPECT_FALSE(fs::exists(asc));
  for (const auto& n : f) EXPECT_TRUE(fs::exists(n)) << n;
  if (std::system("command -v gdalinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdalinfo missing";
  // The library reads an Arc/Info corner as its first cell's centre (where
  // GDAL reads the grid half a cell further north-east): the HDR grid's
  // outer corners are half a cell beyond those positions.
  const std::string info = Ejecuta_Orden("gdalinfo " + f[3] + " 2>&1");
  EXPECT_NE(info.find("Size is 4, 3"), std::string::npos) << info;
  struct Esquina {
    const char* nombre;
    double lon, lat;
  } esquinas[] = {{"Upper Left", 1.995, 41.025}, {"Lower Right", 2.035, 40.995}};
  for (const Esquina& e : esquinas) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(std::string(e.nombre) + R"(\s*\(\s*([-\d.]+),\s*([-\d.]+)\))")))
        << info;
    EXPECT_NEAR(std::stod(m[1]), e.lon, 1e-6) << e.nombre;
    EXPECT_NEAR(std::stod(m[2]), e.lat, 1e-6) << e.nombre;
  }
}

// The failures of the script: a projection name that names none fails and
// says so; a save that fails keeps the downloaded grid and says why; a datum
// that names none skips the conversion and succeeds.
TEST_F(DescargaMapaPlugIn, ImportScriptFailuresKeepTheDownload) {
  const std::string asc = dir.File("tmp/valle.asc");
  struct Caso {
    const char* script;
    bool ok;
    std::string aviso;
    bool hdr_bloqueado;
    size_t ficheros;
  } casos[] = {
      {"IMPORTDEM=1\nPROYECTION=Nowhere\nDATUM=WGS 84\n", false,
       "Error reading IMP file, projection not accepted: Nowhere", false, 1},
      {kScriptImporta, false,
       "The downloaded file valle.asc could not be imported: Error creating file " + dir.File("tmp/valle.HDR"), true,
       1},
      {"IMPORTDEM=1\nPROYECTION=geographic\nDATUM=No datum\n", true, "", false, 1},
      {"IMPORTMAP=1\n=x\nnothing\n", true, "", false, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.script);
    fs::remove_all(dir.File("tmp"));
    fs::create_directory(dir.File("tmp"));
    test::Write_File(asc, kGrid);
    // A folder where the header goes: the save fails.
    if (c.hdr_bloqueado) fs::create_directory(dir.File("tmp/valle.HDR"));
    std::vector<std::string> f{asc};
    DString aviso;
    EXPECT_EQ(Ejecuta_Script_Importacion(f, c.script, aviso), c.ok);
    EXPECT_EQ(std::string(aviso.Texto()), c.aviso);
    EXPECT_EQ(f.size(), c.ficheros);
    EXPECT_EQ(f[0], asc);
    EXPECT_EQ(test::Read_File(asc), kGrid);
  }
}

// CLEANDEMHOLES alone fills the first grid's holes in place.
TEST_F(DescargaMapaPlugIn, CleanDemHolesFillsTheFirstGridInPlace) {
  const std::string asc = dir.File("tmp/valle.asc");
  test::Write_File(asc, kGrid);
  std::vector<std::string> f{asc};
  DString aviso;
  ASSERT_TRUE(Ejecuta_Script_Importacion(f, kScriptImporta, aviso));
  ASSERT_EQ(f.size(), 3u) << aviso.Texto();
  const std::string datos_antes = test::Read_File(f[2]);
  std::vector<std::string> g{f[0]};
  ASSERT_TRUE(Ejecuta_Script_Importacion(g, "CLEANDEMHOLES=1", aviso));
  EXPECT_EQ(g.size(), 1u);
  const std::string datos = test::Read_File(f[2]);
  ASSERT_EQ(datos.size(), datos_antes.size());
  EXPECT_NE(datos, datos_antes);
  Tdem dem(nullptr, nullptr);
  DString error;
  ASSERT_TRUE(dem.Abre(f[0].c_str(), error, nullptr)) << error.Texto();
  double minimo = 1e9;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) minimo = std::min(minimo, dem.Altura_Celda(c, r, 0));
  EXPECT_GT(minimo, 99);
  const double hueco = dem.Altura_Celda(1, 1, 0);
  EXPECT_GT(hueco, 110);
  EXPECT_LT(hueco, 310);
}

// The whole road: the missing plug-in is installed from the HTTPS server,
// the counter goes up once per download (n+1, n+2 at offset 60), the grid
// is converted, the proposed name sits in the elevation folder, and the
// files move there under the chosen base name.
TEST_F(DescargaMapaPlugIn, ThePlugInRoadInstallsDownloadsConvertsAndMoves) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_5);
  SIN_HTTPS_SALTA(s);
  config->Num_Map_Download.Set_Valor(10);
  test::Guion_Instalado g;
  const std::string elegido = dir.File("relieves/pirineo.HDR");
  g.guion->Confirma(elegido, -1);
  const TMapaDownload m = Entrada(*s, "/mapas/valle.asc;;/mapas/leeme.txt");
  DString fichero;
  ASSERT_TRUE(Descarga_Entrada_Mapa(m, Zona(), 2.5, fichero)) << (g.guion->Cajas.empty() ? "" : g.guion->Cajas[0].Texto);
  EXPECT_EQ(std::string(fichero.Texto()), elegido);
  EXPECT_EQ(Lista_Mapas_PlugIn().Version_Privada_PlugIn(kPlugIn), 5);
  EXPECT_EQ(Contador_PlugIn(), 11);
  EXPECT_EQ(config->Num_Map_Download.Valor(), 11);
  ASSERT_EQ(g.guion->Peticiones.size(), 1u);
  const auto& pedida = g.guion->Peticiones[0];
  EXPECT_EQ((fs::path(pedida.folder) / pedida.file_name).string(), dir.File("relieves/valle.HDR"))
      << pedida.folder << " " << pedida.file_name;
  for (const char* n : {"pirineo.HDR", "pirineo.PRJ", "pirineo.DEM", "pirineo.txt"})
    EXPECT_TRUE(fs::exists(dir.File(std::string("relieves/") + n))) << n;
  EXPECT_FALSE(fs::exists(dir.File("tmp/valle.HDR")));
  EXPECT_TRUE(g.guion->Cajas.empty());
  // The statistics call went first, with the entry and the area.
  const auto rutas = s->Rutas();
  ASSERT_FALSE(rutas.empty());
  EXPECT_EQ(rutas[0].rfind("/download/plugins/stats.php?login=&mapa=12&rect=2.000000%2C41.000000%2C2.040000%2C41.030000"
                           "&lang=",
                           0),
            0u)
      << rutas[0];

  // A second download: the counter n+2, the plug-in already there.
  g.guion->Confirma(dir.File("relieves/otro.HDR"), -1);
  ASSERT_TRUE(Descarga_Entrada_Mapa(m, Zona(), 2.5, fichero));
  EXPECT_EQ(Contador_PlugIn(), 12);
  int descargas_plugin = 0;
  for (const auto& r : s->Rutas()) descargas_plugin += r.find(".zip") != std::string::npos;
  EXPECT_EQ(descargas_plugin, 1);
}

// An older installed plug-in is replaced by the catalogue's; an error page
// among the files stops the download with its name; a cancelled save dialog
// leaves the files in the temporary folder.
TEST_F(DescargaMapaPlugIn, UpdatesErrorPagesAndCancel) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_7);
  SIN_HTTPS_SALTA(s);
  fs::copy_file(TEST_PLUGIN_DESCARGA_5, dir.File(std::string("programa/") + kPlugIn));
  DString error;
  ASSERT_GE(Lista_Mapas_PlugIn().Carga_PlugIn(dir.File(std::string("programa/") + kPlugIn).c_str(), error), 0);
  test::Guion_Instalado g;
  DString fichero;
  EXPECT_FALSE(Descarga_Entrada_Mapa(Entrada(*s, "/mapas/valle.asc;/mapas/falta.asc", 7), Zona(), 0, fichero));
  EXPECT_EQ(Lista_Mapas_PlugIn().Version_Privada_PlugIn(kPlugIn), 7);
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_EQ(g.guion->Cajas[0].Texto, "File not found in the server: falta.asc");
  EXPECT_TRUE(g.guion->Peticiones.empty());

  g.guion->Cancela();
  EXPECT_FALSE(Descarga_Entrada_Mapa(Entrada(*s, "/mapas/valle.asc", 7), Zona(), 0, fichero));
  EXPECT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_TRUE(fs::exists(dir.File("tmp/valle.HDR")));
}

// What the plug-in fetched is not a grid: an HTML page of 5 KB sent with
// status 200, or the grid cut after two of its three rows. The download
// fails with a box that names the file and the reader's reason, a log line,
// no save dialog, and nothing of it left in the temporary or elevation folder.
TEST_F(DescargaMapaPlugIn, AFetchedFileThatIsNoGridIsRefusedWithItsReasonAndNothingStays) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_5);
  SIN_HTTPS_SALTA(s);
  std::string pagina = "<html><head><title>Service</title></head><body>";
  while (pagina.size() < 5000) pagina += "<p>The map server is busy, please come back later.</p>";
  pagina += "</body></html>\n";
  const std::string grid = kGrid;
  const std::string cortado = grid.substr(0, grid.find("300 310"));
  struct Caso {
    const char* nombre;
    std::string cuerpo, razon;
  } casos[] = {
      {"error page with 200", pagina, ""},
      {"grid cut short", cortado, "ends after 8 of the 12 values its header announces"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    s->Sirve("/mapas/valle.asc", c.cuerpo);
    test::Guion_Instalado g;
    DString fichero;
    EXPECT_FALSE(Descarga_Entrada_Mapa(Entrada(*s, "/mapas/valle.asc"), Zona(), 0, fichero));
    ASSERT_EQ(g.guion->Cajas.size(), 1u);
    const std::string& caja = g.guion->Cajas[0].Texto;
    EXPECT_EQ(caja.rfind("The downloaded file valle.asc could not be imported: ", 0), 0u) << caja;
    EXPECT_NE(caja.find(c.razon), std::string::npos) << caja;
    EXPECT_TRUE(g.guion->Peticiones.empty());
    std::vector<std::string> quedan;
    for (const char* carpeta : {"tmp", "relieves"})
      for (const auto& f : fs::directory_iterator(dir.File(carpeta)))
        if (f.path().filename() != "contador.txt") quedan.push_back(f.path().string());
    EXPECT_TRUE(quedan.empty()) << quedan[0];
  }
}

// A plug-in that never returns: the waiting window offers Cancel from the
// start, and a Cancel ends the wait within the limit with a box that says
// the plug-in did not stop; the plug-in's thread ends later on its own.
TEST_F(DescargaMapaPlugIn, APlugInThatDoesNotReturnCanBeCancelled) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_5);
  SIN_HTTPS_SALTA(s);
  // The waiting window as a user sees it: Cancel is pressed once it is there.
  struct Guion_Cancela : test::Dialogos_Guion {
    bool con_cancelar = false;
    int vistas_con_cancelar = 0;
    void Wait_Show(const std::string&, bool can_cancel) override {
      con_cancelar = can_cancel;
      if (can_cancel) ++vistas_con_cancelar;
    }
    void Wait_Hide() override { con_cancelar = false; }
    bool Wait_Cancelled() override { return con_cancelar; }
  };
  auto guion = std::make_shared<Guion_Cancela>();
  auto anterior = plat::Set_Dialog_Handler(guion);
  const auto espera = Pon_Espera_Tras_Cancelar(std::chrono::milliseconds(500));
  const std::string suelta = dir.File("suelta");
  // Whatever happens, the plug-in goes after 60 s: a wait that never ends fails the test, not the run.
  std::thread vigia([suelta] {
    for (int i = 0; i < 600 && !fs::exists(suelta); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    test::Write_File(suelta, "");
  });
  TMapaDownload m;
  m.IdMapa = 12;
  m.DLLDownload = kPlugIn;
  m.DLLDownloadVersion = 5;
  m.DLLDownloadParam = ("cuelga:" + suelta).c_str();
  m.VersionVetra = 600;
  const auto inicio = std::chrono::steady_clock::now();
  DString fichero;
  const bool ok = Descarga_Entrada_Mapa(m, Zona(), 0, fichero);
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  test::Write_File(suelta, "");
  vigia.join();
  for (int i = 0; i < 500 && Descargas_PlugIn_En_Curso() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  plat::Set_Dialog_Handler(anterior);
  Pon_Espera_Tras_Cancelar(espera);
  EXPECT_FALSE(ok);
  EXPECT_GE(guion->vistas_con_cancelar, 1);
  EXPECT_LT(segundos, 30);
  ASSERT_EQ(guion->Cajas.size(), 1u);
  EXPECT_EQ(guion->Cajas[0].Texto, std::string("The download plug-in ") + kPlugIn +
                                       " did not stop when asked; its download was abandoned and nothing of it is used.");
  EXPECT_EQ(Descargas_PlugIn_En_Curso(), 0);
}

// A move that fails keeps the file under its old name, says which, and the
// download still succeeds with the files that did move.
TEST_F(DescargaMapaPlugIn, AFailedMoveKeepsTheOldNameAndSaysSo) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_5, "");
  SIN_HTTPS_SALTA(s);
  test::Guion_Instalado g;
  // The chosen folder does not exist: nothing can move there.
  g.guion->Confirma(dir.File("no_existe/valle2.asc"), -1);
  DString fichero;
  ASSERT_TRUE(Descarga_Entrada_Mapa(Entrada(*s, "/mapas/valle.asc"), Zona(), 0, fichero));
  EXPECT_EQ(std::string(fichero.Texto()), dir.File("tmp/valle.asc"));
  EXPECT_TRUE(fs::exists(fichero.Texto()));
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_NE(g.guion->Cajas[0].Texto.find(dir.File("no_existe/valle2.asc")), std::string::npos) << g.guion->Cajas[0].Texto;
}

// The entry's kind decides before any download: too old a program is
// refused with the needed version; Tipo 1 gives its address; both send the
// statistics call.
TEST_F(DescargaMapaPlugIn, VersionRefusalAndAddressEntries) {
  auto s = Servidor(TEST_PLUGIN_DESCARGA_5);
  SIN_HTTPS_SALTA(s);
  test::Guion_Instalado g;
  TMapaDownload m = Entrada(*s, "/mapas/valle.asc");
  m.VersionVetra = 700;
  DString fichero;
  EXPECT_FALSE(Descarga_Entrada_Mapa(m, Zona(), 0, fichero));
  ASSERT_EQ(g.guion->Cajas.size(), 1u);
  EXPECT_EQ(g.guion->Cajas[0].Texto, std::string(Idioma_DorodEDE.Texto(49)) + " (7.00)");
  EXPECT_EQ(s->Peticiones(), 1);
  TMapaDownload direccion;
  direccion.Tipo = 1;
  direccion.IdMapa = 3;
  direccion.URLprivate = "ecwp://servidor/mapa.ecw";
  ASSERT_TRUE(Descarga_Entrada_Mapa(direccion, Zona(), 0, fichero));
  EXPECT_STREQ(fichero.Texto(), "ecwp://servidor/mapa.ecw");
  EXPECT_TRUE(g.guion->Peticiones.empty());
  EXPECT_EQ(s->Peticiones(), 2);
  EXPECT_NE(s->Ultima_Ruta().find("&mapa=3&"), std::string::npos);
}

// An entry's extent from a map file: a map near Barcelona gives its corners
// and scale; corners beyond the globe (latitude 91) fail with "lat/lon
// error" and leave the entry as it was.
TEST_F(DescargaMapaPlugIn, TheExtentOfAMapFileFillsTheEntryOrFails) {
  auto mapa = [&](const char* nombre, int fila0, double lat_fila0, double grados_pixel) {
    std::string t =
        "OziExplorer Map Data File Version 2.2\r\nx\r\nx.png\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n"
        "Reserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n"
        "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
    const int px[4][2] = {{0, fila0}, {1000, fila0}, {1000, 1000}, {0, 1000}};
    for (int i = 0; i < 4; ++i) {
      const double lon = 2 + px[i][0] * 0.001, lat = lat_fila0 - (px[i][1] - fila0) * grados_pixel;
      char b[200];
      std::snprintf(b, sizeof b, "Point%02d,xy,%5d,%5d,in, deg,%4d,%8.4f,N,%4d,%8.4f,E, grid,   ,           ,           ,N\r\n",
                    i + 1, px[i][0], px[i][1], int(lat), (lat - int(lat)) * 60, int(lon), (lon - int(lon)) * 60);
      t += b;
    }
    t += "IWH,Map Image Width/Height,1000,1000\r\n";
    test::Write_File(dir.File(nombre), t);
    return dir.File(nombre);
  };
  TMapaDownload m;
  DString error;
  ASSERT_TRUE(Calcula_Extremos_Mapa(mapa("bcn.map", 0, 42, 0.001).c_str(), m, error)) << error.Texto();
  EXPECT_NEAR(std::max(m.Lat1, m.Lat2), 42, 0.01);
  EXPECT_NEAR(std::min(m.Lat1, m.Lat2), 41, 0.01);
  EXPECT_NEAR(std::min(m.Lon1, m.Lon2), 2, 0.01);
  EXPECT_NEAR(std::max(m.Lon1, m.Lon2), 3, 0.01);
  EXPECT_GT(m.Escala, 50);
  EXPECT_LT(m.Escala, 130);
  EXPECT_EQ(m.Modificado, 1);

  // A map's extent cannot pass the pole once converted to degrees: the
  // corners are checked as they come.
  TMapaDownload polar;
  polar.Lat1 = 1, polar.Lon1 = 2, polar.Lat2 = 3, polar.Lon2 = 4, polar.Escala = 5;
  struct Caso {
    double lon1, lat1, lon2, lat2;
  } fuera[] = {{2, 89, 3, 91}, {2, -90.5, 3, 0}, {-181, 0, 3, 1}, {2, 0, 180.01, 1}};
  for (const Caso& c : fuera) {
    error.Vacia();
    EXPECT_FALSE(Asigna_Extremos_Mapa(polar, c.lon1, c.lat1, c.lon2, c.lat2, 0.5, error));
    EXPECT_STREQ(error.Texto(), "lat/lon error");
    EXPECT_EQ(polar.Lat1, 1);
    EXPECT_EQ(polar.Lon2, 4);
    EXPECT_EQ(polar.Escala, 5);
    EXPECT_EQ(polar.Modificado, 0);
  }
  ASSERT_TRUE(Asigna_Extremos_Mapa(polar, -180, -90, 180, 90, 0.5, error));
  EXPECT_EQ(polar.Escala, 2);
  ASSERT_TRUE(Asigna_Extremos_Mapa(polar, 0, 0, 1, 1, 1e-7, error));
  EXPECT_EQ(polar.Escala, 1e-7);
}

}  // namespace
