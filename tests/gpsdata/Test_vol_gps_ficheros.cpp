// Opening and saving tracks by extension through the registered formats.
#include <gtest/gtest.h>

#include <string>

#include "Nom_fitx.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"
#include "Zip_qor.h"

namespace {

// Each test installs what it needs; the registry is emptied again afterwards
// so that no test sees another's formats.
class Formatos : public ::testing::Test {
 protected:
  // The reader and writer registry outlives a test, and many of the lambdas registered below
  // capture the test's local variables by reference. Leaving one registered would let a later test
  // call into variables that no longer exist. A test that registers another extension must add it
  // to this list.
  void TearDown() override {
    for (const char* e : {"IGC", "GPX", "TXT", "XYZ", "DXF", "LOG"}) {
      Registra_Lector_Track(e, nullptr);
      Registra_Escritor_Track(e, nullptr);
    }
    Registra_Libro_Vuelos(nullptr, nullptr);
    Registra_Anexado_Track(nullptr);
  }
  test::Temp_Dir dir;
};

// A reader that adds one point and remembers what it was asked.
struct Lector_Prueba {
  // Where the outcome is written. These are pointers because the reader is handed to the registry
  // as a temporary and its call operator is const, so the test can only see results that land in
  // its own variables.
  std::string* fichero;
  bool* limites;
  std::string contenido;  // when not empty: the file must hold it
  // The name and the flag are noted before anything can fail, so a test can tell which file was
  // asked for even after an error. The content check comes before the point is added, so a refused
  // file leaves the track without a new point.
  bool operator()(TVolGPS& v, const DString& f, DString& error, bool solo_limites) const {
    *fichero = f.Texto();
    *limites = solo_limites;
    if (!contenido.empty() && test::Read_File(f.Texto()) != contenido) {
      error = "wrong content";
      return false;
    }
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.0, 41.0, 100);
    p.Hora = TTempsUTC::TTempsUTC_Fecha(2020, 1, 1, 10, 0, 0);
    return true;
  }
};

TEST_F(Formatos, OpenChoosesTheRegisteredReaderIgnoringCaseAndRecalculates) {
  std::string f;
  bool limites = true;
  // Registered in lower case without a dot and removed further down as ".GPX": neither case nor a
  // leading dot makes a difference to the registry.
  Registra_Lector_Track("gpx", Lector_Prueba{&f, &limites, ""});
  for (const char* nombre : {"/x/a.GPX", "/x/b.gpx"}) {
    TVolGPS v(nullptr);
    DString error;
    ASSERT_TRUE(v.Abre(nombre, error, nullptr)) << nombre;
    EXPECT_EQ(f, nombre);
    EXPECT_FALSE(limites);
    EXPECT_FALSE(v.Recalculo_Pendiente);  // recalculated after the read
    EXPECT_STREQ(v.Fichero.Texto(), nombre);
  }
  TVolGPS v(nullptr);
  DString error;
  // The last argument, 1, reaches the reader as solo_limites; the plain Abre above passes false.
  ASSERT_TRUE(v.Abre_Ex("/x/c.Gpx", error, nullptr, 1));
  EXPECT_TRUE(limites);
  // A later registration replaces the reader; an empty one removes it.
  Registra_Lector_Track(".GPX", nullptr);
  EXPECT_FALSE(Lector_Track("gpx"));
}

