#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Cabecera_vol.h"
#include "Logbook_util.h"

namespace {

// The Jet logbook's rows as mdbtools 1.0's mdb-export prints them with
// "-b hex" and ISO dates: text quoted, numbers bare, nulls empty, binary
// columns in hex.
const char* const kCabecera =
    "VersionLibroVuelo,SaveTrackMode,CamposTabla,url,Comment\n"
    "3,0,\"130,102,109\",\"\",\"Jet \"\"club\"\" book\"\n";

// Two upper-case digits per byte, high half first. The loop variable must be unsigned: as a signed
// char, 0xD0 would be negative and index before the digit table.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}

// Flight 11 carries this track as hex and flight 13 as quoted text; both must come back from the
// import byte for byte.
const std::string kIGC = "AXXXjet\r\nHFDTE140805\r\nB1210004130000N00200000EA0100001000\r\n";

// One row for each kind of track: 11 in hex, 12 an OLE package, 13 plain text. Row 11 also has a
// comment with a line break and doubled quotes, and rows 12 and 13 leave fields empty for nulls.
// The OLE bytes are given with their length, 18, because a zero byte among them would end the
// string early.
std::string Vuelos() {
  return "Id,IdVuelo,lenf,FormatoFicheroTexto,NumeroVuelo,HoraDespegue,Duracion,HorasAcumuladas,NombreSitio,"
         "Comentario,altura_maxima,max_vario,pasajero,UrlServer,IGCReducido,PilotName,GliderType,GliderId,"
         "IntroDate,distancia_optimizada,puntos_olc,NecesitaRevision,Unknown,FicheroVuelo\n"
         "1,11,0,\"IGC\",1,\"2005-08-14 12:10:00\",3600,,\"Ager\",\"two\nlines, \"\"quoted\"\"\",2100,3.5,,\"\",\"\","
         "\"Joan\",\"PG\",\"X1\",\"2005-08-15 09:00:00\",35000.5,40.25,1,7," +
         Hex(kIGC) +
         "\n"
         "2,12,0,\"IGC\",2,\"2005-08-20 11:00:00\",1800,,\"Organya\",,1500,2,,\"\",\"\",\"Joan\",\"PG\",\"X1\",,,,0,," +
         Hex(std::string("\xD0\xCF\x11\xE0\x00\x01 OLE package", 18)) +
         "\n"
         "3,13,0,\"IGC\",3,\"2005-08-21 10:00:00\",60,,\"Text track\",,0,0,,\"\",\"\",\"\",\"\",\"\",,,,0,,\"" +
         kIGC + "\"\n";
}

class Jet : public logbook_test::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    const char* p = std::getenv("PATH");
    path_ = p ? p : "";
    bin_ = dir_.File("bin");
    mkdir(bin_.c_str(), 0700);
    test::Write_File(dir_.File("cab.csv"), kCabecera);
    test::Write_File(dir_.File("vuelos.csv"), Vuelos());
    // Answers only when the first argument is -1, and lists the tables one per line. A path
    // containing LOCKED plays a database the tool cannot open: a message on stderr and exit status
    // 1.
    Stub("mdb-tables",
         "[ \"$1\" = -1 ] || exit 2\n"
         "case \"$2\" in *LOCKED*) echo 'Unable to open file' >&2; exit 1;; esac\n"
         "printf 'MSysObjects\\nTablaCabecera\\nTablaVuelos\\n'\n");
    // Appends its arguments to args.txt for a later check. The empty loop leaves the last
    // argument, the table name, in t, which selects the CSV to print; another table fails.
    Stub("mdb-export",
         "echo \"$*\" >> '" + dir_.File("args.txt") +
             "'\n"
             "for t; do :; done\n"
             "case \"$t\" in TablaCabecera) cat '" +
             dir_.File("cab.csv") + "';; TablaVuelos) cat '" + dir_.File("vuelos.csv") +
             "';; *) exit 1;; esac\n");
    // The old PATH stays behind the stubs because the scripts themselves need cat.
    setenv("PATH", (bin_ + ":" + path_).c_str(), 1);
    jet_ = dir_.File("OLD.MDB");
    // The length of 20 is explicit because the text begins with a zero byte and would otherwise be
    // empty: 4 bytes, 15 letters and spaces, 1 closing zero.
    std::string cab("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    cab.resize(2048, '\x01');
    test::Write_File(jet_, cab);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    Base::TearDown();
  }
  // The file needs the execute permission to be found and run through PATH, and bin_ must exist
  // before the first call.
  void Stub(const std::string& nombre, const std::string& cuerpo) {
    const std::string f = bin_ + "/" + nombre;
    test::Write_File(f, "#!/bin/sh\n" + cuerpo);
    chmod(f.c_str(), 0700);
  }
  std::string path_, bin_, jet_;
};

