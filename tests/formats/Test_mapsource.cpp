/*
 * Feeds MapSource text to the readers and checks the positions, times, tracks, waypoints and
 * routes that come out. The first tests hand single strings to the position and time parsers; the
 * later ones write whole tab-separated files, where Grid and Datum lines govern how the position
 * lines after them are read. Lee_TXT fills a flight, while Lee_Texto_MapSource fills whichever
 * target it is given a pointer to, a waypoint list or a route. A false answer does not mean an
 * empty target: several tests check both the error text and what was still kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Datums.h"
#include "Formatos_track.h"
#include "Formatos_util.h"
#include "Mapsource.h"
#include "Punt_coords.h"
#include "Punt_utm.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

using formatos_test::Utc;

// The grid says how many parts each coordinate has, and the hemisphere letter, in either case,
// gives the sign. N41 24.203 is 41 + 24.203 / 60 = 41.4033833; written with seconds it is N41 24
// 12.18, since 12.18 / 60 = 0.203 minutes, so both rows expect the same point.
TEST(MapSource, PositionsInEveryGrid) {
  struct Caso {
    const char* texto;
    TRejillaMapSource rejilla;
    double lat, lon;
  };
  const Caso casos[] = {
      {"N41 24.203 E2 10.442", TRejillaMapSource::Grados_Minutos, 41.4033833, 2.1740333},
      {"S33 51.5 W151 12.5", TRejillaMapSource::Grados_Minutos, -33.8583333, -151.2083333},
      {"s33 51.5 w151 12.5", TRejillaMapSource::Grados_Minutos, -33.8583333, -151.2083333},
      {"N41.40338 E2.17403", TRejillaMapSource::Grados, 41.40338, 2.17403},
      {"S41.5 W2.25", TRejillaMapSource::Grados, -41.5, -2.25},
      {"N41 24 12.18 E2 10 26.52", TRejillaMapSource::Grados_Minutos_Segundos, 41.4033833, 2.1740333},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TPuntoCoord p;
    DString error;
    ASSERT_TRUE(Lee_Posicion_MapSource(c.texto, c.rejilla, -1, p, error)) << error.Texto();
    // The expected degrees are rounded to seven decimals, so half a unit of the last one, 5e-8, is
    // the tightest tolerance that still allows for that rounding. On the ground it is about 5 mm.
    EXPECT_NEAR(p.Latitud, c.lat, 5e-8);
    EXPECT_NEAR(p.Longitud, c.lon, 5e-8);
  }
  // UTM: zone number and letter are two parts.
  TPuntoCoord p;
  DString error;
  ASSERT_TRUE(Lee_Posicion_MapSource("31 T 500000 4500000", TRejillaMapSource::UTM, -1, p, error));
  TPuntoUTM u;
  // The point keeps latitude and longitude, so the UTM values are checked by projecting back. That
  // double conversion is why a centimetre of slack is allowed.
  ASSERT_TRUE(p.A_UTM(u));
  EXPECT_EQ(u.Zona.Numero, 31);
  EXPECT_NEAR(u.x, 500000, 0.01);
  EXPECT_NEAR(u.y, 4500000, 0.01);
}

// The number in the message depends on the grid and on what went wrong. With degrees and minutes,
// three parts instead of four give error 5, while a bare N with no degrees gives error 4. With
// plain degrees, a missing longitude and a latitude of 95 both give error 3. The texts are
// compared whole, so rewording one in the reader means changing it here too.
TEST(MapSource, PositionErrors) {
  struct Caso {
    const char* texto;
    TRejillaMapSource rejilla;
    const char* error;
  };
  const Caso casos[] = {
      {"N41.5", TRejillaMapSource::Grados, "Error 3 reading Garmin TXT file"},
      {"N41 24.2 E2", TRejillaMapSource::Grados_Minutos, "Error 5 reading Garmin TXT file"},
      {"N 24.2 E2 10.4", TRejillaMapSource::Grados_Minutos, "Error 4 reading Garmin TXT file"},
      {"N41 24 1 E2 10", TRejillaMapSource::Grados_Minutos_Segundos, "Error 6 reading Garmin TXT file"},
      {"N41 24 1 E 10 1", TRejillaMapSource::Grados_Minutos_Segundos, "Error 7 reading Garmin TXT file"},
      {"61 T 500000 4500000", TRejillaMapSource::UTM, "Error in the UTM zome. It must be a value between 1 and 60"},
      {"N95.0 E2.0", TRejillaMapSource::Grados, "Error 3 reading Garmin TXT file"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TPuntoCoord p;
    DString error;
    EXPECT_FALSE(Lee_Posicion_MapSource(c.texto, c.rejilla, -1, p, error));
    EXPECT_EQ(std::string(error.Texto()), c.error);
  }
}

// The order of day and month is worked out from the numbers. 07/03 could be either and is taken
// day first, 3/27 must be month first because 27 is no month, and 27-13 fits neither and fails.
// Two-digit years turn at 50: 50 is 2050 and 51 is 1951. On the twelve-hour clock 12 AM is hour 0
// and 12 PM stays 12, while 13 PM is refused.
TEST(MapSource, TimesWithTheirDateOrderAndTwelveHourClock) {
  struct Caso {
    const char* texto;
    bool lee;
    TTempsUTC hora;
  };
  const Caso casos[] = {
      {"07/03/2005 14:05:09", true, Utc(2005, 3, 7, 14, 5, 9)},
      {"3/27/2005 2:05:09 PM", true, Utc(2005, 3, 27, 14, 5, 9)},
      {"27.3.05 12:05:09 AM", true, Utc(2005, 3, 27, 0, 5, 9)},
      {"27-3-51 12:05:09 PM", true, Utc(1951, 3, 27, 12, 5, 9)},
      {"27-3-50 11:05:09 am", true, Utc(2050, 3, 27, 11, 5, 9)},
      {"27-3-2005", false, TTempsUTC()},
      {"27-13-2005 10:00:00", false, TTempsUTC()},
      {"27-3-2005 13:00:00 PM", false, TTempsUTC()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TTempsUTC t;
    // Success and refusal are both checked here; the time itself is compared just for texts that
    // must be read, as a refused one promises nothing about t.
    ASSERT_EQ(Lee_Hora_MapSource(c.texto, t), c.lee);
    if (c.lee) {
      EXPECT_EQ(t, c.hora);
    }
  }
}

// A Track line opens a segment, and the first point after it carries the segment's data. The file
// has four Trackpoint lines but gives three points: the one with half a position is dropped
// without failing the read or breaking the segment around it.
TEST(MapSource, TrackSegmentsAndPoints) {
  test::Temp_Dir d;
  const std::string f = d.File("t.txt");
  test::Write_File(
      f,
      "Grid\tLat/Lon hddd\xB0mm.mmm'\r\n"
      "Datum\tWGS 84\r\n\r\n"
      "Header\tName\tStart Time\tElapsed Time\tLength\r\n\r\n"
      "Track\tDay one; the morning\t07/03/2005 10:00:00\r\n\r\n"
      "Header\tPosition\tTime\tAltitude\tDepth\r\n\r\n"
      "Trackpoint\tN41 24.203 E2 10.442\t07/03/2005 2:05:09 PM\t404 ft\t\r\n"
      "Trackpoint\tN41 24\tx\r\n"
      "Trackpoint\tN41 24.300 E2 10.500\t\t\r\n"
      "Track\tSecond\r\n"
      "Trackpoint\tS33 51.5 W151 12.5\t07/03/2005 14:06:00\t12 m\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_TXT(v, DString(f.c_str()), error)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 3);
  const TPuntVol& a = v.Punto(0);
  EXPECT_NEAR(a.Coord.Latitud, 41.4033833, 5e-8);
  EXPECT_NEAR(a.Coord.Longitud, 2.1740333, 5e-8);
  EXPECT_EQ(a.Hora, Utc(2005, 3, 7, 14, 5, 9));
  // Altitudes carry their unit: 404 ft becomes 404 * 0.3048 = 123.139 m, stored both in the point
  // and in its coordinate, while the 12 m of the last point is taken as it stands.
  EXPECT_NEAR(a.Alt_GPS, 404 * 0.3048, 1e-3);
  EXPECT_NEAR(a.Coord.Altitud, 404 * 0.3048, 1e-3);
  EXPECT_EQ(a.Continua, 0);
  ASSERT_NE(a.Datos_Tramo, nullptr);
  // MapSource files have no comments: the ';' is the name's.
  EXPECT_EQ(std::string(a.Datos_Tramo->Nombre.Texto()), "Day one; the morning");
  const TPuntVol& b = v.Punto(1);
  // The second point follows the dropped line and still continues the first segment, so it has no
  // segment data of its own. Its blank time reads as a null time and its blank altitude as a value
  // below -999, not as zero.
  EXPECT_EQ(b.Continua, 1);
  EXPECT_EQ(b.Datos_Tramo, nullptr);
  EXPECT_TRUE(b.Hora.Es_Nulo());
  EXPECT_LT(b.Alt_GPS, -999.f);
  const TPuntVol& c = v.Punto(2);
  EXPECT_EQ(c.Continua, 0);
  ASSERT_NE(c.Datos_Tramo, nullptr);
  EXPECT_EQ(std::string(c.Datos_Tramo->Nombre.Texto()), "Second");
  EXPECT_LT(c.Coord.Latitud, 0);
  EXPECT_FLOAT_EQ(c.Alt_GPS, 12.f);
  // A flight read from text counts as new and gets the TRK extension in place of the TXT it came
  // from, yet it is not marked as modified.
  EXPECT_TRUE(v.Es_Nuevo());
  EXPECT_TRUE(v.Fichero.Es_Extension("TRK"));
  EXPECT_FALSE(v.Tiene_Flag(FLAG_ELEM_MODIFICADO));
}

// Positions are converted from the datum named in the file, for Lat/Lon and UTM lines alike. The
// second Grid line changes the grid halfway through, and the datum set earlier must stay in force
// for the UTM point after it.
TEST(MapSource, PositionsComeFromTheFilesDatum) {
  const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GE(ed50, 0);
  test::Temp_Dir d;
  const std::string f = d.File("t.txt");
  const std::string cuerpo = "Trackpoint\tN41 24.203 E2 10.442\r\n";
  // The degree sign is written here as the two bytes of UTF-8, where the track test uses the
  // single byte B0; the grid must be recognised in both forms. The blank after the datum name must
  // not spoil its lookup.
  test::Write_File(f, "Grid\tLat/Lon hddd\xC2\xB0mm.mmm'\r\nDatum\t" + std::string(Lista_Datums.Nombre_Datum(ed50).Texto()) +
                          " \r\n" + cuerpo + "Grid\tUTM\r\nTrackpoint\t31 T 430000 4584000\r\n");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_TXT(v, DString(f.c_str()), error)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 2);
  // The constructor takes longitude first. The expected point goes through Cambia_Datum itself, so
  // this proves that the reader applies the same conversion; the distance check further down
  // proves that the conversion moved the point at all.
  TPuntoCoord esperado(2.1740333333, 41.4033833333);
  esperado.Cambia_Datum(ed50, -1);
  EXPECT_NEAR(v.Punto(0).Coord.Latitud, esperado.Latitud, 1e-7);
  EXPECT_NEAR(v.Punto(0).Coord.Longitud, esperado.Longitud, 1e-7);
  // ED50 and WGS 84 are about a hundred metres apart here.
  EXPECT_GT(std::fabs(v.Punto(0).Coord.Longitud - 2.1740333333), 5e-4);
  TPuntoCoord utm_wgs;
  ASSERT_TRUE(utm_wgs.Asigna_UTM(TPuntoUTM(430000, 4584000, TZonaUTM(31, 'T'))));
  // At this latitude 5e-4 degrees of longitude is about 42 m, well under the shift between the two
  // datums but far above rounding, so a UTM line read without its datum would fail here.
  EXPECT_GT(std::fabs(v.Punto(1).Coord.Longitud - utm_wgs.Longitud), 5e-4);
}

// An unknown grid fails the read before any point is stored, even though the Trackpoint line would
// be valid in another grid. The second read reuses the same error string, whose old text must be
// replaced.
TEST(MapSource, UnknownGridFailsAndMissingFile) {
  test::Temp_Dir d;
  const std::string f = d.File("t.txt");
  test::Write_File(f, "Grid\tBritish Grid\r\nTrackpoint\tN41 24.203 E2 10.442\r\n");
  TVolGPS v(nullptr);
  DString error;
  EXPECT_FALSE(Lee_TXT(v, DString(f.c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Senderix will only import UTM or Lat/Lon Garmin TXT files");
  EXPECT_EQ(v.Num_Puntos(), 0);
  EXPECT_FALSE(Lee_TXT(v, DString(d.File("none.txt").c_str()), error));
  EXPECT_EQ(std::string(error.Texto()), "Cannot open the file " + d.File("none.txt"));
}

TEST(MapSource, WaypointsWithTheirLookAndSymbol) {
  test::Temp_Dir d;
  const std::string f = d.File("w.txt");
  test::Write_File(
      f,
      "Grid\tLat/Lon hddd\xB0mm.mmm'\r\n"
      "Header\tName\tDescription\tType\tPosition\tAltitude\tDepth\tProximity\tDisplay Mode\tColor\tSymbol\r\n"
      // MapSource files have no comments: a ';' is text.
      "Waypoint\tSEMI\tcut; here\tUser Waypoint\tN41 24.203 E2 10.442\t404 ft\t\t\tSymbol\tRed\tFlag\r\n"
      "Waypoint\tCASA\tHome\tUser Waypoint\tN41 24.203 E2 10.442\t404 ft\t\t\tSymbol & Name\tRed\tGeocache\r\n"
      "Waypoint\tSHORT\tsix fields\tUser Waypoint\tN41 24.203 E2 10.442\t12 m\r\n"
      "Waypoint\tBAD\t\tUser Waypoint\tN41 24.203\t12 m\t\t\t\t\tFlag\r\n"
      // Empty fields at the end of a line are blanks the line reader drops.
      "Waypoint\tPLAIN\t\tUser Waypoint\tS33 51.5 W151 12.5\t\t\t\t\t\tFlag, Red\r\n"
      "Trackpoint\tN41 24.203 E2 10.442\r\n");
  TBalizas lista(nullptr);
  DString error;
  // One bad line makes the whole read answer false, but reading goes on: PLAIN comes after BAD and
  // is still stored. The text is that of BAD, whose position has two parts of four. The Trackpoint
  // line adds nothing to the list.
  EXPECT_FALSE(Lee_Texto_MapSource(DString(f.c_str()), error, &lista, nullptr, nullptr));
  EXPECT_EQ(std::string(error.Texto()), "Error 5 reading Garmin TXT file");
  // Three of the five waypoints remain, in file order. BAD is left out for its position, and
  // SHORT, whose line ends after the altitude, gives no waypoint either.
  ASSERT_EQ(lista.Num_Balizas(), 3);
  EXPECT_EQ(std::string(lista.Baliza(0).Nombre_Baliza.Texto()), "SEMI");
  EXPECT_EQ(std::string(lista.Baliza(0).Descripcion.Texto()), "cut; here");
  const TBaliza& a = lista.Baliza(1);
  EXPECT_EQ(std::string(a.Nombre_Baliza.Texto()), "CASA");
  EXPECT_EQ(std::string(a.Descripcion.Texto()), "Home");
  EXPECT_NEAR(a.Coord.Latitud, 41.4033833, 5e-8);
  EXPECT_NEAR(a.Coord.Longitud, 2.1740333, 5e-8);
  EXPECT_NEAR(a.Coord.Altitud, 404 * 0.3048, 1e-3);
  // The Display Mode text becomes a number: "Symbol & Name" gives 5, and the blank mode of PLAIN
  // gives 7. Symbol names are translated too, Geocache to Closed Box and "Flag, Red" to Red Flag.
  // A blank colour leaves a white background.
  EXPECT_EQ(a.Presentacion, 5);
  EXPECT_EQ(a.Color_Fondo.valor, 0x0000FFu);  // red, in Windows order
  EXPECT_EQ(a.Color_Texto.valor, 0x000000u);
  EXPECT_EQ(a.Texto_Transparente, 0);
  EXPECT_EQ(std::string(a.Simbolo.Texto()), "Closed Box");
  const TBaliza& b = lista.Baliza(2);
  EXPECT_EQ(std::string(b.Nombre_Baliza.Texto()), "PLAIN");
  EXPECT_LT(b.Coord.Latitud, 0);
  EXPECT_LT(b.Coord.Altitud, -999.f);
  EXPECT_EQ(b.Presentacion, 7);
  EXPECT_EQ(b.Color_Fondo.valor, 0xFFFFFFu);
  EXPECT_EQ(std::string(b.Simbolo.Texto()), "Red Flag");
}

TEST(MapSource, RouteWaypointsCopiedByNameFromTheFilesWaypoints) {
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(Lee_Texto_MapSource(DString(test::Fixture("mapsource_route.txt").c_str()), error, nullptr, &r,
                                  nullptr))
      << error.Texto();
  // The name is taken as a file-name part: "Aneto/" would be a folder.
  EXPECT_EQ(std::string(r.Fichero.Texto()), "ascent");
  struct Esperada {
    const char* nombre;
    const char* descripcion;
    double lat, lon;
    float altitud;
    uint8_t presentacion;
    // Red sits in the lowest byte, so 0xFF0000 is blue and 0x0000FF is red.
    uint32_t fondo;
    const char* simbolo;
  };
  // NOWHERE is not in the file and "cima" differs in case: both skipped.
  const Esperada esperadas[] = {
      {"REFUGI", "Hut", 42.64, 0.65, 7185 * 0.3048f, 4, 0xFF0000u, "Lodgind"},
      {"FONT", "Spring", -42.635, -0.655, -9999.f, 6, 0xFFFFFFu, "Red Diamond"},
      {"PLA", "", 42.6336111, 0.6533333, 2900.f, 7, 0xFFFFFFu, "Mystery"},
      {"CIMA", "Top", 42.6311667, 0.658, 3404.f, 5, 0x0000FFu, "Summit"},
  };
  ASSERT_EQ(r.Num_Balizas(), 4);
  // The route's own first index is used, so the test does not assume that counting starts at zero.
  // The rows above stand in the order the route must hold.
  int i = r.Primer_Indice();
  for (const Esperada& e : esperadas) {
    SCOPED_TRACE(e.nombre);
    const TBaliza& b = r.Baliza(i++);
    // The route holds copies whose parent is the route itself, not a list they were looked up in.
    EXPECT_EQ(b.Padre(), &r);
    EXPECT_EQ(std::string(b.Nombre_Baliza.Texto()), e.nombre);
    EXPECT_EQ(std::string(b.Descripcion.Texto()), e.descripcion);
    EXPECT_NEAR(b.Coord.Latitud, e.lat, 5e-8);
    EXPECT_NEAR(b.Coord.Longitud, e.lon, 5e-8);
    EXPECT_NEAR(b.Coord.Altitud, e.altitud, 1e-3);
    EXPECT_EQ(b.Presentacion, e.presentacion);
    EXPECT_EQ(b.Color_Fondo.valor, e.fondo);
    EXPECT_EQ(b.Color_Texto.valor, 0x000000u);
    EXPECT_EQ(b.Texto_Transparente, 0);
    EXPECT_EQ(std::string(b.Simbolo.Texto()), e.simbolo);
  }
}

TEST(MapSource, RouteFilesFailOnASecondRouteOrABadWaypoint) {
  struct Caso {
    const char* contenido;
    const char* error;
    int balizas;
  };
  // Both files fail and yet leave one waypoint. In the first, the second Route line is the error
  // and the point of route One stays. In the second, B has x = 20000, below the lower limit of 100
  // 000, so it cannot be looked up, and the route is left with A alone.
  const Caso casos[] = {
      {"Grid\tUTM\r\nWaypoint\tA\t\tUser Waypoint\t31 T 500000 4500000\t\t\t\tSymbol\r\n"
       "Route\tOne\r\nRoute Waypoint\tA\r\nRoute\tTwo\r\nRoute Waypoint\tA\r\n",
       "This file holds more than one route: only one route can be read from it", 1},
      {"Grid\tUTM\r\nWaypoint\tA\t\tUser Waypoint\t31 T 500000 4500000\t\t\t\tSymbol\r\n"
       "Waypoint\tB\t\tUser Waypoint\t31 T 20000 4500000\t\t\t\tSymbol\r\n"
       "Route\tOne\r\nRoute Waypoint\tB\r\nRoute Waypoint\tA\r\n",
       "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.error);
    test::Temp_Dir d;
    const std::string f = d.File("r.txt");
    test::Write_File(f, c.contenido);
    TRuta r(nullptr);
    DString error;
    EXPECT_FALSE(Lee_Texto_MapSource(DString(f.c_str()), error, nullptr, &r, nullptr));
    EXPECT_EQ(std::string(error.Texto()), c.error);
    EXPECT_EQ(r.Num_Balizas(), c.balizas);
  }
}
