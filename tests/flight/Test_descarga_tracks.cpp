// Tracks of the track server, fetched from a loopback HTTP server, and the
// names of the server's logbooks.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Cabecera_vol.h"
#include "Descarga_tracks.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"
#include "Servidor_http.h"
#include "Zip_qor.h"

namespace {

// Two fixes 30 seconds apart, a number that the flight book test below relies on. The CRLFs are
// part of what is compared, so a download must return the text unchanged.
const std::string kIGC_Servidor =
    "AXXXtrack7\r\nHFDTE140626\r\n"
    "B1000004200000N00100000EA0100001000\r\n"
    "B1000304200600N00100600EA0110001100\r\n";

// Points TMPDIR at a directory of its own, so that files left behind by a download can be counted
// after success and failure alike.
class DescargaTracks : public logbook_test::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // The value is copied at once, because the setenv call below may invalidate the pointer that
    // getenv returned. An empty tmpdir_ afterwards stands for a variable that was not set.
    const char* t = std::getenv("TMPDIR");
    if (t) tmpdir_ = t;
    setenv("TMPDIR", temporales_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (tmpdir_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmpdir_.c_str(), 1);
    Base::TearDown();
  }
  // A zip of these (entry name, text) pairs.
  std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas) {
    // The sources get numbered names, independent of the entry names, so an entry such as
    // "../evil.igc" never becomes a path on disk here.
    std::vector<std::pair<std::string, std::string>> lista;
    int n = 0;
    for (const auto& [nombre, texto] : entradas) {
      const std::string fuente = dir_.File("fuente" + std::to_string(n++));
      test::Write_File(fuente, texto);
      lista.emplace_back(nombre, fuente);
    }
    const std::string zip = dir_.File("z.zip");
    // Every call reuses z.zip, so the previous archive is removed first. The caller gets the bytes
    // and not the path, which lets several archives be served in one test.
    std::remove(zip.c_str());
    EXPECT_TRUE(Crea_Zip_Lista(zip.c_str(), lista));
    return test::Read_File(zip);
  }
  void Servidor(const std::string& base, const std::string& externos) {
    config->Graba_Valor("Logbook", "Track_Server_Url", base.c_str());
    config->Graba_Valor("Logbook", "Track_Server_Host", externos.c_str());
  }
  int Temporales_Restantes() {
    int n = 0;
    DIR* d = opendir(temporales_.Path().c_str());
    // If the directory cannot be opened, the loop ends at once and the count is 0.
    while (dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.') ++n;
    if (d) closedir(d);
    return n;
  }
  test::Temp_Dir temporales_;
  std::string tmpdir_;
};

// Passing null as the third argument asks for a single read: extern.dat is requested first, with
// the full track address in its query, and only then the archive. The entry taken is the one named
// after the archive, track7.igc for track7.zip, even though it is not the first.
TEST_F(DescargaTracks, TheIgcEntryOfTheZipIsReadAfterTheExternalTrackRequest) {
  test::Servidor_HTTP s;
  // The archive also brings a path of its own: it is never used.
  s.Ruta("/trailhub/track7.zip", Zip({{"../evil.igc", "BAD"}, {"track7.igc", kIGC_Servidor}}));
  s.Ruta("/trailhub/extern.dat", std::string("OK"));
  Servidor(s.Url("/trailhub/"), s.Base());
  TCabeceraVol v(nullptr);
  v.Id_Vuelo = 7;
  v.Url_Servidor.Asigna_Texto("track7.zip");
  DString datos, formato, error;
  ASSERT_TRUE(Descarga_Track_Vuelo(v, nullptr, nullptr, datos, formato, error)) << error.Texto();
  EXPECT_EQ(std::string(datos.Texto()), kIGC_Servidor);
  EXPECT_STREQ(formato.Texto(), "IGC");
  const auto r = s.Registro();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].ruta, "/trailhub/extern.dat?client=Senderix&ext=" + s.Url("/trailhub/track7.zip"));
  EXPECT_EQ(r[1].ruta, "/trailhub/track7.zip");
  EXPECT_EQ(Temporales_Restantes(), 0);
  EXPECT_EQ(::access(dir_.File("evil.igc").c_str(), F_OK), -1);
}