TEST_F(Jet, AJetLogbookIsImportedBesideItAndOpened) {
  const std::string antes = test::Read_File(jet_);
  EXPECT_EQ(Tipo_Fichero_Logbook(jet_.c_str()), LOGBOOK_JET);
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(jet_.c_str(), error)) << error.Texto();
  EXPECT_EQ(std::string(db.Fichero().Texto()), dir_.File("OLD_converted.MDB"));
  EXPECT_EQ(Tipo_Fichero_Logbook(db.Fichero().Texto()), LOGBOOK_SQLITE);
  const std::string aviso = db.Aviso.Texto();
  EXPECT_NE(aviso.find("OLD_converted.MDB"), std::string::npos) << aviso;
  // The OLE-packed track is reported with its flight, the row kept.
  EXPECT_NE(aviso.find("Flight 12"), std::string::npos) << aviso;
  EXPECT_EQ(aviso.find("Flight 11"), std::string::npos) << aviso;
  EXPECT_EQ(db.Version, 3);
  // The export has 24 columns; the converted table has its own set of 32.
  EXPECT_EQ(db.Datos_Vuelos->Num_Columnas(), 32);
  EXPECT_STREQ(db.Texto_Campos.Texto(), "130,102,109");
  EXPECT_STREQ(db.Comentario().Texto(), "Jet \"club\" book");
  EXPECT_EQ(db.Datos_Vuelos->Num_Filas(), 3);
  ASSERT_TRUE(db.Busca_Vuelo(11));
  TCabeceraVol c(nullptr);
  c.Lee_De_Base(db);
  EXPECT_STREQ(c.Sitio.Texto(), "Ager");
  EXPECT_STREQ(c.Comentario.Texto(), "two\nlines, \"quoted\"");
  EXPECT_EQ(c.Despegue.Anyo, 2005);
  EXPECT_EQ(c.Despegue.Hora, 12);
  EXPECT_EQ(c.Despegue.Minuto, 10);
  EXPECT_EQ(c.Duracion.Segundos(), 3600);
  EXPECT_EQ(c.Altura_Maxima, 2100);
  EXPECT_EQ(c.Vario_Max, 3.5);
  EXPECT_EQ(c.Fecha_Entrada.Dia, 15);
  EXPECT_EQ(c.Distancia_Optimizada, 35000.5);
  EXPECT_EQ(c.Puntos_OLC, 40.25);
  EXPECT_TRUE(c.Necesita_Revision);
  DString contenido, formato;
  ASSERT_TRUE(db.Lee_Track(11, contenido, formato, error, nullptr)) << error.Texto();
  EXPECT_EQ(std::string(contenido.Texto()), kIGC);
  // A track that could not be converted reads as empty and is not an error, so the flight stays
  // usable.
  ASSERT_TRUE(db.Lee_Track(12, contenido, formato, error, nullptr));
  EXPECT_TRUE(contenido.Es_Vacia());
  ASSERT_TRUE(db.Lee_Track(13, contenido, formato, error, nullptr));
  EXPECT_EQ(std::string(contenido.Texto()), kIGC);
  ASSERT_TRUE(db.Busca_Vuelo(12));
  TCabeceraVol sin(nullptr);
  sin.Lee_De_Base(db);
  EXPECT_STREQ(sin.Sitio.Texto(), "Organya");
  EXPECT_TRUE(sin.Fecha_Entrada.Es_Nulo());
  db.Cierra();
  EXPECT_EQ(test::Read_File(jet_), antes);
  const std::string args = test::Read_File(dir_.File("args.txt"));
  // The stub joins its arguments with spaces, so the date format shows here without quotes
  // although it contains a space.
  EXPECT_NE(args.find("-b hex -D %Y-%m-%d %H:%M:%S -T %Y-%m-%d %H:%M:%S " + jet_ + " TablaVuelos"), std::string::npos)
      << args;
  if (logbook_test::Hay_Sqlite3())
    EXPECT_EQ(logbook_test::Sql(db.Fichero().Texto(), "SELECT IdVuelo, NombreSitio FROM TablaVuelos ORDER BY Id"),
              "[{\"IdVuelo\":11,\"NombreSitio\":\"Ager\"},\n{\"IdVuelo\":12,\"NombreSitio\":\"Organya\"},\n"
              "{\"IdVuelo\":13,\"NombreSitio\":\"Text track\"}]\n");

  // Opened again, the Jet file leads to the file converted before.
  TBasedatosLogbook otra;
  ASSERT_TRUE(otra.Abre(jet_.c_str(), error));
  EXPECT_NE(std::string(otra.Aviso.Texto()).find("converted before"), std::string::npos);
  EXPECT_EQ(otra.Datos_Vuelos->Num_Filas(), 3);
}

