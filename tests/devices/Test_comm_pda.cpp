// The PocketPC link against the handheld of the stand-in remote-API library
// (tests/devices/lib): a PC folder is the handheld's storage.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Comm_pda.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Monitor_proc.h"
#include "Rapi_prueba.h"
#include "Temporales.h"
#include "Test_util.h"

namespace {

namespace fs = std::filesystem;

Vector<TStringNomFitx> Nombres(std::initializer_list<std::string> l) {
  Vector<TStringNomFitx> v(10, 10);
  for (const auto& s : l) {
    TStringNomFitx n;
    n.Asigna(s.c_str());
    v.Inserta(n);
  }
  return v;
}
// Goes by Primer_Indice, so it does not assume that the vector starts at 0.
std::vector<std::string> Textos(const Vector<TStringNomFitx>& v) {
  std::vector<std::string> r;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Elems(); ++i) r.push_back(v.Elem_Const(i).Texto());
  return r;
}
int64_t Mtime(const std::string& f) {
  struct stat st{};
  stat(f.c_str(), &st);
  return int64_t(st.st_mtim.tv_sec);
}

class PocketPC : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    antes_ = config;
    config = cfg_.get();
    // The library's name, like config and the folder question, is global to the program, so
    // TearDown has to put it back for the next test.
    CRencherRAPI::Nombre_Biblioteca = TEST_RAPI_LIB;
    // The fixture keeps its own handle on the library, so m_ stays valid even after rapi_ has let
    // the library go.
    lib_ = dlopen(TEST_RAPI_LIB, RTLD_NOW);
    ASSERT_NE(lib_, nullptr);
    m_ = reinterpret_cast<TRapi_Prueba>(dlsym(lib_, "Rapi_Prueba"))();
    *m_ = rapiprueba::TMano();
    m_->raiz = dir_.File("mano");
    // The folder old inside Tracks is there so that the listing test can show that folders are
    // left out. There is no Locked folder, which makes creating a file in it fail.
    for (const char* c : {"/Program Files/VetraPocket", "/Storage/Tracks/old", "/Storage/Maps", "/SD/Maps"})
      fs::create_directories(m_->raiz + c);
    m_->registro["General\\Path_EXE"] = "\\Program Files\\VetraPocket\\VetraPocket.exe";
    m_->registro["Directorios\\Vuelos"] = "\\Storage\\Tracks";
    m_->registro["Directorios\\Maps2"] = "\\Storage\\Maps;;\\SD\\Maps";
  }
  void TearDown() override {
    // Checked before the state is reset, which would wipe the count; the reset in turn has to come
    // before dlclose, since m_ points into the library.
    EXPECT_EQ(m_->abiertos, 0) << "a handheld file was left open";
    *m_ = rapiprueba::TMano();
    dlclose(lib_);
    CRencherRAPI::Nombre_Biblioteca = "rapi.so";
    // A question set by a test may hold references to that test's local variables, so it must not
    // outlive it.
    TCommPDA::Pon_Pregunta_Lista(nullptr);
    config = antes_;
  }
  // Turns a handheld name into the PC path that stands for it: \SD\Maps becomes /SD/Maps under the
  // root folder.
  std::string En_Mano(const std::string& n) {
    std::string r = n;
    for (char& c : r)
      if (c == '\\') c = '/';
    return m_->raiz + r;
  }
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* antes_ = nullptr;
  void* lib_ = nullptr;
  rapiprueba::TMano* m_ = nullptr;
  // Declared before pda_, which is built on it and has to be destroyed first.
  CRencherRAPI rapi_;
  TCommPDA pda_{rapi_};
};

