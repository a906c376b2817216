/*
 * Exercises the logbook database from the outside: the columns each layout opens, the sort order,
 * the trip of a flight header to a row and back, and where a flight's track ends up. The usual
 * path is Crea for a file, Abre on a TBasedatosLogbook, Graba_En_Base from a filled TCabeceraVol,
 * then Busca_Vuelo to stand on the row before Lee_De_Base reads it. Tracks travel apart from the
 * header through Graba_Track and Lee_Track, and the mode stored in the file (0, 1 or 2) decides
 * whether they go to the row, to a zip or nowhere. Tests that need the sqlite3 tool skip
 * themselves when it is not installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Cabecera_vol.h"
#include "Idioma_gps.h"
#include "Logbook_util.h"
#include "Registra.h"
#include "Zip_qor.h"

namespace {

using logbook_test::Sql;

class Basedatos : public logbook_test::Base {};

// A header with a value of its own in every column it writes.
TTempsLocal Local(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
  TTempsLocal t;
  // The copy shifts no hours: Local(2006, 5, 1, 10, 30, 15) is expected in the file as 2006-05-01
  // 10:30:15 when the sqlite3 tool reads it further down.
  t.Copia(TTemps::TTemps_Fecha(anyo, mes, dia, hora, minuto, segundo));
  return t;
}

// The fractions used here (4.25, 45678.25, 3725.5 and the like) are exact in binary, so the round
// trip can compare with EXPECT_EQ and no tolerance. Keep that in mind when changing a value.
// Lengths depend on the id: id 9 gives 1243 and id 4 gives 1238, and later tests expect those
// numbers.
void Rellena(TCabeceraVol& c, int id) {
  c.Id_Vuelo = id;
  c.Longitud_Datos = 1234 + id;
  c.Despegue = Local(2006, 5, 1, 10, 30, 15);
  c.Duracion = TDifTemps(3725.5);
  // The last letter takes two bytes in UTF-8, so a conversion to another character set on the way
  // would show.
  c.Sitio.Asigna_Texto("Organy\xC3\xA0");
  // Both kinds of quote would break a statement that had the text pasted into it.
  c.Comentario.Asigna_Texto("first 'quoted' \"flight\"");
  c.Desnivel_Desp_Att = -812;
  c.Desnivel_Max_Min = 1400;
  c.Ascension_Acumulada = 2500;
  c.Ganancia_Maxima = 900;
  c.Altura_Maxima = 2600;
  c.Altura_Minima = 700;
  c.Vario_Max = 4.25;
  c.Vario_Min = -3.5;
  c.Distancia_Lineal = 12345.5;
  c.Distancia_Total = 45678.25;
  c.Velocidad_Maxima = 18.5;
  c.Velocidad_Media = 9.75;
  c.Pasajero.Asigna_Texto("Anna");
  c.Piloto.Asigna_Texto("Joan");
  c.Tipo_Ala.Asigna_Texto("Paraglider");
  c.Id_Ala.Asigna_Texto("EN-B 42");
  c.Fecha_Entrada = Local(2006, 5, 2, 8, 0, 0);
  c.Distancia_Optimizada = 30000.5;
  c.Puntos_OLC = 45.5;
  c.Necesita_Revision = true;
  c.Id_Movil.Asigna_Texto("MOB-9");
  c.Tiempo_Parado = TDifTemps(61);
  c.Nombre_Corto.Asigna_Texto("short");
  c.Categoria = 3;
}

// A layout is recognised by its number of columns and by which optional ones exist: going from 1
// to 2 adds three columns (28 to 31), IntroDate among them, and MobileID first appears in 4. The
// same full header is then written under each layout, so fields without a column have to be
// skipped silently.
TEST_F(Basedatos, EachLayoutSelectsItsColumnsAndSkipsTheAbsentOnes) {
  struct Caso {
    int version;
    int columnas;
    bool fecha_entrada, revision, movil, igc2;
  } casos[] = {
      {1, 28, false, false, false, false}, {2, 31, true, false, false, false}, {3, 32, true, true, false, false},
      {4, 34, true, true, true, false},    {5, 37, true, true, true, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.version);
    const std::string f = Crea("L" + std::to_string(k.version) + ".MDB", k.version);
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error)) << error.Texto();
    EXPECT_EQ(db.Version, k.version);
    EXPECT_EQ(db.Datos_Vuelos->Num_Columnas(), k.columnas);
    EXPECT_EQ(db.Tabla_Vuelos->IntroDate.Existe(), k.fecha_entrada);
    EXPECT_EQ(db.Tabla_Vuelos->NecesitaRevision.Existe(), k.revision);
    EXPECT_EQ(db.Tabla_Vuelos->MobileID.Existe(), k.movil);
    EXPECT_EQ(db.Tabla_Vuelos->IGCReducido2.Existe(), k.igc2);
    // The track's column is not opened along with the flight rows, even where the table has it;
    // Lee_Track is the way to its text.
    EXPECT_FALSE(db.Tabla_Vuelos->FicheroVuelo.Existe());
    TCabeceraVol c(nullptr);
    Rellena(c, 5);
    // Under layout 1 the header still carries a mobile id, a review mark and a category that have
    // no column, and writing them must not throw.
    ASSERT_NO_THROW(c.Graba_En_Base(db));
    // Read into a new header, so that a value missing from the row shows as the default and not as
    // what Rellena left behind.
    TCabeceraVol leida(nullptr);
    ASSERT_TRUE(db.Busca_Vuelo(5));
    leida.Lee_De_Base(db);
    EXPECT_EQ(leida.Altura_Maxima, 2600);
    // Both sides are booleans: under layouts 1 to 3 the text must differ from MOB-9, under 4 and 5
    // it must match.
    EXPECT_EQ(leida.Id_Movil == "MOB-9", k.movil);
    EXPECT_EQ(leida.Necesita_Revision, k.revision);
    EXPECT_EQ(leida.Categoria, k.version >= 5 ? 3 : 0);
  }
}

// Two fields may share one column, as 109 and 110 do with HoraDespegue. Ids that name no field,
// such as 0 and -5, fall back to IdVuelo, so the sort has a column whatever number the
// configuration holds.
TEST_F(Basedatos, SortColumnsFollowTheFieldTable) {
  struct Caso {
    int campo;
    const char* columna;
  } casos[] = {
      {101, "PilotName"},         {102, "NombreSitio"},          {104, "max_vario"},       {105, "min_vario"},
      {106, "pasajero"},          {107, "distancia_lineal"},     {108, "Duracion"},        {109, "HoraDespegue"},
      {110, "HoraDespegue"},      {112, "distancia_total"},      {113, "Comentario"},      {119, "altura_maxima"},
      {121, "altura_minima"},     {122, "desnivel_desp_att"},    {123, "desnivel_max_min"},
      {124, "ascension_acumulada"}, {125, "ganancia_maxima"},    {126, "velocidad_maxima"},
      {127, "velocidad_media"},   {128, "GliderType"},           {129, "GliderId"},        {130, "NumeroVuelo"},
      {131, "HorasAcumuladas"},   {143, "distancia_optimizada"}, {148, "puntos_olc"},      {605, "MobileID"},
      {111, "IdVuelo"},           {0, "IdVuelo"},                {-5, "IdVuelo"},          {146, "IdVuelo"},
  };
  for (const Caso& k : casos) {
    DString c;
    Columna_Orden_Campo(k.campo, c);
    EXPECT_STREQ(c.Texto(), k.columna) << k.campo;
  }
}

// The same three flights go into a layout 3 and a layout 5 file, so that one configured field can
// be tried both where its column exists and where it does not.
TEST_F(Basedatos, SortsByTheConfiguredFieldAndDirection) {
  const std::string f3 = Crea("V3.MDB", 3);
  const std::string f5 = Crea("V5.MDB", 5);
  for (const std::string& f : {f3, f5}) {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    const char* sitios[] = {"Bravo", "alpha", "Charlie"};
    // The rows become id 3 Bravo with mobile Charlie, id 2 alpha with mobile alpha, and id 1
    // Charlie with mobile Bravo. Order of insertion, id, site and mobile therefore all differ, and
    // the list of ids tells which one was used: by mobile it is 2, 1, 3 and by site 2, 3, 1.
    for (int i = 0; i < 3; ++i) {
      TCabeceraVol c(nullptr);
      c.Id_Vuelo = 3 - i;
      c.Sitio.Asigna_Texto(sitios[i]);
      c.Id_Movil.Asigna_Texto(sitios[2 - i]);
      c.Graba_En_Base(db);
    }
  }
  // Sets the configuration first, then opens, sorts and walks the rows from Primero to Fin. It
  // returns the ids in the order met and hands back the sort text through the last parameter. Each
  // call has a database object of its own, so the sort of one call does not carry over to the
  // next.
  auto orden = [&](const std::string& f, int campo, int direccion, std::string& texto) {
    config->Logbook_Order_Field.Set_Valor(campo);
    config->Logbook_Order_Direction.Set_Valor(direccion);
    TBasedatosLogbook db;
    DString error;
    EXPECT_TRUE(db.Abre(f.c_str(), error));
    db.Ordena();
    texto = db.Texto_Orden.Texto();
    std::vector<int> ids;
    for (db.Tabla_Vuelos->Primero(); !db.Tabla_Vuelos->Fin(); db.Tabla_Vuelos->Siguiente())
      ids.push_back(db.Tabla_Vuelos->IdVuelo.Entero());
    return ids;
  };
  std::string texto;
  // 605 is a column of layout 4 on: under layout 3 the flights sort by id.
  EXPECT_EQ(orden(f3, 605, 1, texto), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(texto, "IdVuelo");
  EXPECT_EQ(orden(f5, 605, 1, texto), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(texto, "MobileID");
  // Names sort as read: "alpha" before "Bravo".
  EXPECT_EQ(orden(f5, 102, 1, texto), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(orden(f5, 102, -1, texto), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(texto, "NombreSitio DESC");
  // A direction of 0 sorts upwards like 1; of the three directions tried, just -1 adds DESC to the
  // text.
  EXPECT_EQ(orden(f5, 102, 0, texto), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(texto, "NombreSitio");
  // A field of 0 keeps the column of the last sort: the id.
  EXPECT_EQ(orden(f5, 0, 1, texto), (std::vector<int>{1, 2, 3}));
}

TEST_F(Basedatos, HeaderAddressCommentAndOpeningErrors) {
  const std::string f = Crea("H.MDB");
  {
    // The inner scope closes this object before the tool below changes the file.
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    // With no address of its own in the header row, the file uses the program's server address,
    // and Direccion_Propia stays 0 to tell the two cases apart.
    EXPECT_STREQ(db.Direccion_Base.Texto(), TBasedatosLogbook::Direccion_Servidor().Texto());
    EXPECT_EQ(db.Direccion_Propia, 0);
    EXPECT_EQ(db.Modo_Track, 0);
    EXPECT_STREQ(db.Texto_Campos.Texto(), esquema_logbook::Campos_Defecto);
    DString otro;
    // A second Abre on an open object is refused with its own message and must leave the first
    // opening untouched, which the check of Abierta confirms.
    EXPECT_FALSE(db.Abre(f.c_str(), otro));
    EXPECT_STREQ(otro.Texto(), "Logbook database is already opened");
    EXPECT_TRUE(db.Abierta());
  }
  // The skip returns from the test at this point, so the checks above have already run without the
  // tool, while those below, including the opening errors, are left out.
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  Sql(f, "UPDATE TablaCabecera SET url='http://own.example/tracks/', Comment='Club book'");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  EXPECT_STREQ(db.Direccion_Base.Texto(), "http://own.example/tracks/");
  EXPECT_EQ(db.Direccion_Propia, 1);
  EXPECT_STREQ(db.Comentario().Texto(), "Club book");
  db.Marca_Envio_Al_Cerrar();
  EXPECT_EQ(db.Envio_Al_Cerrar, 1);
  // Takes the mark back before db is destroyed, so that closing it does not start the sending.
  db.Envio_Al_Cerrar = 0;

  // One object fails twice, first on a file that does not exist and then on one whose content is
  // plain text. It must stay closed, and the message must name the missing file.
  TBasedatosLogbook falta;
  EXPECT_FALSE(falta.Abre(dir_.File("NONE.MDB").c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("NONE.MDB"), std::string::npos) << error.Texto();
  test::Write_File(dir_.File("TEXT.MDB"), "not a database");
  EXPECT_FALSE(falta.Abre(dir_.File("TEXT.MDB").c_str(), error));
  EXPECT_FALSE(falta.Abierta());
}

// An optional column may be absent without harm, but one that layout 1 already counts on may not.
// The opening then fails, and the message has to carry three parts: the fixed text, the name of
// the column and the step, here (Open).
TEST_F(Basedatos, RequiredColumnMissingFailsWithTheInternalErrorText) {
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  const std::string f = Crea("R.MDB", 1);
  Sql(f, "ALTER TABLE TablaVuelos DROP COLUMN GliderId");
  TBasedatosLogbook db;
  DString error;
  EXPECT_FALSE(db.Abre(f.c_str(), error));
  EXPECT_NE(std::string(error.Texto()).find("Internal Error accesing LOGBOOK Database: "), std::string::npos);
  EXPECT_NE(std::string(error.Texto()).find("GliderId"), std::string::npos) << error.Texto();
  EXPECT_NE(std::string(error.Texto()).find("(Open)"), std::string::npos);
}

// The header is written twice in one session and read in another, so the values compared come from
// the file and not from anything the first object still held.
TEST_F(Basedatos, EveryColumnKindSurvivesARoundTrip) {
  const std::string f = Crea("RT.MDB");
  TCabeceraVol c(nullptr);
  Rellena(c, 9);
  {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    c.Graba_En_Base(db);
    // Writing again edits the same row.
    c.Comentario.Asigna_Texto("edited");
    c.Graba_En_Base(db);
    // Graba_En_Base looks the flight up by its id: the second write with id 9 changes the row
    // instead of adding one, so the count stays at 1.
    EXPECT_EQ(db.Datos_Vuelos->Num_Filas(), 1);
  }
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  ASSERT_TRUE(db.Busca_Vuelo(9));
  TCabeceraVol l(nullptr);
  l.Lee_De_Base(db);
  EXPECT_EQ(l.Id_Vuelo, 9);
  EXPECT_EQ(l.Longitud_Datos, 1243);
  EXPECT_TRUE(l.Despegue.Igual(c.Despegue));
  EXPECT_EQ(l.Duracion.Segundos(), 3725.5);
  EXPECT_STREQ(l.Sitio.Texto(), "Organy\xC3\xA0");
  EXPECT_STREQ(l.Comentario.Texto(), "edited");
  EXPECT_EQ(l.Desnivel_Desp_Att, -812);
  EXPECT_EQ(l.Desnivel_Max_Min, 1400);
  EXPECT_EQ(l.Ascension_Acumulada, 2500);
  EXPECT_EQ(l.Ganancia_Maxima, 900);
  EXPECT_EQ(l.Altura_Minima, 700);
  EXPECT_EQ(l.Vario_Max, 4.25);
  EXPECT_EQ(l.Vario_Min, -3.5);
  EXPECT_EQ(l.Distancia_Lineal, 12345.5);
  EXPECT_EQ(l.Distancia_Total, 45678.25);
  EXPECT_EQ(l.Velocidad_Maxima, 18.5);
  EXPECT_EQ(l.Velocidad_Media, 9.75);
  EXPECT_STREQ(l.Pasajero.Texto(), "Anna");
  EXPECT_STREQ(l.Piloto.Texto(), "Joan");
  EXPECT_STREQ(l.Tipo_Ala.Texto(), "Paraglider");
  EXPECT_STREQ(l.Id_Ala.Texto(), "EN-B 42");
  EXPECT_TRUE(l.Fecha_Entrada.Igual(c.Fecha_Entrada));
  EXPECT_EQ(l.Distancia_Optimizada, 30000.5);
  EXPECT_EQ(l.Puntos_OLC, 45.5);
  EXPECT_TRUE(l.Necesita_Revision);
  EXPECT_STREQ(l.Id_Movil.Texto(), "MOB-9");
  EXPECT_EQ(l.Tiempo_Parado.Segundos(), 61);
  EXPECT_STREQ(l.Nombre_Corto.Texto(), "short");
  EXPECT_EQ(l.Categoria, 3);
  EXPECT_FALSE(l.Tiene_Url);
  // No sample points: the flight counts as entered by hand.
  EXPECT_TRUE(l.Manual);
  // Runs last, since the checks above need the row.
  db.Borra_Vuelo(9);
  EXPECT_FALSE(db.Busca_Vuelo(9));
}

TEST_F(Basedatos, ANegativeOptimisedDistanceIsWrittenAsZero) {
  const std::string f = Crea("N.MDB");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  // Not-a-number compares false with everything, so a bare test for less than zero would let it
  // through to the column. Both passes write id 1, the second one over the row of the first.
  for (double d : {-5.0, std::nan("")}) {
    TCabeceraVol c(nullptr);
    c.Id_Vuelo = 1;
    c.Distancia_Optimizada = d;
    c.Graba_En_Base(db);
    // The correction also reaches the header that was passed in, so the object and its row agree
    // afterwards.
    EXPECT_EQ(c.Distancia_Optimizada, 0);
    ASSERT_TRUE(db.Busca_Vuelo(1));
    EXPECT_EQ(db.Tabla_Vuelos->distancia_optimizada.Real(), 0);
  }
}

// The row is read by an independent program, which shows that column names, date format and number
// types in the file are right and not merely consistent with the reader here.
TEST_F(Basedatos, ALogbookWrittenByTheProgramReadsInTheSqliteTool) {
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  const std::string f = Crea("CLI.MDB");
  {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    TCabeceraVol c(nullptr);
    Rellena(c, 4);
    c.Graba_En_Base(db);
    const std::string igc = "AXXX001\r\nB1030154130000N00200000EA0100001000\r\n";
    ASSERT_TRUE(db.Graba_Track(4, igc.data(), int(igc.size()), "", error)) << error.Texto();
  }
  // The length column keeps the header's 1234 + 4 = 1238; storing a track of 46 bytes does not
  // change it. The duration goes through printf so that the comparison does not hang on how the
  // tool prints a fraction.
  EXPECT_EQ(Sql(f,
                "SELECT IdVuelo, lenf, HoraDespegue, printf('%.3f', Duracion) AS Duracion, NombreSitio, altura_maxima, max_vario, "
                "PilotName, IntroDate, NecesitaRevision, MobileID, Category, FormatoFicheroTexto FROM TablaVuelos"),
            "[{\"IdVuelo\":4,\"lenf\":1238,\"HoraDespegue\":\"2006-05-01 10:30:15\",\"Duracion\":\"3725.500\","
            "\"NombreSitio\":\"Organy\xC3\xA0\",\"altura_maxima\":2600,\"max_vario\":4.25,\"PilotName\":\"Joan\","
            "\"IntroDate\":\"2006-05-02 08:00:00\",\"NecesitaRevision\":1,\"MobileID\":\"MOB-9\",\"Category\":3,"
            "\"FormatoFicheroTexto\":\"IGC\"}]\n");
  // The first line has 7 characters and the second 35, each followed by CR and LF: 9 + 37 = 46, so
  // neither line ending was altered or dropped.
  EXPECT_EQ(Sql(f, "SELECT length(FicheroVuelo) AS n FROM TablaVuelos"), "[{\"n\":46}]\n");
  EXPECT_EQ(Sql(f, "SELECT VersionLibroVuelo, SaveTrackMode FROM TablaCabecera"),
            "[{\"VersionLibroVuelo\":5,\"SaveTrackMode\":0}]\n");
  // The -list option gives the bare word instead of the JSON the other queries return.
  EXPECT_EQ(Sql(f, "PRAGMA integrity_check", "-list"), "ok\n");
}

TEST_F(Basedatos, ARowWrittenByTheSqliteToolReadsInTheProgram) {
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  const std::string f = Crea("IN.MDB");
  // The opposite direction: columns not named in the insert take what the table gives them, the
  // duration is a plain count of seconds (5400), and char(13,10) puts a real line ending inside
  // the track.
  Sql(f,
      "INSERT INTO TablaVuelos (IdVuelo, HoraDespegue, Duracion, NombreSitio, altura_maxima, max_vario, PilotName, "
      "MobileID, NecesitaRevision, FicheroVuelo, FormatoFicheroTexto) VALUES (12, '2009-07-04 13:05:00', 5400, "
      "'Ager', 2100, 3.5, 'Marta', 'M1', 1, 'AXYZ' || char(13,10) || 'B1', 'IGC')");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  ASSERT_TRUE(db.Busca_Vuelo(12));
  TCabeceraVol c(nullptr);
  c.Lee_De_Base(db);
  EXPECT_EQ(c.Despegue.Anyo, 2009);
  EXPECT_EQ(c.Despegue.Mes, 7);
  EXPECT_EQ(c.Despegue.Hora, 13);
  EXPECT_EQ(c.Duracion.Segundos(), 5400);
  EXPECT_STREQ(c.Sitio.Texto(), "Ager");
  EXPECT_EQ(c.Altura_Maxima, 2100);
  EXPECT_EQ(c.Vario_Max, 3.5);
  EXPECT_STREQ(c.Id_Movil.Texto(), "M1");
  EXPECT_TRUE(c.Necesita_Revision);
  DString contenido, formato;
  ASSERT_TRUE(db.Lee_Track(12, contenido, formato, error, nullptr)) << error.Texto();
  EXPECT_STREQ(contenido.Texto(), "AXYZ\r\nB1");
  EXPECT_STREQ(formato.Texto(), "IGC");
}

TEST_F(Basedatos, NullsAndWrongKindsFromAForeignFileReadAsDefaultsAndAreLogged) {
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  const std::string f = dir_.File("FOREIGN.MDB");
  // Another program's table: no defaults, no constraints, loose types.
  Sql(f,
      "CREATE TABLE TablaCabecera (VersionLibroVuelo, SaveTrackMode, CamposTabla);"
      "INSERT INTO TablaCabecera VALUES (2, NULL, NULL);"
      "CREATE TABLE TablaVuelos (Id INTEGER PRIMARY KEY, IdVuelo, lenf, FormatoFicheroTexto, NumeroVuelo, "
      "HoraDespegue, Duracion, HorasAcumuladas, NombreSitio, Comentario, desnivel_desp_att, desnivel_max_min, "
      "ascension_acumulada, ganancia_maxima, altura_maxima, altura_minima, max_vario, min_vario, distancia_lineal, "
      "distancia_total, velocidad_maxima, velocidad_media, pasajero, UrlServer, IGCReducido, PilotName, GliderType, "
      "GliderId, IntroDate, distancia_optimizada, puntos_olc, FicheroVuelo);"
      "INSERT INTO TablaVuelos (IdVuelo, altura_maxima, max_vario, HoraDespegue, NombreSitio, IntroDate, "
      "altura_minima) VALUES ('3', 'high', x'00ff', 'yesterday', 42, 39000.5, 1e300)");
  // Has to exist before Abre, because the header row is read there and its NULL SaveTrackMode must
  // reach the log too.
  TRegistraGPS registro;
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error)) << error.Texto();
  // A NULL mode counts as mode 0, so such a file is still usable.
  EXPECT_EQ(db.Modo_Track, 0);
  EXPECT_TRUE(db.Texto_Campos.Es_Vacia());
  // The id was stored as the text '3' and is found by the number 3 all the same.
  ASSERT_TRUE(db.Busca_Vuelo(3));
  TCabeceraVol c(nullptr);
  ASSERT_NO_THROW(c.Lee_De_Base(db));
  // Text that is no number, a number too large for the integer (1e300) and a blob all read as 0.
  // The reader must not throw, or one bad cell would make the whole flight unreadable.
  EXPECT_EQ(c.Altura_Maxima, 0);
  EXPECT_EQ(c.Altura_Minima, 0);
  EXPECT_EQ(c.Vario_Max, 0);
  EXPECT_TRUE(c.Despegue.Es_Nulo());
  // A number in a text column is no error: it is read as its digits.
  EXPECT_STREQ(c.Sitio.Texto(), "42");
  // A number in a date column is a day count since 1899-12-30.
  EXPECT_EQ(c.Fecha_Entrada.Anyo, 2006);
  // The stored 39000.5 is 39000 days, which falls on 10 October 2006, and the half day makes it 12
  // o'clock.
  EXPECT_EQ(c.Fecha_Entrada.Hora, 12);
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  // The space after the name keeps a column from being found as the start of a longer one.
  // Comentario is in the list because the insert left it NULL.
  for (const char* col : {"altura_maxima", "altura_minima", "max_vario", "HoraDespegue", "SaveTrackMode", "Comentario"})
    EXPECT_NE(log.find(std::string("column ") + col + " "), std::string::npos) << col << "\n" << log;
}

TEST_F(Basedatos, ModeTwoStoresNothingAndSucceeds) {
  const std::string f = Crea("M2.MDB", 5, 2);
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  TCabeceraVol c(nullptr);
  c.Id_Vuelo = 1;
  c.Graba_En_Base(db);
  // Mode 2 reports success although it keeps nothing, and reading the track back also succeeds,
  // with empty text. A caller therefore cannot take success as proof that there is a track.
  EXPECT_TRUE(db.Graba_Track(1, "B123", 4, "", error));
  DString contenido, formato;
  ASSERT_TRUE(db.Lee_Track(1, contenido, formato, error, nullptr));
  EXPECT_TRUE(contenido.Es_Vacia());
  // The zip would be named after the database and the flight, M2 and 1; Read_File is expected to
  // give nothing for it.
  EXPECT_FALSE(test::Read_File(dir_.File("M21.zip")).size());
  // An id without a row is an error even in this mode, which keeps an unknown flight apart from
  // one with no track.
  EXPECT_FALSE(db.Lee_Track(77, contenido, formato, error, nullptr));
  EXPECT_STREQ(error.Texto(), "Error searching the track in the MDB logbook idVuelo=77");
}

TEST_F(Basedatos, ModeZeroKeepsTheTrackInTheRowUpToItsFirstZeroByte) {
  const std::string f = Crea("M0.MDB");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  TCabeceraVol c(nullptr);
  c.Id_Vuelo = 2;
  c.Graba_En_Base(db);
  const char bytes[] = "AXXX\r\nB1\0tail";
  // The length passed is 14, counting the inner zero, the four letters after it and the closing
  // zero. Just the 8 bytes before the first zero come back.
  ASSERT_TRUE(db.Graba_Track(2, bytes, int(sizeof bytes), "", error));
  DString contenido, formato;
  ASSERT_TRUE(db.Lee_Track(2, contenido, formato, error, nullptr));
  EXPECT_STREQ(contenido.Texto(), "AXXX\r\nB1");
  EXPECT_STREQ(formato.Texto(), "IGC");
  // A flight without a row has nothing to store the track in.
  EXPECT_FALSE(db.Graba_Track(99, bytes, 4, "", error));
}

TEST_F(Basedatos, ModeOneLeavesAZipBesideTheDatabaseAndReadsItBack) {
  const std::string f = Crea("BOOK.MDB", 5, 1);
  const std::string igc = "AXXXtest\r\nB1030154130000N00200000EA0100001000\r\n";
  TRegistraGPS registro;
  {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    TCabeceraVol c(nullptr);
    c.Id_Vuelo = 7;
    c.Graba_En_Base(db);
    // In mode 1 the track passes through an IGC file that is zipped as BOOK7.zip, the database
    // name plus the id. The IGC must be gone afterwards, so the zip alone remains.
    ASSERT_TRUE(db.Graba_Track(7, igc.data(), int(igc.size()), "pilot@example.org", error)) << error.Texto();
    EXPECT_FALSE(test::Read_File(dir_.File("BOOK7.zip")).empty());
    struct stat st;
    EXPECT_NE(stat(dir_.File("BOOK7.igc").c_str(), &st), 0);
    ASSERT_TRUE(db.Busca_Vuelo(7));
    // The row keeps the bare name of the zip, without its folder, so a logbook can be moved
    // together with its zips.
    EXPECT_STREQ(db.Tabla_Vuelos->UrlServer.Texto().Texto(), "BOOK7.zip");
    // Storing a track this way marks the database for sending, and the close at the end of the
    // scope acts on that mark.
    EXPECT_EQ(db.Envio_Al_Cerrar, 1);
    DString contenido, formato;
    ASSERT_TRUE(db.Lee_Track(7, contenido, formato, error, nullptr)) << error.Texto();
    EXPECT_EQ(std::string(contenido.Texto()), igc);
    EXPECT_STREQ(formato.Texto(), "IGC");
    // A flight stored before its row exists gets a row of its own.
    ASSERT_TRUE(db.Graba_Track(8, igc.data(), int(igc.size()), "", error));
    ASSERT_TRUE(db.Busca_Vuelo(8));
    EXPECT_STREQ(db.Tabla_Vuelos->UrlServer.Texto().Texto(), "BOOK8.zip");
  }
  // Closing zipped the closed database: a complete logbook inside.
  const std::string dentro = dir_.File("inside.MDB");
  ASSERT_TRUE(Extrae_Fichero_Zip(dir_.File("BOOK.zip").c_str(), "BOOK.MDB", dentro.c_str(), false));
  EXPECT_EQ(test::Read_File(dentro), test::Read_File(f));
  // The side library that would upload it does not exist: said once in the log.
  const std::string log = test::Read_File(registro.Nombre_Registro().Texto());
  const size_t p = log.find("TrailHubDLL2.dll");
  EXPECT_NE(p, std::string::npos) << log;
}

TEST_F(Basedatos, ModeOneReadsFromTheBaseAddressWhenNoZipIsBeside) {
  if (!logbook_test::Hay_Sqlite3()) GTEST_SKIP() << "sqlite3 not installed";
  const std::string f = Crea("WEB.MDB", 5, 1);
  const std::string igc = "AXXXweb\r\nB1030154130000N00200000EA0100001000\r\n";
  // A second folder plays the server, reached by a file address. The address ends in a slash
  // because the name of the zip is appended to it directly.
  test::Temp_Dir servidor;
  Sql(f, "UPDATE TablaCabecera SET url='file://" + servidor.Path() + "/'");
  {
    TBasedatosLogbook db;
    DString error;
    ASSERT_TRUE(db.Abre(f.c_str(), error));
    ASSERT_TRUE(db.Graba_Track(3, igc.data(), int(igc.size()), "", error));
  }
  // With the zip moved away from the database, the base address is the one place left to find it.
  ASSERT_EQ(std::rename(dir_.File("WEB3.zip").c_str(), servidor.File("WEB3.zip").c_str()), 0);
  TBasedatosLogbook db;
  DString error, contenido, formato;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  ASSERT_TRUE(db.Lee_Track(3, contenido, formato, error, nullptr)) << error.Texto();
  EXPECT_EQ(std::string(contenido.Texto()), igc);
  // Without a zip anywhere the read fails with the file's name.
  std::remove(servidor.File("WEB3.zip").c_str());
  EXPECT_FALSE(db.Lee_Track(3, contenido, formato, error, nullptr));
  // A web address goes through the installed track-server client.
  Sql(f, "UPDATE TablaCabecera SET url='http://tracks.example/base/'");
  // Reopening makes the object take up the address that was just changed in the file.
  db.Cierra();
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  std::string pedida, titulo;
  // With no downloader installed, a web address cannot be read and the call fails.
  EXPECT_FALSE(db.Lee_Track(3, contenido, formato, error, nullptr));
  test::Write_File(servidor.File("WEB3.igc"), igc);
  Pon_Descargador_Track([&](const char* url, const char* destino, const char* t, DString&) {
    pedida = url;
    titulo = t;
    return Crea_Zip_Un_Fichero(destino, "WEB3.igc", servidor.File("WEB3.igc").c_str());
  });
  ASSERT_TRUE(db.Lee_Track(3, contenido, formato, error, "2 of 5")) << error.Texto();
  Pon_Descargador_Track(nullptr);
  EXPECT_EQ(pedida, "http://tracks.example/base/WEB3.zip");
  // The last argument of Lee_Track, here 2 of 5, is placed between the fixed words and the
  // address.
  EXPECT_EQ(titulo, "Downloading track 2 of 5 http://tracks.example/base/WEB3.zip");
  EXPECT_EQ(std::string(contenido.Texto()), igc);
}

TEST_F(Basedatos, AFailedModeOneStoreLeavesNoHalfEditedRow) {
  const std::string f = Crea("FAIL.MDB", 5, 1);
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  TCabeceraVol c(nullptr);
  c.Id_Vuelo = 5;
  c.Sitio.Asigna_Texto("kept");
  c.Graba_En_Base(db);
  // The track file cannot be written: a folder has its name.
  ASSERT_EQ(mkdir(dir_.File("FAIL5.igc").c_str(), 0700), 0);
  EXPECT_FALSE(db.Graba_Track(5, "B1", 2, "", error));
  // The failed store must drop the edit it began on flight 5. Left open, it would be committed
  // together with the next row written.
  EXPECT_FALSE(db.Datos_Vuelos->Editando());
  // The next write of another flight commits only its own row.
  TCabeceraVol otro(nullptr);
  otro.Id_Vuelo = 6;
  otro.Graba_En_Base(db);
  ASSERT_TRUE(db.Busca_Vuelo(5));
  // The zip name was never committed, while the site written earlier is still there: the failure
  // took back its own change and nothing more.
  EXPECT_TRUE(db.Tabla_Vuelos->UrlServer.Texto().Es_Vacia());
  EXPECT_STREQ(db.Tabla_Vuelos->NombreSitio.Texto().Texto(), "kept");
  ASSERT_TRUE(db.Busca_Vuelo(6));
  EXPECT_EQ(db.Datos_Vuelos->Num_Filas(), 2);
}

TEST_F(Basedatos, TwoThreadsWritingRowsAndTracksShareTheLock) {
  const std::string f = Crea("THR.MDB");
  TBasedatosLogbook db;
  DString error;
  ASSERT_TRUE(db.Abre(f.c_str(), error));
  // Both threads may add to the count at the same moment, hence the atomic.
  std::atomic<int> fallos{0};
  auto escribe = [&](int desde) {
    // The ranges 1 to 60 and 1001 to 1060 do not meet, so 120 rows must exist at the end; fewer
    // would mean a lost write.
    for (int i = desde; i < desde + 60; ++i) {
      TCabeceraVol c(nullptr);
      c.Id_Vuelo = i;
      // An exception leaving the function of a thread ends the whole program, so it is counted
      // here and reported after the join.
      try {
        c.Graba_En_Base(db);
      } catch (...) {
        ++fallos;
      }
      DString e;
      const std::string igc = "B" + std::to_string(i);
      if (!db.Graba_Track(i, igc.data(), int(igc.size()), "", e)) ++fallos;
    }
  };
  std::thread a(escribe, 1), b(escribe, 1001);
  a.join();
  b.join();
  EXPECT_EQ(fallos.load(), 0);
  EXPECT_EQ(db.Datos_Vuelos->Num_Filas(), 120);
  // Looks at both ends of each range. The text holds the id, so a track stored in the other
  // thread's row would be noticed.
  for (int id : {1, 60, 1001, 1060}) {
    DString contenido, formato;
    ASSERT_TRUE(db.Lee_Track(id, contenido, formato, error, nullptr));
    EXPECT_EQ(std::string(contenido.Texto()), "B" + std::to_string(id));
  }
}

}  // namespace