TEST_F(Jet, WhatCannotBeImportedSaysWhy) {
  DString error, avisos;
  TBasedatosLogbook db;
  // Without mdbtools.
  setenv("PATH", dir_.File("none").c_str(), 1);
  EXPECT_FALSE(db.Abre(jet_.c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("mdbtools"), std::string::npos) << error.Texto();
  setenv("PATH", (bin_ + ":" + path_).c_str(), 1);
  // A file mdbtools cannot open (encrypted or protected).
  const std::string cerrado = dir_.File("LOCKED.MDB");
  // The content equals that of the good file. Only the name makes the stub refuse it.
  test::Write_File(cerrado, test::Read_File(jet_));
  error.Vacia();
  EXPECT_FALSE(db.Abre(cerrado.c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("encrypted or password-protected"), std::string::npos) << error.Texto();
  EXPECT_FALSE(db.Abierta());
  struct stat st;
  EXPECT_NE(stat(dir_.File("LOCKED_converted.MDB").c_str(), &st), 0);
  // Never over an existing file.
  const std::string ocupado = dir_.File("TAKEN.MDB");
  test::Write_File(ocupado, "mine");
  EXPECT_FALSE(TBasedatosLogbook::Importa_Jet(jet_.c_str(), ocupado.c_str(), avisos, error));
  EXPECT_EQ(test::Read_File(ocupado), "mine");
  // A header table without a row.
  test::Write_File(dir_.File("cab.csv"), "VersionLibroVuelo,SaveTrackMode,CamposTabla\n");
  // A failure this late must remove the temporary file with the .$$$ ending as well as leave no
  // destination.
  EXPECT_FALSE(TBasedatosLogbook::Importa_Jet(jet_.c_str(), dir_.File("E.MDB").c_str(), avisos, error));
  EXPECT_NE(stat(dir_.File("E.MDB").c_str(), &st), 0);
  EXPECT_NE(stat(dir_.File("E.MDB.$$$").c_str(), &st), 0);
}

// With a Jet logbook among the fixtures and mdbtools installed, the same
// import runs through the real tools.
TEST_F(Jet, ARealJetLogbookImportsThroughMdbtools) {
  // Drops the stub folder from PATH so that the installed tools are reached.
  setenv("PATH", path_.c_str(), 1);
  const std::string fixture = test::Fixture("logbook_jet.mdb");
  if (test::Read_File(fixture).empty()) GTEST_SKIP() << "no Jet logbook among the fixtures";
  if (system("command -v mdb-export >/dev/null 2>&1") != 0) GTEST_SKIP() << "mdbtools not installed";
  const std::string copia = dir_.File("REAL.MDB");
  // The converted file is written beside its source, so working on a copy keeps the fixtures
  // folder unchanged.
  test::Write_File(copia, test::Read_File(fixture));
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(copia.c_str(), error)) << error.Texto();
  EXPECT_GT(db.Datos_Vuelos->Num_Filas(), 0);
}

}  // namespace
