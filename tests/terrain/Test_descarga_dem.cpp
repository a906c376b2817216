// The elevation downloaders end to end against the loopback server with the
// program's grid and dialog services installed: an SRTM tile fetched,
// unpacked, placed where the scripted dialog says and repaired; a DTED area
// asked of the raster-roam service, polled, downloaded and saved as HDR; the
// faults on the way (a refused name, a cancel while polling, a save that
// fails), and GDAL reading the results.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "Config_util.h"
#include "Datums.h"
#include "Datums_util.h"
#include "Dem.h"
#include "Dem_util.h"
#include "Descargador_mapas_dem_hgt100.h"
#include "Descargador_mapas_dem_nima.h"
#include "Dialogo_fichero.h"
#include "Dialogos_guion.h"
#include "Idioma_gps.h"
#include "Servicios_descarga_dem.h"
#include "Servidor_http.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;
using test::Peticion_HTTP;
using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// Heights rise one unit every four cells along either axis, from 500 at (0,0) to 1100 at
// (1200,1200). Cells 600 to 602 of row 300 hold the void value -32768, so a tile built from this
// has exactly three holes, amid neighbours of about 725.
int Altura_Tile(int c, int r) {
  if (c >= 600 && c < 603 && r == 300) return -32768;
  return 500 + (c + r) / 4;
}

// Samples are stored row by row, 1201 to a row, high byte first. The final cast to int16_t brings
// the sign back: bytes 80 00 give -32768. There is no bounds check, so the caller must know that
// the tile is full size.
int16_t Muestra_Motorola(const std::string& bytes, int c, int r) {
  const size_t i = (size_t(r) * 1201 + c) * 2;
  return int16_t(uint16_t(uint8_t(bytes[i])) << 8 | uint8_t(bytes[i + 1]));
}

// Counts the voids by their raw bytes, 80 00, stepping two bytes at a time. The i + 1 bound makes
// an empty string give 0 and leaves out an odd last byte.
int Huecos(const std::string& bytes) {
  int n = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (uint8_t(bytes[i]) == 0x80 && uint8_t(bytes[i + 1]) == 0x00) ++n;
  return n;
}

// Base fixture for both downloaders. It points the global configuration at a temporary folder and
// at the loopback server, so a test only has to add routes and queue dialog answers before it
// calls Descarga.
class DescargaDem : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Entorno();
    // The global pointer is saved here because cfg_ dies with the fixture; TearDown puts the old
    // one back while cfg_ is still alive.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    relieves = dir.File("relieves");
    mapas = dir.File("mapas");
    fs::create_directories(relieves);
    fs::create_directories(mapas);
    config->Relieves.Set_Valor(relieves.c_str());
    config->Dir_Mapas.Anade(mapas.c_str());
    config->Download_Server.Set_Valor(s.Base().c_str());
    Vacia_Directorios_Dialogo();
    Instala_Servicios_Descarga_Dem();
  }
  void TearDown() override {
    // An empty set of services replaces the installed one, so that nothing of this fixture's setup
    // stays for the next test.
    Pon_Servicios_Descarga_Dem({});
    config = anterior_;
  }

  // The SRTM server: the tile directory and one zipped tile.
  void Sirve_Tile() {
    const std::string hgt = dir.File("origen/N41E002.hgt");
    fs::create_directories(dir.File("origen"));
    test::Write_File(hgt, dem_test::Muestras(1201, 1201, false, Altura_Tile));
    const std::string zip = dir.File("origen/N41E002.hgt.zip");
    // A failed ASSERT leaves only this helper, not the test that called it. The routes below would
    // then be absent and the test would fail later, at the download.
    ASSERT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), "N41E002.hgt", hgt.c_str()));
    // The second line names the folder of the tiles. The downloader adds the region and the file
    // name to it, which is why the tile is served under /srtm/Eurasia.
    s.Ruta("/dir_hgt100.dat", "VOID\r\n" + s.Base() + "/srtm");
    s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", test::Read_File(zip));
  }

  bool Descarga_Srtm(DString& error) {
    // Longitude comes first, then latitude. The area lies wholly between 2 and 3 E and 41 and 42
    // N, so the single tile N41E002 covers it.
    d_hgt.Zona = TRectCoord(TPuntoCoord(2.2, 41.6), TPuntoCoord(2.4, 41.8));
    d_hgt.Fichero_Resultado = &resultado;
    return d_hgt.Descarga(error);
  }

  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  Servidor_HTTP s;
  std::string relieves, mapas;
  test::Guion_Instalado guion;
  TDescargador_Dem_HGT100 d_hgt;
  TStringNomFitx resultado;
};

