/*
 * Checks what registering the GPS formats adds to the elements: opening and saving by file
 * extension, and translating waypoint symbols of other programs. Each test calls
 * Registra_Formatos_GPS first, because the opening, saving and symbol lookups that follow depend
 * on what it registers. Files are written to a temporary folder, read into a fresh element, and
 * checked by point count and by the new-file state that a foreign format leaves behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Formatos_util.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

// The track opens and saves these files by their extension once the formats
// are registered.
TEST(RegistroFormatos, TracksOpenAndSaveByExtension) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  TVolGPS v(nullptr);
  for (int i = 0; i < 3; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Coord = TPuntoCoord(2.25 + i * 0.001, 41.5, 100.f + i);
    p.Alt_GPS = 100.f + i;
    p.Hora = Utc(2005, 3, 7, 10, 0, i * 10);
  }
  DString error;
  // An upper-case extension must pick a format for both saving and opening.
  const std::string log = d.File("t.LOG");
  ASSERT_TRUE(v.Gravate_Como(log.c_str(), error, nullptr)) << error.Texto();
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(log.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 3);
  EXPECT_EQ(w.Punto(2).Hora, Utc(2005, 3, 7, 10, 0, 20));

  struct Caso {
    const char* nombre;
    std::string contenido;
    int puntos;
  };
  const Caso casos[] = {
      {"x.hrm", "[Params]\r\nDate=20050307\r\nStartTime=10:00:00\r\nInterval=1\r\n[HRData]\r\n100\r\n101\r\n", 2},
      {"x.csv", "a\r\nb\r\nc\r\nDate,2005-03-07\r\nd\r\ne\r\n0,100\r\n1,101\r\n2,102\r\n", 3},
      {"x.nmea", "$GPRMC,101112.00,A,4124.203,N,00210.442,E,10.0,90.0,070305,,\r\n", 1},
      {"x.aprs", "EA1ABC>APRS,WIDE2-2:!4027.55N/00342.10W>comment\r\n", 1},
      {"x.txt", "Grid\tUTM\r\nTrackpoint\t31 T 500000 4500000\r\n", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string f = d.File(c.nombre);
    test::Write_File(f, c.contenido);
    TVolGPS t(nullptr);
    ASSERT_TRUE(t.Abre(f.c_str(), error, nullptr)) << error.Texto();
    // In x.hrm the two lines under [HRData] make 2 points; in x.csv the rows 0, 1 and 2 make 3.
    EXPECT_EQ(t.Num_Puntos(), c.puntos);
    EXPECT_TRUE(t.Es_Nuevo());
  }
}

TEST(RegistroFormatos, WaypointSymbolsOfOtherPrograms) {
  Registra_Formatos_GPS();
  EXPECT_EQ(std::string(balizas::Simbolo_De_Ozi(70).Texto()), "Waypoint");
  EXPECT_EQ(std::string(balizas::Simbolo_De_GPX("Geocache").Texto()), "Closed Box");
  // A name without a translation passes through unchanged, unlike "Geocache" above.
  EXPECT_EQ(std::string(balizas::Simbolo_De_GPX("My Own").Texto()), "My Own");
}

// Waypoint symbols travel as Magellan icon codes once the formats are registered.
TEST(RegistroFormatos, MagellanIconCodesComeFromTheSymbolTable) {
  Registra_Formatos_GPS();
  const DString nombre = balizas::Simbolo_De_Magellan("ac");
  ASSERT_FALSE(nombre.Es_Vacia());
  EXPECT_STREQ(balizas::Codigo_Magellan(nombre.Texto()).Texto(), "ac");
  EXPECT_TRUE(balizas::Simbolo_De_Magellan("no such code").Es_Vacia());
  // An unknown symbol still yields a code, "ai", whereas an unknown code yields an empty name.
  EXPECT_STREQ(balizas::Codigo_Magellan("no such symbol").Texto(), "ai");
}

// A MapSource text export opens as a route whose next save asks for a name.
TEST(RegistroFormatos, MapSourceTextOpensAsARoute) {
  Registra_Formatos_GPS();
  test::Temp_Dir d;
  const std::string f = d.File("aneto.TXT");
  test::Write_File(f, test::Read_File(test::Fixture("mapsource_route.txt")));
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(r.Num_Balizas(), 4);
  // The route takes the name of the text file with .TXT replaced by .RTE, so its name no longer
  // points at the source text. It counts as new yet unmodified.
  EXPECT_EQ(std::string(r.Fichero.Texto()), d.File("aneto.RTE"));
  EXPECT_TRUE(r.Es_Nuevo());
  EXPECT_FALSE(r.Esta_Modificado());
}
