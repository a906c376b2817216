/*
 * Tests GravateAppendReduciendo, which writes the points later than Hora_Ultimo_Anexado to the end
 * of the track's file and then drops the oldest points from memory down to the given limit. Anyade
 * makes numbered points one second apart, so an expected time or count follows from the index. The
 * tests check the file text against Linea_TRK or a fixed header, or read the file back into a
 * second track. Each one works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "Anexa_track.h"
#include "Formatos_util.h"
#include "Registro_formatos.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

namespace {

// The index i counts from inicio and not from the points in v, so a later call with the same
// inicio goes on with the series even after old points were dropped.
void Anyade(TVolGPS& v, int desde, int n, const TTempsUTC& inicio) {
  for (int i = desde; i < desde + n; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.0 + i * 1e-4, 41.0 + i * 1e-4, 100.f + i);
    p.Alt_GPS = 100.f + i;
    TTempsUTC t = inicio;
    t.Suma(TDifTemps(i));
    p.Hora = t;
  }
}

// The T lines of a TRK text.
int Lineas_T(const std::string& texto) {
  int n = 0;
  size_t i = 0;
  while ((i = texto.find("\nT  ", i)) != std::string::npos) ++n, ++i;
  // The search needs a line break before the T, so a T line at the very start is counted here;
  // rfind from position 0 looks at that place alone.
  return n + (texto.rfind("T  ", 0) == 0 ? 1 : 0);
}

std::string Linea_TRK(const TPuntVol& p) {
  DString l;
  p.Escribe_Linea_TRK(l, 1);
  return std::string(l.Texto()) + "\r\n";
}

}  // namespace

TEST(AnexaTrack, FirstSaveWritesTheFileLaterOnesAppendOnlyNewPoints) {
  test::Temp_Dir d;
  const TTempsUTC t0 = Utc(2021, 6, 1, 10, 0, 0);
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(d.File("live.TRK"));
  Anyade(v, 0, 3, t0);
  DString error;
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  const std::string primero = test::Read_File(d.File("live.TRK"));
  EXPECT_EQ(Lineas_T(primero), 3);
  // The mark is the time of the last point written, and the next append starts after it.
  EXPECT_EQ(v.Hora_Ultimo_Anexado, v.Punto(2).Hora);
  EXPECT_EQ(v.Hora_Primer_Anexado, t0);

  Anyade(v, 3, 2, t0);
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  // Comparing the whole text shows that the first three points stay as they were and that no
  // second header is added.
  EXPECT_EQ(test::Read_File(d.File("live.TRK")), primero + Linea_TRK(v.Punto(3)) + Linea_TRK(v.Punto(4)));
  // Nothing new: nothing written.
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  EXPECT_EQ(Lineas_T(test::Read_File(d.File("live.TRK"))), 5);

  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(d.File("live.TRK").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 5);
  EXPECT_EQ(w.Punto(4).Hora, v.Punto(4).Hora);
}

TEST(AnexaTrack, OldPointsLeaveMemoryOnlyAfterTheyAreInTheFile) {
  test::Temp_Dir d;
  const TTempsUTC t0 = Utc(2021, 6, 1, 10, 0, 0);
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(d.File("live.TRK"));
  Anyade(v, 0, 1500, t0);
  const TTempsUTC inicio = v.Hora_Inicio_UTC();
  DString error;
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  // All 1500 points go to the file, then the oldest 500 leave memory. The new first point is
  // number 500, 500 seconds after 10:00:00, which is 10:08:20.
  EXPECT_EQ(v.Num_Puntos(), 1000);
  EXPECT_EQ(v.Puntos_Descartados, 500);
  EXPECT_EQ(v.Punto(0).Hora, Utc(2021, 6, 1, 10, 8, 20));
  // The start of the flight stays that of the first point saved, though that point is no longer in
  // memory.
  EXPECT_EQ(v.Hora_Inicio_UTC(), inicio);
  Anyade(v, 1500, 10, t0);
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  EXPECT_EQ(v.Num_Puntos(), 1000);
  EXPECT_EQ(v.Puntos_Descartados, 510);
  EXPECT_EQ(Lineas_T(test::Read_File(d.File("live.TRK"))), 1510);

  // A file that cannot take the append: nothing changes.
  const std::string antes = test::Read_File(d.File("live.TRK"));
  ASSERT_EQ(::rename(d.File("live.TRK").c_str(), d.File("moved.TRK").c_str()), 0);
  // A folder under the file's name makes the replacement fail, while the renamed file keeps the
  // old text for the comparison below.
  ASSERT_EQ(::mkdir(d.File("live.TRK").c_str(), 0755), 0);
  Anyade(v, 1510, 5, t0);
  const TTempsUTC marca = v.Hora_Ultimo_Anexado;
  EXPECT_FALSE(GravateAppendReduciendo(v, error, 1000));
  // The file was written beside it; what failed is putting it in place.
  EXPECT_EQ(std::string(error.Texto()), "Error writing file " + d.File("live.TRK") + ": Is a directory");
  // The 1000 points kept plus the 5 unsaved ones: the limit is not applied when the save fails.
  EXPECT_EQ(v.Num_Puntos(), 1005);
  EXPECT_EQ(v.Hora_Ultimo_Anexado, marca);
  EXPECT_EQ(test::Read_File(d.File("moved.TRK")), antes);
}

TEST(AnexaTrack, AnAppendStartsOnALineOfItsOwn) {
  test::Temp_Dir d;
  const TTempsUTC t0 = Utc(2021, 6, 1, 10, 0, 0);
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(d.File("live.TRK"));
  Anyade(v, 0, 2, t0);
  DString error;
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  // A crash left half a record at the end.
  std::string cortado = test::Read_File(d.File("live.TRK"));
  // Takes off the line end and the last five characters of the record, so the file ends in the
  // middle of a line.
  cortado.resize(cortado.size() - 7);
  test::Write_File(d.File("live.TRK"), cortado);
  Anyade(v, 2, 1, t0);
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  EXPECT_EQ(test::Read_File(d.File("live.TRK")), cortado + "\r\n" + Linea_TRK(v.Punto(2)));
}

TEST(AnexaTrack, IgcAppendsAcrossMidnightWithoutASecondDateRecord) {
  test::Temp_Dir d;
  const std::string f = d.File("live.IGC");
  const std::string cabecera = "AXXX001\r\nHFDTE010621\r\nB2359580000000N00000000EA0000000000\r\n";
  test::Write_File(f, cabecera);
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(f);
  Anyade(v, 0, 1, Utc(2021, 6, 1, 23, 59, 58));
  // Index 1 is one second after 23:59:59, so these two points fall at 00:00:00 and 00:00:01 of 2
  // June.
  Anyade(v, 1, 2, Utc(2021, 6, 1, 23, 59, 59));
  // Marks point 0 as already saved, to agree with the B record written by hand above; without this
  // it would be appended again.
  v.Hora_Ultimo_Anexado = v.Punto(0).Hora;
  DString error;
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 1000)) << error.Texto();
  const std::string texto = test::Read_File(f);
  ASSERT_EQ(texto.rfind(cabecera, 0), 0u);
  const std::string anexo = texto.substr(cabecera.size());
  // The time going back tells readers of the new day; a second HFDTE would
  // make some of them count it twice.
  ASSERT_EQ(anexo.rfind("B000000", 0), 0u) << anexo;
  EXPECT_NE(anexo.find("\r\nB000001"), std::string::npos);
  EXPECT_EQ(anexo.find("HFDTE"), std::string::npos);
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 3);
  EXPECT_EQ(w.Punto(2).Hora, Utc(2021, 6, 2, 0, 0, 1));
  // The G record is the signature of an IGC file, and none may follow the appended points.
  EXPECT_EQ(anexo.find("G"), std::string::npos);
  EXPECT_EQ(v.Hora_Ultimo_Anexado, v.Punto(2).Hora);
}

TEST(AnexaTrack, OtherFilesAreSavedWholeUntilPointsWereDropped) {
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(d.File("live.gpx"));
  Anyade(v, 0, 3, Utc(2021, 6, 1, 10, 0, 0));
  // Two points count as gone from memory, so a whole save would write a file without them. The
  // call must refuse and leave both disk and memory alone.
  v.Puntos_Descartados = 2;
  DString error;
  EXPECT_FALSE(GravateAppendReduciendo(v, error, 1000));
  EXPECT_EQ(std::string(error.Texto()), "Error name in GravateAppendReduciendo");
  EXPECT_FALSE(TStringNomFitx(d.File("live.gpx")).Existe());
  EXPECT_EQ(v.Num_Puntos(), 3);
}

TEST(AnexaTrack, SavingATrackThatDroppedPointsAppendsToItsIgcFile) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  const TTempsUTC t0 = Utc(2021, 6, 1, 10, 0, 0);
  TVolGPS v(nullptr);
  v.Fichero = TStringNomFitx(d.File("live.IGC"));
  Anyade(v, 0, 20, t0);
  DString error;
  ASSERT_TRUE(GravateAppendReduciendo(v, error, 10)) << error.Texto();
  EXPECT_EQ(v.Num_Puntos(), 10);
  Anyade(v, 20, 5, t0);
  // Memory holds only 15 of the 25 points here. Saving under the track's own name has to append
  // the last five, as writing the file anew would lose the first ten.
  ASSERT_TRUE(v.Gravate_Como(v.Fichero.Texto(), error, nullptr)) << error.Texto();
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(v.Fichero.Texto(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 25);
  for (int i = 0; i < 25; ++i) {
    TTempsUTC t = t0;
    t.Suma(TDifTemps(i));
    EXPECT_EQ(w.Punto(i).Hora, t) << i;
  }
}