TEST_F(DescargaDem, SrtmTileIsPlacedWhereProposedAndItsHolesFilled) {
  Sirve_Tile();
  const std::string esperado = relieves + "/N41E002.hgt";
  // The answer has to be queued before the download starts, because the dialog is asked from
  // inside Descarga.
  guion.guion->Confirma(esperado, -1);
  DString error;
  ASSERT_TRUE(Descarga_Srtm(error)) << error.Texto();
  EXPECT_EQ(std::string(resultado.Texto()), esperado);
  // This has to be an ASSERT: the lines below index the first request.
  ASSERT_EQ(guion.guion->Peticiones.size(), 1u);
  EXPECT_EQ(guion.guion->Peticiones[0].title, Idioma_Mapas.Texto(33));
  EXPECT_EQ(guion.guion->Peticiones[0].file_name, "N41E002.hgt");
  EXPECT_EQ(guion.guion->Peticiones[0].mode, plat::File_Dialog_Request::Save);
  EXPECT_TRUE(guion.guion->Cajas.empty());
  // The zip stays where it was downloaded.
  EXPECT_TRUE(fs::exists(relieves + "/N41E002.hgt.zip"));
  const std::string bytes = test::Read_File(esperado);
  // Muestra_Motorola indexes without checking, so a short file must stop the test here.
  ASSERT_EQ(bytes.size(), 1201u * 1201u * 2u);
  EXPECT_EQ(Huecos(bytes), 0);
  // Filled from the row's and the column's neighbours, about their height.
  for (int c = 600; c < 603; ++c) EXPECT_NEAR(Muestra_Motorola(bytes, c, 300), 500 + (c + 300) / 4, 2) << c;
  // Cells away from the hole must come through exactly, without the tolerance of 2 given to the
  // filled ones; the far corner is 500 + 2400 / 4 = 1100.
  EXPECT_EQ(Muestra_Motorola(bytes, 0, 0), 500);
  EXPECT_EQ(Muestra_Motorola(bytes, 1200, 1200), 500 + 2400 / 4);
  EXPECT_EQ(s.Ultima_Ruta(), "/srtm/Eurasia/N41E002.hgt.zip");

  // GDAL reads the repaired tile as the same elevations.
  if (!dem_test::Hay_Herramienta("gdallocationinfo")) GTEST_SKIP() << "gdal-bin missing";
  // The first pair is a cell that was filled, the other two were never holes. Comparing with the
  // decoded bytes checks that GDAL agrees on both the position and the byte order.
  for (auto [c, r] : {std::pair{601, 300}, std::pair{10, 20}, std::pair{1200, 1200}}) {
    const std::string v = dem_test::Ejecuta("gdallocationinfo -valonly " + esperado + " " + std::to_string(c) + " " +
                                            std::to_string(r));
    // stoi throws if the tool prints no number, which also fails the test.
    EXPECT_EQ(std::stoi(v), Muestra_Motorola(bytes, c, r)) << c << " " << r;
  }
}