TEST_F(PocketPC, WithoutTheLinkEveryOperationSaysSo) {
  CRencherRAPI::Nombre_Biblioteca = "/nonexistent/rapi.so";
  // A separate loader, created after the name has changed, so the fixture's own is not involved.
  CRencherRAPI sin;
  TCommPDA pda(sin);
  DString error;
  Vector<TStringNomFitx> v(1, 1);
  EXPECT_FALSE(pda.Conecta(error));
  EXPECT_STREQ(error.Texto(), "Error: Active-Sync not found.");
  const std::function<bool()> operaciones[] = {
      [&] { return pda.Envia_NMEA("$GPGGA", error); },
      [&] { return pda.Borra(Nombres({"\\a"}), error); },
      [&] { return pda.Lista_Carpeta(1, v, error); },
      [&] { return pda.Recibe_Tracks(v, error); },
      [&] { return pda.Envia_Fichero("/x", nullptr, 1, error, false); },
  };
  for (const auto& f : operaciones) {
    // Emptied each time, so that the message can only come from the operation just called and not
    // from the one before.
    error = "";
    EXPECT_FALSE(f());
    EXPECT_STREQ(error.Texto(), "Error: Active-Sync not found.");
  }
}

// The loader follows the library's name: another name lets the loaded
// library go with every entry point, even when the new one cannot be loaded.
TEST_F(PocketPC, AnotherLibraryNameLetsTheLoadedOneGo) {
  DString error;
  ASSERT_TRUE(pda_.Conecta(error)) << error.Texto();
  ASSERT_TRUE(rapi_.Cargada());
  CRencherRAPI::Nombre_Biblioteca = "/nonexistent/rapi.so";
  EXPECT_FALSE(pda_.Conecta(error));
  EXPECT_STREQ(error.Texto(), "Error: Active-Sync not found.");
  EXPECT_FALSE(rapi_.Cargada());
  EXPECT_EQ(rapi_.CeRapiInitEx, nullptr);
  EXPECT_EQ(rapi_.CeCreateProcess, nullptr);
  EXPECT_EQ(rapi_.CeRapiFreeBuffer, nullptr);
  // Starting the program needs no connection, so it must not reach the old library.
  EXPECT_FALSE(pda_.Ejecuta_Programa("x"));
  // The fixture's handle still lets the test look into the old library and see that no call
  // reached it.
  EXPECT_TRUE(m_->procesos.empty());
  CRencherRAPI::Nombre_Biblioteca = TEST_RAPI_LIB;
  // The same objects recover once the name is right again, with no need to build new ones.
  EXPECT_TRUE(pda_.Conecta(error)) << error.Texto();
  EXPECT_TRUE(pda_.Ejecuta_Programa("x"));
  EXPECT_EQ(m_->procesos.size(), 1u);
}

TEST_F(PocketPC, ConnectingReadsVetraPocketsSettings) {
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    const char* error;
  };
  const Caso casos[] = {
      {"no handheld", [&] { m_->resultado_inicio = -5; }, "PocketPC device not found."},
      {"not installed", [&] { m_->registro.erase("General\\Path_EXE"); },
       "VetraPocket not found in the PocketPC device"},
      {"no map folders", [&] { m_->registro.erase("Directorios\\Maps2"); },
       "VetraPocket folders not found in the PocketPC device"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The whole registry is saved and put back around each case, so every case fails for its own
    // reason alone and the connection after the loop finds everything in place.
    const auto registro = m_->registro;
    c.prepara();
    DString error;
    EXPECT_FALSE(pda_.Conecta(error));
    EXPECT_STREQ(error.Texto(), c.error);
    m_->registro = registro;
    m_->resultado_inicio = 0;
  }
  DString error;
  ASSERT_TRUE(pda_.Conecta(error)) << error.Texto();
  EXPECT_STREQ(pda_.Carpeta_Programa.Texto(), "\\Program Files\\VetraPocket");
  EXPECT_STREQ(pda_.Carpeta_Tracks.Texto(), "\\Storage\\Tracks");
  ASSERT_EQ(pda_.Carpetas_Mapas.Num_Elems(), 2);  // the empty part is dropped
  DString c;
  // Kind 2 gives the first of the map folders, and kind 4 a folder under the program's.
  const std::pair<int, const char*> tipos[] = {{1, "\\Storage\\Tracks"}, {2, "\\Storage\\Maps"},
                                               {3, "\\Program Files\\VetraPocket"},
                                               {4, "\\Program Files\\VetraPocket\\polars"}};
  for (const auto& [tipo, carpeta] : tipos) {
    ASSERT_TRUE(pda_.Carpeta(tipo, c));
    EXPECT_STREQ(c.Texto(), carpeta);
  }
  TStringNomFitx n;
  pda_.Nombre_En_PDA("vuelo.igc", 1, n);
  EXPECT_STREQ(n.Texto(), "\\Storage\\Tracks\\vuelo.igc");
}