// A reader that ends with its own recalculation is not recalculated again
// (the sentinel it leaves in the totals survives); one that changes the track
// after recalculating is, and the totals then cover every point.
TEST_F(Formatos, OpenRecalculatesOnceAfterAReaderThatRecalculated) {
  struct Caso {
    bool cambia_despues;
    double distancia;  // < 0: the sentinel, else at least this much
  };
  // The first two points lie 0.001 degrees of latitude apart, about 111 m. The limit of 1000 is
  // therefore passed only if the third point, at 41.01, is counted as well.
  for (const Caso c : {Caso{false, -7}, Caso{true, 1000}}) {
    Registra_Lector_Track("GPX", [c](TVolGPS& v, const DString&, DString&, bool) {
      for (int i = 0; i < 2; ++i) {
        TPuntVol& p = v.Puntos.Nuevo_Elem();
        p.Asigna_Padre(&v);
        p.Coord = TPuntoCoord(2.0, 41.0 + 0.001 * i, 100);
        p.Hora = TTempsUTC::TTempsUTC_Fecha(2020, 1, 1, 10, 0, 10 * i);
      }
      v.Recalculo_Pendiente = true;
      v.Recalculate(true);
      // No real distance is negative, so finding -7 after the opening shows that nothing worked
      // out the totals again.
      v.Distancia_2D = -7;
      if (c.cambia_despues) {
        // Only this case touches the track after its totals were made, so here the -7 has to give
        // way to a real distance.
        TPuntVol& p = v.Puntos.Nuevo_Elem();
        p.Asigna_Padre(&v);
        p.Coord = TPuntoCoord(2.0, 41.01, 100);
        p.Hora = TTempsUTC::TTempsUTC_Fecha(2020, 1, 1, 10, 0, 30);
        v.Marca_Modificado();
      }
      return true;
    });
    TVolGPS v(nullptr);
    DString error;
    ASSERT_TRUE(v.Abre("/x/a.gpx", error, nullptr)) << c.cambia_despues;
    EXPECT_FALSE(v.Recalculo_Pendiente);
    if (c.distancia < 0)
      EXPECT_EQ(v.Distancia_Total(), c.distancia);
    else
      EXPECT_GT(v.Distancia_Total(), c.distancia);  // 41.0 to 41.01: about 1,110 m
  }
}

// No reader is registered here, so every opening fails, but not in the same way: an extension
// nobody knows, known formats without a reader, and one that fails with an empty message. The
// track takes the requested name in each case.
TEST_F(Formatos, OpenFailures) {
  struct Caso {
    const char* nombre;
    const char* error;
  };
  const Caso casos[] = {
      {"/x/a.qqq", "Unknown file format opening track: /x/a.qqq"},
      {"/x/a.hrm", "Track file format not available yet: /x/a.hrm"},
      {"/x/a.igc", "Track file format not available yet: /x/a.igc"},
      {"/x/a.igz", "Track file format not available yet: /x/a.igz"},
      {"/x/a.fugawikk", ""},
      {"/x/a.FBK:12", "Track file format not available yet: /x/a.FBK:12"},
  };
  for (const Caso& c : casos) {
    TVolGPS v(nullptr);
    DString error;
    EXPECT_FALSE(v.Abre(c.nombre, error, nullptr)) << c.nombre;
    EXPECT_STREQ(error.Texto(), c.error) << c.nombre;
    EXPECT_STREQ(v.Fichero.Texto(), c.nombre);
  }
}

TEST_F(Formatos, TextExportReadsAsANewTrackFile) {
  std::string f;
  bool limites;
  Registra_Lector_Track("TXT", Lector_Prueba{&f, &limites, ""});
  TVolGPS v(nullptr);
  // Marked as modified beforehand, so that the unmodified state checked below must come from the
  // opening.
  v.Marca_Modificado();
  DString error;
  ASSERT_TRUE(v.Abre("/x/ruta.txt", error, nullptr));
  EXPECT_STREQ(v.Fichero.Texto(), "/x/ruta.TRK");
  EXPECT_FALSE(v.Esta_Modificado());
  EXPECT_TRUE(v.Es_Nuevo());
}

// A name such as "vuelos.FBK:7" means an entry of a logbook, and both reading and saving then go
// through the pair of functions registered here instead of the readers and writers by extension.
TEST_F(Formatos, LogbookEntriesGoToTheLogbook) {
  std::string f;
  bool limites;
  bool op1 = false, op2 = false;
  Registra_Libro_Vuelos(Lector_Prueba{&f, &limites, ""}, [&](TVolGPS&, DString&, bool a, bool b) {
    op1 = a;
    op2 = b;
    return true;
  });
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre("/x/vuelos.FBK:7", error, nullptr));
  EXPECT_EQ(f, "/x/vuelos.FBK:7");
  EXPECT_TRUE(v.Recalculo_Pendiente);  // the logbook's result is returned as it is
  // The name asked for ends in .trk and no writer is registered for it, so success shows that a
  // track opened from the logbook is saved back there. The two flags arrive as true for an
  // ordinary track and false once Es_Track_Movil is set.
  ASSERT_TRUE(v.Gravate_Como("/y/otro.trk", error, nullptr));
  EXPECT_TRUE(op1 && op2);
  v.Es_Track_Movil = true;
  ASSERT_TRUE(v.Gravate_Como("/y/otro.trk", error, nullptr));
  EXPECT_FALSE(op1 || op2);
}

