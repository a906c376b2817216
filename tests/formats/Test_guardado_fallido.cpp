// Saves that cannot be made: a read-only IGC file is refused like every
// other format's, a link stays a link and the file keeps its permissions;
// a write that fails half-way (past a file-size limit) leaves the old file
// and says what the system said, with the file's name.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Formatos_util.h"
#include "Perfil.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

namespace {

void Llena(TVolGPS& v, int n) {
  for (int i = 0; i < n; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25 + i * 0.0001, 41.5, 100.f + i % 50);
    p.Alt_GPS = 100.f + i % 50;
    p.Alt_Baro = 98.f + i % 50;
    p.Hora = Utc(2005, 3, 7, 10, 0, 0);
    p.Hora.Suma(TDifTemps(double(i)));
  }
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
}

void Llena(TBalizas& l, int n) {
  for (int i = 0; i < n; ++i) {
    auto* b = new TBaliza(&l);
    b->Nombre_Baliza = ("WPT" + std::to_string(i)).c_str();
    b->Coord = TPuntoCoord(2.25 + i * 0.001, 41.5, 100);
    l.Inserta_Baliza(b, -1, false);
  }
}

int Modo(const std::string& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(GuardadoFallido, IgcOverAReadOnlyFileIsRefused) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  const std::string f = d.File("vuelo.igc");
  test::Write_File(f, "precious");
  ASSERT_EQ(::chmod(f.c_str(), 0444), 0);
  TVolGPS v(nullptr);
  Llena(v, 10);
  DString error;
  EXPECT_FALSE(v.Gravate_Como(f.c_str(), error, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Error, the " + f + " file is read only");
  EXPECT_EQ(test::Read_File(f), "precious");
  EXPECT_EQ(Modo(f), 0444);
  EXPECT_FALSE(std::filesystem::exists(f + ".tmp"));
}

TEST(GuardadoFallido, IgcSaveKeepsALinkAndThePermissions) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  const std::string real = d.File("real.igc"), enlace = d.File("enlace.igc");
  test::Write_File(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.igc", enlace.c_str()), 0);
  TVolGPS v(nullptr);
  Llena(v, 10);
  DString error;
  ASSERT_TRUE(v.Gravate_Como(enlace.c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(std::filesystem::is_symlink(enlace));
  EXPECT_EQ(test::Read_File(real).substr(0, 1), "A");  // an IGC file now
  EXPECT_EQ(Modo(real), 0640);
  EXPECT_STREQ(v.Fichero.Texto(), enlace.c_str());
  // The same through the common safe save (TRK).
  const std::string trk = d.File("real.trk"), enlace_trk = d.File("enlace.trk");
  test::Write_File(trk, "old");
  ASSERT_EQ(::chmod(trk.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("real.trk", enlace_trk.c_str()), 0);
  ASSERT_TRUE(v.Gravate_Como(enlace_trk.c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(std::filesystem::is_symlink(enlace_trk));
  EXPECT_NE(test::Read_File(trk), "old");
  EXPECT_EQ(Modo(trk), 0600);
}

// Past a file-size limit every write fails with EFBIG ("File too large"), as
// a full disk fails with ENOSPC: the same path. The file was created, so the
// text names the system's reason, not the creation.
TEST(GuardadoFallido, AWriteThatFailsSaysWhatTheSystemSaidWithTheName) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  Llena(v, 3000);
  TBalizas l(nullptr);
  Llena(l, 400);
  TRuta ruta(nullptr);
  for (int i = 0; i < 400; ++i) ruta.Anyade_Baliza(TPuntoCoord(2.25 + i * 0.001, 41.5, 100), nullptr);
  TPerfil perfil;
  for (int i = 0; i < 400; ++i)
    perfil.Tracks.Inserta(new TStringNomFitx(("/home/user/tracks/flight_" + std::to_string(i) + ".trk").c_str()));
  using TGraba = std::function<bool(const char*, DString&)>;
  const TGraba track = [&](const char* f, DString& e) { return v.Gravate_Como(f, e, nullptr); };
  const TGraba balizas = [&](const char* f, DString& e) { return l.Gravate_Como(f, e, nullptr); };
  const TGraba rte = [&](const char* f, DString& e) { return ruta.Gravate_Como(f, e, nullptr); };
  const TGraba cjt = [&](const char* f, DString& e) { return TPerfil::Graba_CJT(perfil, f, e); };
  struct Caso {
    const char* nombre;
    const TGraba& graba;
  };
  const Caso casos[] = {{"t.igc", track},   {"t.trk", track}, {"t.gpx", track}, {"t.kml", track},
                        {"w.wpt", balizas}, {"w.gpx", balizas}, {"r.rte", rte}, {"p.cjt", cjt}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = d.File(c.nombre);
    test::Write_File(f, "precious");
    struct rlimit antes;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    auto anterior = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = antes;
    lim.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    DString error;
    const bool ok = c.graba(f.c_str(), error);
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::signal(SIGXFSZ, anterior);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::string(error.Texto()), "Error writing file " + f + ": File too large");
    EXPECT_EQ(test::Read_File(f), "precious");
    for (const char* resto : {".tmp", ".$$$", ".tmp.$$$"})
      EXPECT_FALSE(std::filesystem::exists(f + resto)) << resto;
  }
}

}  // namespace