TEST_F(PocketPC, TheFolderChoiceShowsTheFreeSpace) {
  DString error;
  ASSERT_TRUE(pda_.Conecta(error));
  // Free space is in bytes: 1536000 is shown as 1500 Kb and 3145728 as 3 Mb.
  m_->libre["\\Storage\\Maps"] = 1500 * 1024;
  m_->libre["\\SD\\Maps"] = 3 * 1024 * 1024;
  std::vector<std::string> vistas;
  // Captured by reference, so that changing it later changes the answer of the question already
  // set.
  int respuesta = 1;
  TCommPDA::Pon_Pregunta_Lista([&](const Vector<DString>& items, const char* pregunta, int indice, const char*) {
    for (int i = items.Primer_Indice(); i < items.Primer_Indice() + items.Num_Elems(); ++i)
      vistas.push_back(items.Elem_Const(i).Texto());
    EXPECT_STREQ(pregunta, "Select folder in the PocketPC...");
    EXPECT_EQ(indice, -1);
    return respuesta;
  });
  DString carpeta;
  ASSERT_TRUE(pda_.Elige_Carpeta(carpeta));
  // Answer 1 is the second folder, as answers count from 0. An answer of -1, tried below, means
  // that nothing was chosen.
  EXPECT_STREQ(carpeta.Texto(), "\\SD\\Maps");
  EXPECT_EQ(vistas, (std::vector<std::string>{"\\Storage\\Maps   (1500 Kb free)", "\\SD\\Maps   (3 Mb free)"}));
  respuesta = -1;
  EXPECT_FALSE(pda_.Elige_Carpeta(carpeta));
  // The free space comes from the library in VetraPocket's folder.
  EXPECT_EQ(m_->invocaciones.front(), "\\Program Files\\VetraPocket\\VetraPORT.dll|GetDiskFreeSpaceQorCe");
}

TEST_F(PocketPC, CopiesToTheHandheldInBlocksWithTheirTimes) {
  DString error;
  ASSERT_TRUE(pda_.Conecta(error));
  const std::string pc = dir_.File("mapa.bin");
  std::string bytes(250000, '\0');
  // The pattern repeats every 256 bytes and 100000 is not a multiple of 256, so a block written
  // twice or out of order would change the contents.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  test::Write_File(pc, bytes);
  // Access time first, then modification time. They differ so that the check below can tell which
  // of the two was carried over.
  const timespec t[2] = {{1500000000, 0}, {1600000000, 0}};
  utimensat(AT_FDCWD, pc.c_str(), t, 0);
  // An older, longer file of that name must not keep its tail.
  test::Write_File(En_Mano("\\Storage\\Maps\\mapa.bin"), std::string(400000, 'x'));
  TMonitorProc monitor;
  ASSERT_TRUE(pda_.Copia_A_PDA(pc.c_str(), "\\Storage\\Maps\\mapa.bin", &monitor, error)) << error.Texto();
  EXPECT_EQ(test::Read_File(En_Mano("\\Storage\\Maps\\mapa.bin")), bytes);
  // 250000 bytes make two full blocks of 100000 and a last one of 50000.
  EXPECT_EQ(m_->escrituras, (std::vector<uint32_t>{100000, 100000, 50000}));
  EXPECT_EQ(Mtime(En_Mano("\\Storage\\Maps\\mapa.bin")), 1600000000);
  EXPECT_EQ(monitor.Posicion, 250000);

  // Free space: 0 (unknown) never blocks; less than the file and its margin does.
  m_->libre["\\Storage\\Maps"] = 250000 + 99999;
  EXPECT_FALSE(pda_.Copia_A_PDA(pc.c_str(), "\\Storage\\Maps\\otro.bin", nullptr, error));
  EXPECT_STREQ(error.Texto(), "There is not enough space in the PocketPC for this file");
  EXPECT_FALSE(fs::exists(En_Mano("\\Storage\\Maps\\otro.bin")));
  // Exactly the file's 250000 bytes plus a margin of 100000, which is enough; one byte less was
  // refused above, before anything was created on the handheld.
  m_->libre["\\Storage\\Maps"] = 250000 + 100000;
  EXPECT_TRUE(pda_.Copia_A_PDA(pc.c_str(), "\\Storage\\Maps\\otro.bin", nullptr, error));

  // Lets one write through, so a copy that needs three fails after its first block.
  m_->escrituras_buenas = 1;
  EXPECT_FALSE(pda_.Copia_A_PDA(pc.c_str(), "\\Storage\\Maps\\tercero.bin", nullptr, error));
  EXPECT_STREQ(error.Texto(), "Error Writing file in PocketPC device.");
  m_->escrituras_buenas = -1;
  EXPECT_FALSE(pda_.Copia_A_PDA(pc.c_str(), "\\Locked\\x.bin", nullptr, error));
  EXPECT_STREQ(error.Texto(),
               "Error Creating the file in the device. \\Locked\\x.bin   If you are saving it into a SD card, verify "
               "it is not locked");
  EXPECT_FALSE(pda_.Copia_A_PDA(dir_.File("no.bin").c_str(), "\\Storage\\x", nullptr, error));
  EXPECT_EQ(std::string(error.Texto()), "Error opening PC file: " + dir_.File("no.bin"));
}