// A text such as "1/3" marks a batch read. It makes one request instead of two, carries the client
// name on the track address itself, and works with the external host setting empty. The entry name
// is matched without regard to case.
TEST_F(DescargaTracks, ABatchReadSkipsTheRequestAndNamesTheClient) {
  test::Servidor_HTTP s;
  s.Ruta("/trailhub/2007/track7.zip", Zip({{"TRACK7.IGC", kIGC_Servidor}}));
  Servidor(s.Url("/trailhub/"), "");
  TCabeceraVol v(nullptr);
  v.Url_Servidor.Asigna_Texto("2007/track7.zip");
  DString datos, formato, error;
  ASSERT_TRUE(Descarga_Track_Vuelo(v, nullptr, "1/3", datos, formato, error)) << error.Texto();
  EXPECT_EQ(std::string(datos.Texto()), kIGC_Servidor);
  ASSERT_EQ(s.Peticiones(), 1);
  EXPECT_EQ(s.Ultima_Ruta(), "/trailhub/2007/track7.zip?client=Senderix");
  // A plain IGC address is read as it comes.
  s.Ruta("/trailhub/a.igc", kIGC_Servidor);
  v.Url_Servidor.Asigna_Texto("a.igc");
  ASSERT_TRUE(Descarga_Track_Vuelo(v, nullptr, "2/3", datos, formato, error)) << error.Texto();
  EXPECT_EQ(std::string(datos.Texto()), kIGC_Servidor);
  EXPECT_EQ(Temporales_Restantes(), 0);
}

TEST_F(DescargaTracks, FailuresAnswerFalseAndLeaveNoFiles) {
  test::Servidor_HTTP s;
  s.Ruta("/trailhub/other.zip", Zip({{"track7.igc", kIGC_Servidor}}));
  test::Respuesta_HTTP no;
  no.estado = 404;
  no.razon = "Not Found";
  no.cuerpo = "none";
  s.Ruta("/trailhub/gone.zip", no);
  // This answer matters only for single reads, since batch reads never ask for extern.dat.
  s.Ruta("/trailhub/extern.dat", no);
  const struct {
    const char* url;
    const char* externos;  // "-": the server itself
    const char* texto;     // in the error
  } casos[] = {
      {"other.zip", "", "has no entry other.igc"},
      {"gone.zip", "", ""},
      {"other.zip", "-", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.url);
    Servidor(s.Url("/trailhub/"), std::string(c.externos) == "-" ? s.Base() : c.externos);
    TCabeceraVol v(nullptr);
    v.Url_Servidor.Asigna_Texto(c.url);
    DString datos, formato, error;
    EXPECT_FALSE(Descarga_Track_Vuelo(v, nullptr, "1/1", datos, formato, error));
    // The same archive is now tried as a single read, where the external request is answered with
    // 404.
    if (std::string(c.externos) == "-") EXPECT_FALSE(Descarga_Track_Vuelo(v, nullptr, nullptr, datos, formato, error));
    // An empty expected text is found in any message, so those cases check only that the call
    // fails.
    EXPECT_NE(std::string(error.Texto()).find(c.texto), std::string::npos) << error.Texto();
    EXPECT_TRUE(datos.Es_Vacia());
    EXPECT_EQ(Temporales_Restantes(), 0);
  }
  // Without the settings nothing is fetched and the text says why.
  const int antes = s.Peticiones();
  Servidor("", "");
  TCabeceraVol v(nullptr);
  v.Id_Vuelo = 3;
  v.Url_Servidor.Asigna_Texto("other.zip");
  DString datos, formato, error;
  EXPECT_FALSE(Descarga_Track_Vuelo(v, nullptr, nullptr, datos, formato, error));
  EXPECT_NE(std::string(error.Texto()).find("Track_Server_Url"), std::string::npos) << error.Texto();
  // With the base address back, the single read is still refused, because it also needs the
  // external host.
  Servidor(s.Url("/trailhub/"), "");
  EXPECT_FALSE(Descarga_Track_Vuelo(v, nullptr, nullptr, datos, formato, error));
  EXPECT_NE(std::string(error.Texto()).find("Track_Server_Host"), std::string::npos) << error.Texto();
  EXPECT_EQ(s.Peticiones(), antes);
}

