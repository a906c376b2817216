/*
 * Runs short texts and fixture files through the line splitter and the track and waypoint
 * importers, then compares the points obtained with the counts in the result. A TImportaTexto
 * carries the settings: the field of each column, the separators, whether blank lines cut a track
 * into legs and, for plane coordinates, the projection and datum. Splitting comes first, and blank
 * lines must survive it wherever legs or reported line numbers depend on them. The result then
 * feeds the closing message, which is compared word for word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Balizas.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Importa_texto.h"
#include "Proyeccion.h"
#include "Punt_vol.h"
#include "Test_util.h"
#include "Trocea_linea.h"
#include "Vol_gps.h"

namespace {

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. After a failed
// read the test therefore goes on with whatever text there is.
std::vector<std::string> Lineas(const std::string& fichero, bool con_vacias) {
  std::string texto;
  EXPECT_TRUE(Lee_Fichero_Texto(test::Fixture(fichero).c_str(), texto));
  return Lineas_Texto(texto, con_vacias);
}

// The legs of a track: the number of points of each.
std::vector<int> Tramos(const TVolGPS& t) {
  std::vector<int> tramos;
  for (int i = 0; i < t.Num_Puntos(); ++i) {
    if (!t.Existe_Punto(i)) continue;
    // A point whose Continua is false opens a leg, and the first existing point opens one whatever
    // its flag says. Flags false, true, false give {2, 1}.
    if (tramos.empty() || !t.Punto(i).Continua) tramos.push_back(0);
    ++tramos.back();
  }
  return tramos;
}

TEST(ImportaTexto, OfferedFieldsAreFixed) {
  // Comparing whole vectors pins the order of the offered fields as well as their numbers.
  EXPECT_EQ(Campos_Importa_Track(), (std::vector<int>{-1, 1, 2, 2501, 2502, 2503, 43, 44, 56, 94}));
  EXPECT_EQ(Campos_Importa_Balizas(),
            (std::vector<int>{-1, 2501, 2502, 2503, 701, 702, 704, 706, 707, 708, 709, 710, 712, 713, 716}));
}

TEST(ImportaTexto, TrackLegsFollowRejectedLines) {
  test::Carga_Datums();
  struct Caso {
    const char* nombre;
    std::string texto;
    bool opcion;
    std::vector<int> tramos;
    int ilegibles;
  };
  // With the option on, a rejected line between two points cuts the track just as a blank line
  // does. Doubled carriage returns alone do not count as a blank line, so that case stays one leg.
  const Caso casos[] = {
      {"blank line, option on", "2.1,41.5\n2.2,41.6\n\n2.3,41.7\n", true, {2, 1}, 0},
      {"blank line, option off", "2.1,41.5\n2.2,41.6\n\n2.3,41.7\n", false, {3}, 0},
      // The header is rejected: the first point starts a leg anyway.
      {"header, option on", "lon,lat\n2.1,41.5\n2.2,41.6\n", true, {2}, 1},
      // A coordinate 0 is no position: skipped and counted.
      {"zero longitude", "0.0,45.0\n2.1,41.5\n2.2,41.6\n", false, {2}, 1},
      {"zero longitude cuts", "2.1,41.5\n0.0,45.0\n2.2,41.6\n", true, {1, 1}, 1},
      {"tiny latitude", "2.1,0.000000001\n2.2,41.6\n", false, {1}, 1},
      {"quoted columns", "\"2.00\";\"41.40\"\n\"2.10\";\"41.50\"\n", false, {2}, 0},
      {"byte-order mark", "\xEF\xBB\xBF" "2.1,41.5\n2.2,41.6\n", false, {2}, 0},
      {"trailing text", "2.1;41.5x\n2.2;41.6\n", false, {1}, 1},
      {"header word with a quadrant letter", "East;North\n2.2;41.6\n", false, {1}, 1},
      {"missing column", "2.1\n2.2,41.6\n", false, {1}, 1},
      {"windows line ends", "2.1,41.5\r\n\r\n2.2,41.6\r\n", true, {1, 1}, 0},
      {"mac line ends", "2.1,41.5\r\r2.2,41.6\r", true, {2}, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TImportaTexto o;
    // Longitude comes first here, then latitude. Each character of Primarios is a separator of its
    // own, so one setting serves the comma and the semicolon cases.
    o.Campos = {2502, 2503};
    o.Primarios = ",;";
    o.Tramos_Lineas_Vacias = c.opcion;
    TVolGPS t(nullptr);
    // Blank lines are passed in every case, so only the option decides whether they cut.
    const TResultadoImporta r = Importa_Track_Texto(Lineas_Texto(c.texto, true), o, t);
    EXPECT_EQ(Tramos(t), c.tramos);
    EXPECT_EQ(r.Ilegibles, c.ilegibles);
    // The expected number of points follows from the legs: {2, 1} means 3.
    int n = 0;
    for (int k : c.tramos) n += k;
    EXPECT_EQ(r.Puntos, n);
  }
}

TEST(ImportaTexto, TrackFromTabSeparatedLoggerFile) {
  test::Carga_Datums();
  TImportaTexto o;
  // The first column is ignored with -1, and latitude comes before longitude in this file.
  o.Campos = {-1, 2503, 2502, 56};
  o.Primarios = "\t";
  o.Tramos_Lineas_Vacias = true;
  TVolGPS t(nullptr);
  const TResultadoImporta r = Importa_Track_Texto(Lineas("track_logger_tabs.txt", true), o, t);
  EXPECT_EQ(r.Puntos, 4);
  EXPECT_EQ(r.Ilegibles, 1);  // the header
  // Only the header was rejected, so the cut after the second point must come from a blank line.
  EXPECT_EQ(Tramos(t), (std::vector<int>{2, 2}));
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_DOUBLE_EQ(t.Punto(0).Coord.Longitud, 2.1);
  EXPECT_DOUBLE_EQ(t.Punto(0).Coord.Latitud, 41.5);
  EXPECT_DOUBLE_EQ(t.Punto(3).Coord.Longitud, 2.111);
}

TEST(ImportaTexto, TrackReadsCoordinateTexts) {
  TImportaTexto o;
  o.Campos = {2503, 2502};
  o.Primarios = ",";
  TVolGPS t(nullptr);
  // Degrees, minutes and seconds: 41 + 30/60 = 41.5 and 2 + 6/60 = 2.1, negative because of the W.
  const auto r = Importa_Track_Texto(Lineas_Texto("41 30' 0\" N,2 6' 0\" W\n", true), o, t);
  ASSERT_EQ(r.Puntos, 1);
  EXPECT_NEAR(t.Punto(0).Coord.Latitud, 41.5, 1e-12);
  EXPECT_NEAR(t.Punto(0).Coord.Longitud, -2.1, 1e-12);
}

TEST(ImportaTexto, SpreadsheetWaypointsInUtmBecomeWgs84) {
  test::Carga_Datums();
  TProyeccion utm;
  DString error;
  ASSERT_TRUE(utm.Lee_Texto("0,UTM,31,N,", error)) << error.Texto();
  // With the comma ticked too, the quoted texts and decimal commas stay whole.
  for (const char* primarios : {";", ";,"}) {
    SCOPED_TRACE(primarios);
    TImportaTexto o;
    o.Campos = {701, 702, 2502, 2503, 707};
    o.Primarios = primarios;
    // With a projection set, the two coordinate columns are read as plane metres and turned into
    // degrees. Only the address is stored, so utm must outlive the import.
    o.Proyeccion = &utm;
    o.Datum = 0;
    TBalizas lista(nullptr);
    // Blank lines can be dropped here, since waypoints have no legs and no line number is checked.
    const TResultadoImporta r = Importa_Balizas_Texto(Lineas("waypoints_spreadsheet_utm.csv", false), o, lista);
    // The header and the line without coordinates are skipped and counted.
    EXPECT_EQ(r.Ilegibles, 2);
    ASSERT_EQ(r.Puntos, 3);
    ASSERT_EQ(lista.Num_Balizas(), 3);
    struct Esperado {
      const char* nombre;
      const char* descripcion;
      double lon, lat;
      float altitud;
    };
    // Known points of UTM zone 31 north on WGS 84.
    const Esperado esperados[] = {
        {"Coll A", "Summit, north", 2.15833803579059, 41.7287266687343, 812.5f},
        {"Riu B", "Bridge", 3.0, 40.6508565155716, 1200.0f},
        {"Pla C", "Field", 2.17761748670892, 41.3796955025047, 95.25f},
    };
    // The list's first index is asked for rather than assumed, and the loop then follows the order
    // of the file.
    int k = lista.Balizas.Primer_Indice();
    for (const Esperado& e : esperados) {
      SCOPED_TRACE(e.nombre);
      const TBaliza& b = lista.Elem(k++);
      EXPECT_STREQ(b.Nombre_Baliza.Texto(), e.nombre);
      EXPECT_STREQ(b.Descripcion.Texto(), e.descripcion);
      // A tolerance of 1e-8 degrees is about a millimetre on the ground.
      EXPECT_NEAR(b.Coord.Longitud, e.lon, 1e-8);
      EXPECT_NEAR(b.Coord.Latitud, e.lat, 1e-8);
      EXPECT_FLOAT_EQ(b.Coord.Altitud, e.altitud);
    }
  }
}

// The closing message names the first skipped lines with their reasons, the
// total, and the waypoints kept without all their columns.
TEST(ImportaTexto, ClosingMessageNamesSkippedLinesAndTheirReasons) {
  // The message is compared literally further down, so its texts have to be loaded first.
  test::Carga_Idioma();
  test::Carga_Datums();
  TImportaTexto o;
  o.Campos = {701, 2502, 2503, 707};
  o.Primarios = ";";
  const std::string texto =
      "\xEF\xBB\xBFname;lon;lat;alt\n"  // 1: header
      "\"A\";\"2.00\";\"41.40\";\"100\"\n"
      "B;2.1;95;10\n"  // 3: latitude out of range
      "\n"
      "C;2.1\n"  // 5: too few columns
      "D;2.2;41.6\n"  // incomplete: no altitude
      "E;2.3;41.7;high\n"  // incomplete: altitude unreadable
      "F;x;41.7;1\n"  // 8
      "G;2.4;-91;1\n"  // 9
      "H;2.4;y;1\n";  // 10: the sixth, counted only
  TBalizas lista(nullptr);
  const TResultadoImporta r = Importa_Balizas_Texto(Lineas_Texto(texto, true), o, lista);
  EXPECT_EQ(r.Puntos, 3);
  EXPECT_EQ(r.Ilegibles, 6);
  EXPECT_EQ(r.Incompletas, 2);
  ASSERT_EQ(lista.Num_Balizas(), 3);
  const TBaliza& a = lista.Elem(lista.Balizas.Primer_Indice());
  EXPECT_STREQ(a.Nombre_Baliza.Texto(), "A");
  EXPECT_FLOAT_EQ(a.Coord.Altitud, 100.0f);
  // Five skipped lines are listed with their reasons and the rest only counted: 6 - 5 = 1 more.
  EXPECT_EQ(Mensaje_Importa(r),
            "3 points imported.\n"
            "6 line(s) skipped:\n"
            "line 1: not a number\n"
            "line 3: out of range\n"
            "line 5: too few columns\n"
            "line 8: not a number\n"
            "line 9: out of range\n"
            "and 1 more\n"
            "2 waypoint(s) kept with a column missing or an unreadable altitude (altitude 0).");

  // A track: a coordinate 0 is its own reason.
  TImportaTexto ot;
  ot.Campos = {2502, 2503};
  ot.Primarios = ",";
  TVolGPS t(nullptr);
  const TResultadoImporta rt = Importa_Track_Texto(Lineas_Texto("2.1,41.5\n0,41.6\n2.2,41.7\n", true), ot, t);
  // Nothing is incomplete here, so the message ends without the sentence about kept waypoints.
  EXPECT_EQ(Mensaje_Importa(rt), "2 points imported.\n1 line(s) skipped:\nline 2: coordinate 0");
}

}  // namespace