// Two good downloads of one tile: the tile and its archive are replaced, and
// neither leaves a backup of what it has just written (the archive holds the
// tile as it came).
TEST_F(DescargaDem, ATileDownloadedAgainLeavesNoBackupOfItself) {
  Sirve_Tile();
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    // One answer is queued per round, since both downloads ask where to save.
    guion.guion->Confirma(relieves + "/N41E002.hgt", -1);
    DString error;
    ASSERT_TRUE(Descarga_Srtm(error)) << error.Texto();
    EXPECT_EQ(Huecos(test::Read_File(relieves + "/N41E002.hgt")), 0);
    std::set<std::string> ficheros;
    for (const auto& f : fs::directory_iterator(relieves)) ficheros.insert(f.path().filename());
    // Comparing the whole set, rather than looking for known names, catches a backup or partial
    // file under whatever name it has.
    EXPECT_EQ(ficheros, (std::set<std::string>{"N41E002.hgt", "N41E002.hgt.zip"}));
  }
  // The archive must equal the served one byte for byte: the holes are filled in the unpacked tile
  // only.
  EXPECT_EQ(test::Read_File(relieves + "/N41E002.hgt.zip"), test::Read_File(dir.File("origen/N41E002.hgt.zip")));
}

TEST_F(DescargaDem, SrtmSaveDialogKeepsTheNameButNotTheFolderOrExtension) {
  Sirve_Tile();
  fs::create_directories(dir.File("otra"));
  const std::string otra = dir.File("otra/N41E002.dem");
  // The first answer changes the base name and is refused with a box; the second keeps N41E002 but
  // changes folder and extension, and is accepted. The answers are used in the order they are
  // queued.
  guion.guion->Confirma(dir.File("otra/mytile.hgt"), -1);
  guion.guion->Confirma(otra, -1);
  guion.guion->Respuestas_Caja = {plat::IDOK};
  DString error;
  ASSERT_TRUE(Descarga_Srtm(error)) << error.Texto();
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "Please, do not change the file name!");
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  ASSERT_EQ(guion.guion->Peticiones.size(), 2u);
  // The second dialog proposes the tile's own name again, not the refused mytile.
  EXPECT_EQ(guion.guion->Peticiones[1].file_name, "N41E002.hgt");
  EXPECT_EQ(std::string(resultado.Texto()), otra);
  EXPECT_TRUE(fs::exists(otra));
  // The tile is moved to the chosen place, so no copy may stay in the elevation folder.
  EXPECT_FALSE(fs::exists(relieves + "/N41E002.hgt"));
}

TEST_F(DescargaDem, SrtmCancelledDialogKeepsTheTileUnrepairedAndSucceeds) {
  Sirve_Tile();
  guion.guion->Cancela();
  DString error;
  ASSERT_TRUE(Descarga_Srtm(error)) << error.Texto();
  EXPECT_EQ(std::string(resultado.Texto()), relieves + "/N41E002.hgt");
  // All three voids of Altura_Tile are still there: after a cancel the tile stays where it was
  // unpacked and the filling step is not applied.
  EXPECT_EQ(Huecos(test::Read_File(relieves + "/N41E002.hgt")), 3);
}

TEST_F(DescargaDem, SrtmMissingOrBrokenTile) {
  s.Ruta("/dir_hgt100.dat", "VOID\r\n" + s.Base() + "/srtm");
  s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", std::string("this is no zip"));
  DString error;
  EXPECT_FALSE(Descarga_Srtm(error));
  const std::string danyado = "The file N41E002.hgt.zip downloaded from " + s.Base().substr(7) + " is damaged";
  // Only the beginning is compared, because the message may go on after these words.
  EXPECT_EQ(error.Vista().substr(0, danyado.size()), danyado) << error.Texto();
  EXPECT_FALSE(fs::exists(relieves + "/N41E002.hgt.zip"));
  // A sound archive without the tile.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("otro.zip").c_str(), "N40E002.hgt", dir.File("gps.ini").c_str()));
  s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", test::Read_File(dir.File("otro.zip")));
  EXPECT_FALSE(Descarga_Srtm(error));
  EXPECT_EQ(error, "Error unziping the downloaded file.");
  // Called directly with a path that does not exist, to reach the check that comes before any
  // unpacking.
  EXPECT_FALSE(d_hgt.Descomprime_Tile(dir.File("nada.hgt.zip").c_str(), error));
  EXPECT_EQ(error, "Error: zipped file not found");
}