TEST_F(PocketPC, CopiesFromTheHandheldWholeOrNotAtAll) {
  DString error;
  ASSERT_TRUE(pda_.Conecta(error));
  const std::string mano = En_Mano("\\Storage\\Tracks\\vuelo.igc");
  std::string bytes;
  for (int i = 0; i < 2500; ++i) bytes += char('A' + i % 26);
  test::Write_File(mano, bytes);
  // The second value, the modification time, is the one the PC copy must end up with.
  const timespec t[2] = {{1400000000, 0}, {1450000000, 0}};
  utimensat(AT_FDCWD, mano.c_str(), t, 0);
  const std::string pc = dir_.File("vuelo.igc");
  ASSERT_TRUE(pda_.Copia_De_PDA("\\Storage\\Tracks\\vuelo.igc", pc.c_str(), nullptr, error)) << error.Texto();
  EXPECT_EQ(test::Read_File(pc), bytes);
  EXPECT_EQ(Mtime(pc), 1450000000);
  // A missing handheld file is an error, and is not created there.
  EXPECT_FALSE(pda_.Copia_De_PDA("\\Storage\\Tracks\\no.igc", dir_.File("no.igc").c_str(), nullptr, error));
  EXPECT_STREQ(error.Texto(), "Error CeCreateFile \\Storage\\Tracks\\no.igc");
  EXPECT_FALSE(fs::exists(En_Mano("\\Storage\\Tracks\\no.igc")));
  EXPECT_FALSE(fs::exists(dir_.File("no.igc")));
  // A read that fails half-way leaves the PC file as it was.
  test::Write_File(pc, "previous");
  // One read works and the next fails, so the copy breaks off with part of the data already
  // received.
  m_->lecturas_buenas = 1;
  EXPECT_FALSE(pda_.Copia_De_PDA("\\Storage\\Tracks\\vuelo.igc", pc.c_str(), nullptr, error));
  EXPECT_EQ(test::Read_File(pc), "previous");
  // The partial data must not stay behind under the temporary name either.
  EXPECT_FALSE(fs::exists(pc + ".$$$"));
}

