// Writes of the logbook that fail outside the program: another program
// holding the database, a full disk (a file size limit), a read-only file or
// folder. Each refusal is told, logged, and leaves the flights and their
// values as the file holds them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Error_campo.h"
#include "Fallos_escritura.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"
#include "Registra.h"
#include "Valor_campo.h"

namespace {

// A flight: a straight line north-east, one fix a second from 10:00 UTC.
std::unique_ptr<TVolGPS> Track_Dia(int dia, int puntos) {
  auto t = std::make_unique<TVolGPS>(nullptr);
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, dia, 10, 0, 0);
  for (int i = 0; i < puntos; ++i) {
    auto* p = new TPuntVol;
    p->Coord = TPuntoCoord(1.0 + i * 0.0001, 42.0 + i * 0.00005, 1000 + i);
    p->Pon_Altitudes(1000 + i);
    p->Hora = hora;
    hora.Suma(TDifTemps(1));
    t->Inserta_Punto(p, -1, false);
  }
  t->Recalculate(true);
  t->Fichero.Asigna("/tracks/dia.igc");
  return t;
}

int64_t Tamano(const std::string& f) {
  struct stat st{};
  return ::stat(f.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// A value of the file itself, through a connection of its own.
std::string Consulta(const std::string& fichero, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string r = "?";
  if (sqlite3_open_v2(fichero.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      r = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return r;
}

void Ejecuta(const std::string& fichero, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(fichero.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

enum Fallo { BLOQUEADA, DISCO_LLENO, FICHERO_TRACK };

// One of the faults while it lives.
class Con_Fallo {
 public:
  Con_Fallo(Fallo f, const std::string& libro, const std::string& carpeta) {
    switch (f) {
      case BLOQUEADA: bloqueo_ = std::make_unique<test::Bloqueo_Sqlite>(libro); ok_ = bloqueo_->Ok(); break;
      case DISCO_LLENO:
        limite_ = std::make_unique<test::Limite_Fichero>(rlim_t(Tamano(libro)));
        ok_ = limite_->Ok();
        break;
      // A folder where the track file of flight 2 goes (a logbook keeping its
      // tracks beside it).
      case FICHERO_TRACK:
        carpeta_ = carpeta + "/LOG2.igc";
        ok_ = mkdir(carpeta_.c_str(), 0700) == 0;
        break;
    }
  }
  ~Con_Fallo() { Quita(); }
  bool Ok() const { return ok_; }
  void Quita() {
    bloqueo_.reset();
    limite_.reset();
    if (!carpeta_.empty()) rmdir(carpeta_.c_str());
    carpeta_.clear();
  }

 private:
  std::unique_ptr<test::Bloqueo_Sqlite> bloqueo_;
  std::unique_ptr<test::Limite_Fichero> limite_;
  std::string carpeta_;
  bool ok_ = false;
};

class LibroEscritura : public logbook_test::Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // A second is as good as five here: the shipped wait is pinned below.
    TBasedatosLogbook::Pon_Espera_Ocupada(300);
  }
  void TearDown() override {
    TBasedatosLogbook::Pon_Espera_Ocupada(-1);
    Base::TearDown();
  }

  // LOG.MDB holding flight 1 (site "Ager", comment "old"), grown by 1 MB of
  // another table so that the program's log stays below any limit that
  // stops the logbook from growing.
  std::string Libro_Con_Un_Vuelo(int modo_track = 0) {
    const std::string f = Crea("LOG.MDB", 5, modo_track);
    {
      TLibro_de_Vuelos libro;
      DString error;
      EXPECT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
      auto t = Track_Dia(14, 30);
      int id = 0;
      EXPECT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
      TCabeceraVol& v = libro.Vuelo(0);
      v.Sitio.Asigna_Texto("Ager");
      v.Comentario.Asigna_Texto("old");
      std::lock_guard l(libro.Basedatos->Cerrojo());
      v.Graba_En_Base(*libro.Basedatos);
    }
    Ejecuta(f, "CREATE TABLE relleno (x); INSERT INTO relleno VALUES (zeroblob(1000000));");
    return f;
  }
};

TEST_F(LibroEscritura, ConnectionsWaitFiveSecondsForAnotherProgram) {
  TBasedatosLogbook::Pon_Espera_Ocupada(-1);
  const std::string f = Crea("WAIT.MDB");
  struct Caso {
    int espera;  // given to the hook; -1: the shipped one
    const char* pragma;
  } casos[] = {{-1, "5000"}, {300, "300"}, {-1, "5000"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.espera);
    TBasedatosLogbook::Pon_Espera_Ocupada(c.espera);
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error)) << error.Texto();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Conexion, "PRAGMA busy_timeout", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), c.pragma);
    sqlite3_finalize(st);
  }
}