// The SRTM data folder the maker names is normally an FTP one: the tile
// comes from pyftpdlib on 127.0.0.1 (skipped without it).
TEST_F(DescargaDem, SrtmTileFromAnFtpFolder) {
  std::string python;
  // The first interpreter able to import the module is used, since a python3 found through the
  // PATH may be a different installation from the system's.
  for (const char* p : {"/usr/bin/python3", "python3"})
    if (std::system((std::string(p) + " -c 'import pyftpdlib' >/dev/null 2>&1").c_str()) == 0) {
      python = p;
      break;
    }
  if (python.empty()) GTEST_SKIP() << "python3-pyftpdlib missing";
  // This also sets the HTTP directory route, which is replaced further down by one that names the
  // FTP folder.
  Sirve_Tile();
  const std::string raiz = dir.File("ftp");
  fs::create_directories(raiz + "/srtm/Eurasia");
  fs::copy_file(dir.File("origen/N41E002.hgt.zip"), raiz + "/srtm/Eurasia/N41E002.hgt.zip");
  // Port 0 lets the system choose a free port. The script writes it to a temporary name and
  // renames it, so once the port file exists its content is complete.
  test::Write_File(dir.File("ftp.py"), R"(import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_anonymous(sys.argv[1])
h = FTPHandler
h.authorizer = a
s = FTPServer(('127.0.0.1', 0), h)
with open(sys.argv[2] + '.tmp', 'w') as f:
    f.write(str(s.address[1]))
os.rename(sys.argv[2] + '.tmp', sys.argv[2])
s.serve_forever()
)");
  const std::string puerto = dir.File("puerto");
  const pid_t pid = fork();
  if (pid == 0) {
    // O_CLOEXEC closes this descriptor at the exec, while the copies made by dup2 on 1 and 2 do
    // not inherit the flag and stay open for the server's output.
    const int log = ::open(dir.File("ftp.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    execlp(python.c_str(), python.c_str(), dir.File("ftp.py").c_str(), raiz.c_str(), puerto.c_str(),
           static_cast<char*>(nullptr));
    // Reached only if the exec fails. _exit ends the child without running the exit handlers or
    // flushing the buffers it copied from the test process.
    _exit(127);
  }
  // Waits up to 200 x 25 ms, five seconds, for the server to publish its port.
  for (int i = 0; i < 200 && !fs::exists(puerto); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  s.Ruta("/dir_hgt100.dat", "VOID\r\nftp://127.0.0.1:" + test::Read_File(puerto) + "/srtm");
  guion.guion->Confirma(relieves + "/N41E002.hgt", -1);
  DString error;
  // The result is kept and checked only after the server has been killed and reaped; an ASSERT
  // here would return and leave it running.
  const bool ok = Descarga_Srtm(error);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(ok) << error.Texto();
  EXPECT_EQ(Huecos(test::Read_File(relieves + "/N41E002.hgt")), 0);
}

// The raster-roam service: the maker names it, the query is answered with a
// page that refreshes itself until the file is ready.
class Servicio_Raster_Roam {
 public:
  // The query itself is also answered with the waiting page, so a run makes esperas + 1 polls:
  // with 1, the first poll waits and the second finds the file. The handler for /espera captures
  // this object, which must therefore outlive the last request to that route.
  Servicio_Raster_Roam(Servidor_HTTP& s, const std::string& zip, int esperas) : esperas_(esperas) {
    // The third line is a refusal flag: with 0 the download goes ahead, with 1 it fails and the
    // fourth line is the error shown, as ServiceFaults checks.
    s.Ruta("/dem_nima.dat", "1\n" + s.Base() + "\n0\nserver note\n");
    const std::string espera = "<meta http-equiv=\"refresh\" content=\"1; url=" + s.Base() + "/espera?id=7\">";
    s.Ruta("/muse-cgi-bin/rast_imp2.cgi", espera);
    s.Ruta("/espera", [this, espera](const Peticion_HTTP&) {
      Respuesta_HTTP r;
      r.cuerpo = ++sondeos_ <= esperas_ ? espera
                                        : "<p>Your file is now ready for download: <a href=\"/out/aaaaaaaa.zip\"> "
                                          "aaaaaaaa.zip </a> (0.0123 MB)</p>";
      return r;
    });
    s.Ruta("/out/aaaaaaaa.zip", test::Read_File(zip));
  }
  // Atomic because the server has to answer on another thread while the test is blocked inside
  // Descarga, and the test reads the count afterwards.
  std::atomic<int> sondeos_{0};
  int esperas_;
};

// A 5 x 4 grid in which every value tells its own cell, 100 * row + 10 * column + 5, so a shifted,
// flipped or transposed result shows up. The last cell, column 4 of row 3, is 345.
std::string Grid_Arc_Info() {
  std::string t = "ncols 5\nnrows 4\nxllcorner 1.0\nyllcorner 40.0\ncellsize 0.5\nNODATA_value -32767\n";
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) t += std::to_string(100 * r + 10 * c + 5) + " ";
    t += "\n";
  }
  return t;
}