TEST_F(DescargaTracks, ABookFlightOnTheServerReadsItsTrackAndAShortOneIsManual) {
  test::Servidor_HTTP s;
  s.Ruta("/trailhub/track7.zip", Zip({{"track7.igc", kIGC_Servidor}}));
  Servidor(s.Url("/trailhub/"), s.Base());
  s.Ruta("/trailhub/extern.dat", std::string("OK"));
  const std::string f = dir_.File("S.FBK");
  // A minimal book: a 48-byte header followed by 8 bytes of data, which is where Offset_Datos
  // points. The length is passed explicitly because the literal contains zero bytes and would
  // otherwise end at the first one.
  std::string libro(48, '\0');
  libro[0] = 1;
  libro[4] = 48;
  libro += std::string("\0\0\0\0\3\0\0\0", 8);
  test::Write_File(f, libro);
  TLibro_de_Vuelos l;
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error)) << error.Texto();
  auto* v = new TCabeceraVol(&l);
  v->Id_Vuelo = 1;
  v->Offset_Datos = 48;
  v->Url_Servidor.Asigna_Texto("track7.zip");
  l.Vuelos.Inserta(v);
  TVolGPS t(nullptr);
  ASSERT_TRUE(l.Lee_Track_Vuelo(0, t, error, nullptr)) << error.Texto();
  EXPECT_EQ(t.Num_Puntos(), 2);
  // Reading the track also updates the flight's entry in the book: with only two fixes it is
  // marked as manual.
  EXPECT_TRUE(v->Manual);
  EXPECT_STREQ(t.Fichero.Texto(), ("FBK:" + f + "|1").c_str());
}

// The name is the folder, the country, an activity suffix and .mdb. Blanks in the country become
// underscores, Switzerland is written "swiss", and wing texts are compared without regard to case,
// so "parapente" and "PARAGLIDING" both give PG. An activity without a suffix, such as "Glider",
// answers false.
TEST_F(DescargaTracks, ServerLogbookNamesFollowCountryAndActivity) {
  // The folder ends with its own separator, and the expected names show the file name following it
  // directly.
  config->Graba_Valor("Logbook", "Server_Logbooks_Folder", "i:\\Marketting\\web\\trailhub\\");
  const struct {
    const char* pais;
    const char* ala;
    const char* nombre;  // null: none
  } casos[] = {
      {"Switzerland", "parapente", "i:\\Marketting\\web\\trailhub\\swiss_PG.mdb"},
      {"United States", "Hangliding", "i:\\Marketting\\web\\trailhub\\United_States_HG.mdb"},
      {"Spain", "PARAGLIDING", "i:\\Marketting\\web\\trailhub\\Spain_PG.mdb"},
      {"France", "Mountain Bike", "i:\\Marketting\\web\\trailhub\\France_MB.mdb"},
      {"Spain", "4x4", "i:\\Marketting\\web\\trailhub\\Spain_4x4.mdb"},
      {"Italy", "Glider", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ala);
    TVolGPS t(nullptr);
    t.Tipo_Ala.Asigna_Texto(c.ala);
    DString n;
    EXPECT_EQ(Nombre_Libro_Actividad(n, c.pais, t), c.nombre != nullptr);
    if (c.nombre) EXPECT_STREQ(n.Texto(), c.nombre);
  }
}

}  // namespace