TEST_F(PocketPC, SendingListingDeletingAndNmea) {
  const std::string a = dir_.File("a.imp"), b = dir_.File("b.jpg");
  test::Write_File(a, "IMP");
  test::Write_File(b, std::string(1000, 'j'));
  // Answer 1 picks the second map folder, \SD\Maps, and both files have to land there.
  TCommPDA::Pon_Pregunta_Lista([](const Vector<DString>&, const char*, int, const char*) { return 1; });
  DString error;
  // Kind 5 asks for the folder first; the start flag opens the first file in VetraPocket.
  ASSERT_TRUE(pda_.Envia(Nombres({a, b}), nullptr, TCommPDA::CARPETA_ELEGIDA, error, true)) << error.Texto();
  EXPECT_EQ(test::Read_File(En_Mano("\\SD\\Maps\\a.imp")), "IMP");
  EXPECT_EQ(test::Read_File(En_Mano("\\SD\\Maps\\b.jpg")), std::string(1000, 'j'));
  // Two files were sent but the program is started once, with the first file's handheld name as
  // its argument.
  EXPECT_EQ(m_->procesos,
            (std::vector<std::string>{"\\Program Files\\VetraPocket\\VetraPocket.exe|\\SD\\Maps\\a.imp"}));

  // Listing leaves folders out and gives full handheld names.
  test::Write_File(En_Mano("\\Storage\\Tracks\\uno.TRK"), "t");
  test::Write_File(En_Mano("\\Storage\\Tracks\\dos.igc"), "i");
  test::Write_File(En_Mano("\\Storage\\Tracks\\tres.txt"), "x");
  Vector<TStringNomFitx> lista(10, 10);
  ASSERT_TRUE(pda_.Lista_Carpeta(TCommPDA::CARPETA_TRACKS, lista, error)) << error.Texto();
  auto nombres = Textos(lista);
  // Sorted because a folder's files come in no fixed order.
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"\\Storage\\Tracks\\dos.igc", "\\Storage\\Tracks\\tres.txt",
                                               "\\Storage\\Tracks\\uno.TRK"}));
  Vector<TStringNomFitx> nada(1, 1);
  EXPECT_FALSE(pda_.Lista_Ficheros("\\Nowhere", nada, error));
  EXPECT_STREQ(error.Texto(), "RAPI: Files Not found");

  // The tracks come into temporary files of their own extension.
  Vector<TStringNomFitx> tracks(4, 4);
  ASSERT_TRUE(pda_.Recibe_Tracks(tracks, error));
  ASSERT_EQ(tracks.Num_Elems(), 2);
  std::vector<std::string> contenidos;
  // Each content is joined to its file's extension, so a track saved under the wrong extension
  // would show. The temporary files are deleted here, as soon as they have been read.
  for (const auto& t : Textos(tracks)) {
    contenidos.push_back(test::Read_File(t) + fs::path(t).extension().string());
    Gestor_Temporales.Borra_Temporal(t.c_str());
  }
  std::sort(contenidos.begin(), contenidos.end());
  EXPECT_EQ(contenidos, (std::vector<std::string>{"i.igc", "t.TRK"}));

  // Deleting stops at the first name that fails.
  EXPECT_FALSE(pda_.Borra(Nombres({"\\Storage\\Tracks\\uno.TRK", "\\Storage\\Tracks\\none", "\\Storage\\Tracks\\dos.igc"}),
                          error));
  EXPECT_STREQ(error.Texto(), "RAPI: Error deleting \\Storage\\Tracks\\none");
  EXPECT_FALSE(fs::exists(En_Mano("\\Storage\\Tracks\\uno.TRK")));
  EXPECT_TRUE(fs::exists(En_Mano("\\Storage\\Tracks\\dos.igc")));

  // Two sentences in one text must reach the handheld as a single call, unsplit and with their
  // line ends.
  ASSERT_TRUE(pda_.Envia_NMEA("$GPGGA,1\r\n$GPGGA,2\r\n", error));
  EXPECT_EQ(m_->nmea, (std::vector<std::string>{"$GPGGA,1\r\n$GPGGA,2\r\n"}));
  m_->con_vetraport = false;
  EXPECT_FALSE(pda_.Envia_NMEA("$GPGGA", error));
  EXPECT_STREQ(error.Texto(), "VetraPocket not found in your PocketPC (CeRapiInvoke-SendNMEACe)");
}

TEST(PocketPCTexto, Utf16BothWays) {
  const char* texto = "Pic d'Ané \xF0\x9F\x97\xBB";
  const std::u16string u = A_UTF16(texto);
  // Ten characters up to and including the second space, é among them as a single unit, and two
  // units for the mountain.
  EXPECT_EQ(u.size(), 12u);  // the mountain needs a surrogate pair
  // A limit beyond the text stops at its terminating zero; the limit of 3 below cuts after three
  // UTF-16 units.
  EXPECT_EQ(De_UTF16(u.c_str(), 100), texto);
  EXPECT_EQ(De_UTF16(u.c_str(), 3), "Pic");
}

}  // namespace