class DescargaDted : public DescargaDem {
 protected:
  void SetUp() override {
    // The base setup comes first: the folder, configuration and server used below depend on it.
    DescargaDem::SetUp();
    const std::string grid = dir.File("origen/aaaaaaaa");
    fs::create_directories(dir.File("origen"));
    test::Write_File(grid, Grid_Arc_Info());
    zip = dir.File("origen/aaaaaaaa.zip");
    ASSERT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), "aaaaaaaa", grid.c_str()));
    d.Fichero_Resultado = &resultado;
    d.Zona = TRectCoord(TPuntoCoord(2.3, 41.2), TPuntoCoord(2.9, 41.8));
  }
  // Gives the first query sent to the service, with its parameters, or an empty string if none was
  // sent, in which case the callers' searches find nothing and the test fails.
  std::string Consulta() {
    for (const auto& p : s.Registro())
      if (p.ruta.rfind("/muse-cgi-bin/", 0) == 0) return p.ruta;
    return "";
  }
  std::string zip;
  TDescargador_Dem_Nima d;
};

// A tile or grid archive that arrives cut short (status 200, the length
// announced as sent) or with data that do not match their checksum never
// replaces the archive kept from an earlier download, however often it comes:
// the box says the download was damaged, naming the file and the server.
TEST_F(DescargaDted, ADamagedArchiveNeverReplacesTheOneKeptAndSaysSo) {
  Sirve_Tile();
  const std::string bueno = test::Read_File(dir.File("origen/N41E002.hgt.zip"));
  // DTED: the grid's archive, served by the raster-roam service.
  const std::string bueno_dted = test::Read_File(zip);
  Servicio_Raster_Roam servicio(s, zip, 0);
  // The checksum the archive's directory gives its member changed: the
  // archive opens whole, its data do not match.
  auto alterado = [](std::string z) {
    // This signature opens an entry of the zip's central directory; the length 4 is given
    // explicitly to take exactly those bytes.
    const size_t directorio = z.find(std::string("PK\x01\x02", 4));
    // The entry's CRC-32 starts 16 bytes in. XOR with a non-zero value is certain to change the
    // byte, whatever it was.
    if (directorio != std::string::npos) z[directorio + 16] = char(z[directorio + 16] ^ 0x5A);
    return z;
  };
  // The cut archives lose the central directory, which a zip keeps at its end. The same cut comes
  // twice in a row to show that a repeated failure does not wear away the kept copy.
  struct Caso {
    const char* nombre;
    std::string srtm, dted;
  } casos[] = {
      {"two thirds", bueno.substr(0, bueno.size() * 2 / 3), bueno_dted.substr(0, bueno_dted.size() * 2 / 3)},
      {"two thirds again", bueno.substr(0, bueno.size() * 2 / 3), bueno_dted.substr(0, bueno_dted.size() * 2 / 3)},
      {"checksum", alterado(bueno), alterado(bueno_dted)},
  };
  const std::string kept_srtm = relieves + "/N41E002.hgt.zip", kept_dted = mapas + "/aaaaaaaa.zip";
  // Sound archives are put in place by hand, as an earlier good download would have left them, and
  // their hashes are taken before the first damaged one arrives.
  test::Write_File(kept_srtm, bueno);
  test::Write_File(kept_dted, bueno_dted);
  const std::string huella_srtm = dem_test::Ejecuta("sha256sum " + kept_srtm + " | cut -c1-64");
  const std::string huella_dted = dem_test::Ejecuta("sha256sum " + kept_dted + " | cut -c1-64");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", c.srtm);
    s.Ruta("/out/aaaaaaaa.zip", c.dted);
    DString error;
    EXPECT_FALSE(Descarga_Srtm(error));
    const std::string servidor = s.Base().substr(7);
    EXPECT_NE(error.Vista().find("The file N41E002.hgt.zip downloaded from " + servidor + " is damaged"),
              std::string::npos)
        << error.Texto();
    EXPECT_NE(error.Vista().find("The copy kept in " + kept_srtm + " is unchanged"), std::string::npos)
        << error.Texto();
    EXPECT_FALSE(d.Descarga(error));
    EXPECT_NE(error.Vista().find("The file aaaaaaaa.zip downloaded from " + servidor + " is damaged"),
              std::string::npos)
        << error.Texto();
    // That is the message for a sound archive without the grid; a damaged one must not be mistaken
    // for an area without data.
    EXPECT_EQ(error.Vista().find("not a map avaible"), std::string::npos) << error.Texto();
    EXPECT_EQ(dem_test::Ejecuta("sha256sum " + kept_srtm + " | cut -c1-64"), huella_srtm);
    EXPECT_EQ(dem_test::Ejecuta("sha256sum " + kept_dted + " | cut -c1-64"), huella_dted);
    for (const std::string& carpeta : {relieves, mapas}) {
      std::set<std::string> ficheros;
      for (const auto& f : fs::directory_iterator(carpeta)) ficheros.insert(f.path().filename());
      // Only the kept archive may be there: no partial download and no unpacked tile or grid.
      EXPECT_EQ(ficheros.size(), 1u) << carpeta << ": " << *ficheros.begin();
    }
    // No answer was queued, and none must be needed: the damage is found before any save dialog.
    EXPECT_TRUE(guion.guion->Peticiones.empty());
  }
}