TEST_F(LibroEscritura, AFieldEditThatCannotBeWrittenIsRefusedAndTheCellKeepsTheFileValue) {
  struct Caso {
    Fallo fallo;
    const char* motivo;  // SQLite's reason, in the text shown and logged
  } casos[] = {{BLOQUEADA, "database is locked"}, {DISCO_LLENO, "disk I/O error"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    const std::string f = Libro_Con_Un_Vuelo();
    TRegistraGPS registro;
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    TCabeceraVol& v = libro.Vuelo(0);
    // Long enough to need pages the file does not have yet.
    TValCampo nuevo;
    nuevo.Texto.Asigna_Texto(std::string(20000, 'n').c_str());
    {
      Con_Fallo fallo(c.fallo, f, dir_.Path());
      ASSERT_TRUE(fallo.Ok());
      Toma_Error_Campo();
      EXPECT_FALSE(v.Asigna_Val_Campo(113, nuevo));
      const std::string dicho = Toma_Error_Campo().Texto();
      EXPECT_NE(dicho.find("Error writing flight 1 to the logbook " + f + ": "), std::string::npos) << dicho;
      EXPECT_NE(dicho.find(c.motivo), std::string::npos) << dicho;
      EXPECT_NE(dicho.find("The change has not been saved."), std::string::npos) << dicho;
      TValCampo celda;
      ASSERT_TRUE(v.Retorna_Val_Campo_Global(113, celda, false, false));
      EXPECT_TRUE(std::string(celda.Texto.Texto()) == "old") << std::string(celda.Texto.Texto()).substr(0, 40);
    }
    const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
    EXPECT_NE(log.find("Logbook: Error writing flight 1 to the logbook " + f), std::string::npos) << log;
    EXPECT_NE(log.find(c.motivo), std::string::npos) << log;
    EXPECT_EQ(Consulta(f, "SELECT Comentario FROM TablaVuelos WHERE IdVuelo = 1"), "old");
    // The same edit once the file is free again is written.
    TValCampo otro;
    otro.Texto.Asigna_Texto("new");
    EXPECT_TRUE(v.Asigna_Val_Campo(113, otro));
    EXPECT_EQ(Consulta(f, "SELECT Comentario FROM TablaVuelos WHERE IdVuelo = 1"), "new");
    libro.Cierra();
    std::remove(f.c_str());
  }
}

TEST_F(LibroEscritura, ANewFlightThatCannotBeStoredLeavesNeitherTheListNorTheFile) {
  struct Caso {
    Fallo fallo;
    int modo_track;
    const char* motivo;
  } casos[] = {
      {BLOQUEADA, 0, "database is locked"},
      {DISCO_LLENO, 0, "disk I/O error"},
      // The row is written before the track fails: it goes back with it.
      {FICHERO_TRACK, 1, "Error writing file"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.motivo);
    const std::string f = Libro_Con_Un_Vuelo(c.modo_track);
    TRegistraGPS registro;
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    ASSERT_EQ(libro.Num_Vuelos(), 1);
    auto t = Track_Dia(20, 400);
    {
      Con_Fallo fallo(c.fallo, f, dir_.Path());
      ASSERT_TRUE(fallo.Ok());
      int id = -1;
      error.Vacia();
      EXPECT_FALSE(libro.Guarda_Track(*t, error, id, true, true));
      EXPECT_NE(std::string(error.Texto()).find(c.motivo), std::string::npos) << error.Texto();
      EXPECT_EQ(libro.Num_Vuelos(), 1);
      EXPECT_EQ(libro.Indice_Vuelo(2), -1);
      EXPECT_EQ(libro.Siguiente_Id, 2);
      // The track keeps its own name: it is no flight of the logbook.
      EXPECT_STREQ(t->Fichero.Texto(), "/tracks/dia.igc");
      EXPECT_EQ(libro.Vuelo(0).Id_Vuelo, 1);
    }
    const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
    EXPECT_NE(log.find(std::string("Logbook: ") + error.Texto()), std::string::npos) << log;
    EXPECT_EQ(Consulta(f, "SELECT COUNT(*) FROM TablaVuelos"), "1");
    // Stored again once the file is free: the same id, kept at the next start.
    int id = -1;
    ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
    EXPECT_EQ(id, 2);
    libro.Cierra();
    ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    EXPECT_EQ(libro.Num_Vuelos(), 2);
    libro.Cierra();
    std::remove(f.c_str());
  }
}

TEST_F(LibroEscritura, AFlightWithoutTrackThatCannotBeStoredIsNotListed) {
  const std::string f = Libro_Con_Un_Vuelo();
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  {
    test::Bloqueo_Sqlite bloqueo(f);
    ASSERT_TRUE(bloqueo.Ok());
    EXPECT_EQ(libro.Anyade_Vuelo_Sin_Track(error), -1);
    EXPECT_NE(std::string(error.Texto()).find("database is locked"), std::string::npos) << error.Texto();
    EXPECT_EQ(libro.Num_Vuelos(), 1);
    EXPECT_EQ(libro.Siguiente_Id, 2);
  }
  EXPECT_EQ(Consulta(f, "SELECT COUNT(*) FROM TablaVuelos"), "1");
}

TEST_F(LibroEscritura, AFlightThatCannotBeDeletedStaysListed) {
  const std::string f = Libro_Con_Un_Vuelo();
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  {
    test::Bloqueo_Sqlite bloqueo(f);
    ASSERT_TRUE(bloqueo.Ok());
    EXPECT_FALSE(libro.Borra_Vuelo(0, error));
    EXPECT_NE(std::string(error.Texto()).find("Error deleting flight 1 from the logbook"), std::string::npos)
        << error.Texto();
    EXPECT_NE(std::string(error.Texto()).find("database is locked"), std::string::npos) << error.Texto();
    EXPECT_EQ(libro.Num_Vuelos(), 1);
  }
  EXPECT_EQ(Consulta(f, "SELECT COUNT(*) FROM TablaVuelos"), "1");
}

TEST_F(LibroEscritura, ANewFlightOfAFullFlightBookIsNotListed) {
  config->Logbook_Name.Set_Valor(dir_.File("FLYBOOK.FBK").c_str());
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Asegura_Abierto(error)) << error.Texto();
  int id = 0;
  auto primero = Track_Dia(14, 30);
  ASSERT_TRUE(libro.Guarda_Track(*primero, error, id, true, true)) << error.Texto();
  const std::string f = dir_.File("FLYBOOK.FBK");
  const std::string antes = test::Read_File(f);
  auto t = Track_Dia(20, 400);
  {
    test::Limite_Fichero limite(rlim_t(antes.size()));
    ASSERT_TRUE(limite.Ok());
    EXPECT_FALSE(libro.Guarda_Track(*t, error, id, true, true));
    EXPECT_EQ(libro.Num_Vuelos(), 1);
    EXPECT_EQ(libro.Siguiente_Id, 2);
  }
  libro.Cierra();
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  EXPECT_EQ(libro.Num_Vuelos(), 1);
  ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
  EXPECT_EQ(id, 2);
}