TEST_F(Formatos, SaveDispatch) {
  std::string escrito;
  Registra_Escritor_Track("dxf", [&](TVolGPS&, const DString& f, DString&) {
    escrito = f.Texto();
    return true;
  });
  TVolGPS v(nullptr);
  v.Fichero.Asigna("/x/propio.trk");
  DString error;
  // An export leaves the track's own name alone.
  ASSERT_TRUE(v.Gravate_Como("/y/plano.DXF", error, nullptr));
  EXPECT_EQ(escrito, "/y/plano.DXF");
  EXPECT_STREQ(v.Fichero.Texto(), "/x/propio.trk");

  // The two messages name different files: for an unknown format it is the track's own name, for a
  // known format without a writer it is the requested one.
  EXPECT_FALSE(v.Gravate_Como("/y/t.csv", error, nullptr));
  EXPECT_STREQ(error.Texto(), "Unknown file format saving tracks: /x/propio.trk");
  EXPECT_FALSE(v.Gravate_Como("/y/t.gpx", error, nullptr));
  EXPECT_STREQ(error.Texto(), "Track file format not available yet: /y/t.gpx");

  // Once points were dropped, every save appends, whatever the name.
  int limite = 0;
  Registra_Anexado_Track([&](TVolGPS&, const DString& f, DString&, int l) {
    escrito = f.Texto();
    limite = l;
    return true;
  });
  // The DXF writer is still registered and also fills escrito, so limite is what proves that the
  // appending function ran in its place.
  v.Puntos_Descartados = 5;
  ASSERT_TRUE(v.Gravate_Como("/y/plano.dxf", error, nullptr));
  EXPECT_EQ(limite, 100000);
}

TEST_F(Formatos, IgcSaveReplacesTheFileOnlyAfterAGoodWrite) {
  bool falla = false;
  std::string temporal;
  // Writes its data before it reports a failure, so that the failing case leaves a partial file
  // which the save has to remove.
  Registra_Escritor_Track("IGC", [&](TVolGPS&, const DString& f, DString& error) {
    temporal = f.Texto();
    test::Write_File(f.Texto(), "nuevo");
    if (falla) error = "disk full";
    return !falla;
  });
  const std::string nombre = dir.File("vuelo.igc");
  const std::string final_ = dir.File("vuelo.igc");
  test::Write_File(final_, "viejo");
  TVolGPS v(nullptr);
  DString error;

  falla = true;
  EXPECT_FALSE(v.Gravate_Como(nombre.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "disk full");
  EXPECT_EQ(test::Read_File(final_), "viejo");
  EXPECT_FALSE(TStringNomFitx(temporal).Existe());

  falla = false;
  v.Es_Track_Movil = true;
  ASSERT_TRUE(v.Gravate_Como(nombre.c_str(), error, nullptr)) << error.Texto();
  // The writer gets a temporary name beside the target. After a good write the old file becomes
  // vuelo.bak and the temporary one takes the final name, so a failure before that point cannot
  // damage the old file.
  EXPECT_EQ(temporal, final_ + ".tmp");
  EXPECT_STREQ(v.Fichero.Texto(), final_.c_str());
  EXPECT_EQ(test::Read_File(final_), "nuevo");
  EXPECT_EQ(test::Read_File(dir.File("vuelo.bak")), "viejo");
  EXPECT_FALSE(TStringNomFitx(temporal).Existe());
}

TEST_F(Formatos, IgzReadsTheEntryOfItsNameOrTheFirst) {
  std::string f;
  bool limites;
  Registra_Lector_Track("IGC", Lector_Prueba{&f, &limites, "B-records"});
  const std::string fuente = dir.File("fuente.txt");
  test::Write_File(fuente, "B-records");
  const std::string zip = dir.File("vuelo.igz");
  // The only entry has another name than the archive, so this takes the path that falls back to
  // the first entry.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(zip.c_str(), "otro_nombre.igc", fuente.c_str()));
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(zip.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(v.Num_Puntos(), 1);
  EXPECT_STREQ(v.Fichero.Texto(), zip.c_str());
  EXPECT_TRUE(v.Es_Nuevo());
  EXPECT_FALSE(TStringNomFitx(f).Existe());  // the extracted copy is gone

  // With plain text in place of the archive the failure comes from the unpacking, before the IGC
  // reader could give its own "wrong content".
  test::Write_File(zip, "not a zip");
  EXPECT_FALSE(v.Abre(zip.c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error unziping file in IGZ");
}

}  // namespace