TEST_F(DescargaDted, AreaIsWidenedPolledDownloadedAndSavedAsHdr) {
  Servicio_Raster_Roam servicio(s, zip, 1);
  guion.guion->Confirma(relieves + "/aaaaaaaa.HDR", -1);
  DString error;
  ASSERT_TRUE(d.Descarga(error)) << error.Texto();
  // One waiting answer and then the ready page.
  EXPECT_EQ(servicio.sondeos_.load(), 2);
  const std::string q = Consulta();
  // The area of 2.3 to 2.9 E and 41.2 to 41.8 N grows to 1.0 to 3.4 E and 40.0 to 42.3 N. The
  // centre is that of the widened area: (40 + 42.3) / 2 = 41.15 and (1 + 3.4) / 2 = 2.2.
  for (const char* parte : {"centerlat=41.150000&", "centerlon=2.200000&", "top1=42.300000&", "left1=1.000000&",
                            "right1=3.400000&", "bottom1=40.000000&"})
    EXPECT_NE(q.find(parte), std::string::npos) << parte << " in " << q;
  // Read from the ready page: 0.0123 MB, counted as 1,000,000 bytes to the megabyte.
  EXPECT_EQ(d.Tamano_Esperado, 12300);
  // The run overwrites Zona with the widened area, so a caller that needs the original one must
  // keep its own copy.
  EXPECT_DOUBLE_EQ(d.Zona.Esquina1.X(), 1);
  EXPECT_DOUBLE_EQ(d.Zona.Esquina2.Y(), 42.3);
  const std::string hdr = relieves + "/aaaaaaaa.HDR";
  EXPECT_EQ(std::string(resultado.Texto()), hdr);
  EXPECT_TRUE(fs::exists(hdr));
  // The intermediate files go after a good conversion.
  EXPECT_FALSE(fs::exists(mapas + "/aaaaaaaa.zip"));
  EXPECT_FALSE(fs::exists(mapas + "/aaaaaaaa"));
  EXPECT_FALSE(fs::exists(relieves + "/aaaaaaaa.FIL"));
  ASSERT_EQ(guion.guion->Peticiones.size(), 1u);
  EXPECT_EQ(guion.guion->Peticiones[0].file_name.rfind("aaaaaaaa", 0), 0u);
  // The proposal is in the elevation folder, although the archive was downloaded to the map
  // folder.
  EXPECT_EQ(guion.guion->Peticiones[0].folder, relieves);

  Tdem dem(nullptr, nullptr);
  ASSERT_TRUE(dem.Lee2(hdr.c_str(), error, true, nullptr)) << error.Texto();
  EXPECT_EQ(dem.Num_Columnas, 5);
  EXPECT_EQ(dem.Num_Filas, 4);
  EXPECT_EQ(dem.Indice_Datum, 0);
  // The grid's first text row is its northern edge.
  EXPECT_NEAR(dem.Altura_Coord(TPuntoCoord(1.5, 41.5), 0, -1), 15, 1e-6);
  // The Arc/Info corner is taken as the position of the first cell: column 4 lies at 1.0 + 4 x 0.5
  // = 3.0 E, and the last text row at 40.0 N, which gives 345.
  EXPECT_NEAR(dem.Altura_Coord(TPuntoCoord(3.0, 40.0), 0, -1), 345, 1e-6);
  EXPECT_TRUE(fs::exists(relieves + "/aaaaaaaa.PRJ"));

  if (!dem_test::Hay_Herramienta("gdallocationinfo")) GTEST_SKIP() << "gdal-bin missing";
  // The samples beside their header, as GDAL's EHdr reader finds them.
  for (auto [c, r, h] : {std::tuple{1, 0, 15}, std::tuple{4, 3, 345}, std::tuple{0, 2, 205}}) {
    const std::string v = dem_test::Ejecuta("gdallocationinfo -valonly " + relieves + "/aaaaaaaa.DEM " +
                                            std::to_string(c) + " " + std::to_string(r) + " 2>/dev/null");
    // atoi gives 0 when the tool prints nothing, and none of the expected heights is 0, so missing
    // output fails too.
    EXPECT_EQ(std::atoi(v.c_str()), h) << c << " " << r << ": " << v;
  }
}