TEST_F(LibroEscritura, AFieldEditOfAFlightBookIsWrittenAtOnce) {
  const std::string f = dir_.File("FLYBOOK.FBK");
  config->Logbook_Name.Set_Valor(f.c_str());
  {
    TLibro_de_Vuelos libro;
    DString error;
    ASSERT_TRUE(libro.Asegura_Abierto(error)) << error.Texto();
    int id = 0;
    auto t = Track_Dia(14, 30);
    ASSERT_TRUE(libro.Guarda_Track(*t, error, id, true, true)) << error.Texto();
    TValCampo v;
    v.Texto.Asigna_Texto("typed in the grid");
    ASSERT_TRUE(libro.Vuelo(0).Asigna_Val_Campo(113, v));
  }
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 1);
  EXPECT_STREQ(libro.Vuelo(0).Comentario.Texto(), "typed in the grid");
}

TEST_F(LibroEscritura, AReadOnlyLogbookOpensReadOnlyAndRefusesEveryChange) {
  // The folder of the test must be reachable by the user who opens.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  struct Caso {
    const char* carpeta;
    mode_t modo_fichero, modo_carpeta;
    const char* motivo;
  } casos[] = {
      {"ro_file", 0444, 0777, "the file is read-only"},
      // The journal of every write goes beside the file.
      {"ro_folder", 0666, 0555, "cannot be written"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.carpeta);
    const std::string carpeta = dir_.File(c.carpeta);
    ASSERT_EQ(mkdir(carpeta.c_str(), 0777), 0);
    const std::string f = carpeta + "/RO.MDB";
    std::rename(Libro_Con_Un_Vuelo().c_str(), f.c_str());
    ASSERT_EQ(chmod(f.c_str(), c.modo_fichero), 0);
    ASSERT_EQ(chmod(carpeta.c_str(), c.modo_carpeta), 0);
    const std::string antes = test::Read_File(f);
    TLibro_de_Vuelos libro;
    DString error;
    {
      test::Usuario_Sin_Privilegios usuario;
      if (!usuario.Ok() || access(f.c_str(), R_OK) != 0) GTEST_SKIP() << "cannot open files as another user";
      ASSERT_TRUE(libro.Abre(f.c_str(), error)) << error.Texto();
    }
    ASSERT_TRUE(libro.Es_Solo_Lectura());
    EXPECT_NE(std::string(libro.Basedatos->Motivo_Solo_Lectura().Texto()).find(c.motivo), std::string::npos)
        << libro.Basedatos->Motivo_Solo_Lectura().Texto();
    ASSERT_EQ(libro.Num_Vuelos(), 1);
    const std::string texto = "The logbook " + f + " is read-only (";
    // A field, a new flight, one without track, a deletion: each refused
    // with the same text.
    TValCampo v;
    v.Texto.Asigna_Texto("new");
    Toma_Error_Campo();
    EXPECT_FALSE(libro.Vuelo(0).Asigna_Val_Campo(113, v));
    EXPECT_EQ(std::string(Toma_Error_Campo().Texto()).rfind(texto, 0), 0u);
    EXPECT_STREQ(libro.Vuelo(0).Comentario.Texto(), "old");
    auto t = Track_Dia(20, 30);
    int id = -1;
    EXPECT_FALSE(libro.Guarda_Track(*t, error, id, true, true));
    EXPECT_EQ(std::string(error.Texto()).rfind(texto, 0), 0u) << error.Texto();
    EXPECT_EQ(libro.Anyade_Vuelo_Sin_Track(error), -1);
    EXPECT_EQ(std::string(error.Texto()).rfind(texto, 0), 0u) << error.Texto();
    EXPECT_FALSE(libro.Borra_Vuelo(0, error));
    EXPECT_EQ(std::string(error.Texto()).rfind(texto, 0), 0u) << error.Texto();
    EXPECT_EQ(libro.Num_Vuelos(), 1);
    // Its track still reads.
    TVolGPS leido(nullptr);
    EXPECT_TRUE(libro.Lee_Track_Vuelo(0, leido, error, nullptr)) << error.Texto();
    EXPECT_EQ(leido.Num_Puntos(), 30);
    libro.Cierra();
    EXPECT_EQ(test::Read_File(f), antes);
    chmod(carpeta.c_str(), 0777);
  }
}

}  // namespace