TEST_F(DescargaDted, QueryCornersGoToTheReferenceDatum) {
  const int ed50 = test::Indice("European 1950");
  if (ed50 < 0) GTEST_SKIP() << "no European 1950 datum";
  config->Datum.Set_Valor(ed50);
  Servicio_Raster_Roam servicio(s, zip, 0);
  guion.guion->Cancela();
  DString error;
  // The result is left unchecked on purpose: only the query matters here, and it has been sent
  // before the save dialog is cancelled.
  d.Descarga(error);
  const std::string q = Consulta();
  const size_t i = q.find("left1=");
  ASSERT_NE(i, std::string::npos);
  // Skips the six characters of "left1="; stod stops by itself at the next &.
  const double izquierda = std::stod(q.substr(i + 6));
  // ED50 lies about 100 m from WGS 84 here: not the whole degree any more, but near it.
  EXPECT_NE(izquierda, 1.0);
  // 100 m is roughly 0.001 degrees at this latitude, so the limit leaves ample room while still
  // catching a wrong conversion.
  EXPECT_NEAR(izquierda, 1.0, 0.01);
}

TEST_F(DescargaDted, ServiceFaults) {
  s.Ruta("/dem_nima.dat", "1\n" + s.Base() + "\n0\nserver note\n");
  // The service's own sentence must reach the user as the error, without its tags.
  s.Ruta("/muse-cgi-bin/rast_imp2.cgi", std::string("<p>Import Exceeded Output File Limit</p>"));
  DString error;
  EXPECT_FALSE(d.Descarga(error));
  EXPECT_EQ(error, "Import Exceeded Output File Limit");
  s.Ruta("/dem_nima.dat", "1\n" + s.Base() + "\n1\nNo DTED for you\n");
  EXPECT_FALSE(d.Descarga(error));
  EXPECT_EQ(error, "No DTED for you");
  EXPECT_FALSE(d.Convierte_Dem(dir.File("nada.zip").c_str(), error));
  EXPECT_EQ(error, "Error: zipped file not found");
  // A sound archive whose member is not named after it: the result is the message for no map, not
  // the one for damage.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("otro.zip").c_str(), "otro_nombre", zip.c_str()));
  EXPECT_FALSE(d.Convierte_Dem(dir.File("otro.zip").c_str(), error));
  EXPECT_EQ(error, "Error: Sorry, there is not a map avaible for this ZONE.");
}

TEST_F(DescargaDted, AnnouncedNameNeverLeavesTheMapFolder) {
  Servicio_Raster_Roam servicio(s, zip, 0);
  // Replaces the route set by the service object, so it must come after it. The link's address is
  // good, but its text, from which the local name is taken, climbs two folders.
  s.Ruta("/espera", std::string("Your file is now ready for download: <a href=\"/out/aaaaaaaa.zip\">"
                                "../../fuera.zip</a> (0.01 MB)"));
  DString error;
  EXPECT_FALSE(d.Descarga(error));
  // Fetched under its file-name part in the map folder, where an archive
  // without the grid is not kept either.
  EXPECT_FALSE(fs::exists(mapas + "/fuera.zip"));
  EXPECT_FALSE(fs::exists(mapas + "/fuera.zip.part"));
  EXPECT_FALSE(fs::exists(dir.File("fuera.zip")));
  // This is where the announced name would lead if it were joined to the map folder as it stands:
  // up once to the test folder, up again to its parent.
  EXPECT_FALSE(fs::exists(fs::path(dir.Path()).parent_path() / "fuera.zip"));
  EXPECT_EQ(error, "Error: Sorry, there is not a map avaible for this ZONE.");
}

TEST_F(DescargaDted, CancelWhilePollingEndsTheRun) {
  // So many waiting answers that the run cannot finish by itself within the test.
  Servicio_Raster_Roam servicio(s, zip, 1000000);
  DString error;
  bool ok = true;
  // The thread writes ok and error by reference, so they may be read only after the join.
  std::thread t([&] { ok = d.Descarga(error); });
  ASSERT_TRUE(s.Espera_Peticiones(4, 10000));  // the maker, the query and a poll
  d.Monitor.Cancela();
  t.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, Idioma_DorodEDE.Texto(81));
  // rfind with position 0 tests for a prefix: the progress text must still begin with this message
  // after the cancel.
  EXPECT_EQ(d.Monitor.Texto_Propio().rfind(Idioma_Mapas.Texto(37), 0), 0u);
}

TEST_F(DescargaDted, FailedSaveKeepsTheDownloadedGrid) {
  Servicio_Raster_Roam servicio(s, zip, 0);
  // With the dialog cancelled, the header is saved beside the grid in the map folder, which is the
  // path blocked below.
  guion.guion->Cancela();
  // A folder where the header should go: the save cannot succeed.
  fs::create_directories(mapas + "/aaaaaaaa.HDR");
  DString error;
  EXPECT_FALSE(d.Descarga(error));
  EXPECT_FALSE(error.Es_Vacia());
  // The grid and its archive are deleted only after a good conversion; here they must survive so
  // that the download is not lost.
  EXPECT_TRUE(fs::exists(mapas + "/aaaaaaaa"));
  EXPECT_TRUE(fs::exists(mapas + "/aaaaaaaa.zip"));
}

}  // namespace
