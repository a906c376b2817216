// Files of other programs read whole (fixtures written in the style of the
// program that writes each kind), and the program's own GPX, KML and IGC
// read back by an independent reader (GPSBabel, skipped when it is missing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Formatos_track.h"
#include "Formatos_util.h"
#include "Gpsbabel_util.h"
#include "Kml.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Rutas_magellan.h"
#include "Test_util.h"
#include "Vol_gps.h"
#include "Xml_qor.h"

using formatos_test::Utc;

namespace {

// Gives each test its own temporary folder and its own configuration inside it. The readers and
// writers are called without a configuration argument, so the fixture swaps the global config
// pointer for the length of one test and puts the old one back afterwards.
class Interoperabilidad : public ::testing::Test {
 protected:
  void SetUp() override {
    Registra_Formatos_GPS();
    // The old pointer is saved before config is overwritten. TearDown runs before the members are
    // destroyed, so the global never points to the configuration that cfg_ frees.
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    // The folder is made before the configuration is told to use it for temporary files, so these
    // files stay inside the test's own folder and not in one shared with other tests.
    std::filesystem::create_directory(dir_.File("tmp"));
    config->Temporal.Set_Valor(dir_.File("tmp").c_str());
  }
  void TearDown() override { config = anterior_; }

  std::string F(const std::string& n) const { return dir_.File(n); }
  // A fixture copied into the test's folder under another name.
  std::string Copia(const std::string& fixture, const std::string& nombre) const {
    // Returns the full path of the copy. The new name matters because it brings another extension:
    // the same bytes can be offered to a reader as pos.wpt, pos.rte or pos.csv.
    const std::string f = F(nombre);
    test::Write_File(f, test::Read_File(test::Fixture(fixture)));
    return f;
  }

  // dir_ is declared before cfg_, so it is destroyed after it and the folder of gps.ini outlives
  // the configuration.
  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// Makes a std::string so that the EXPECT macros compare the characters, not pointers, and print
// both texts when they differ.
std::string S(const DString& t) { return std::string(t.Texto()); }

// Trailing blanks of a padded column are not part of the text.
std::string Sin_Relleno(const DString& t) {
  std::string s(t.Texto());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Adds a waypoint to a list built in memory. A TRuta is accepted too, since it derives from
// TBalizas. The arguments come as latitude, longitude, but TPuntoCoord takes the longitude first,
// so the swap below is intended.
TBaliza* Nueva_Baliza(TBalizas& l, const char* nombre, const char* descripcion, double lat, double lon, float alt) {
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = nombre;
  b->Descripcion = descripcion;
  b->Coord = TPuntoCoord(lon, lat, alt);
  l.Inserta_Baliza(b, -1, false);
  return b;
}

// Adds one fix and returns a reference to the element inside v.Puntos. The GPS, barometric and
// coordinate altitudes get the same value, so a test can compare against one of them whichever
// altitude a format stores.
TPuntVol& Punto_Track(TVolGPS& v, double lat, double lon, float alt, const TTempsUTC& t) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Asigna_Padre(&v);
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Alt_GPS = alt;
  p.Alt_Baro = alt;
  p.Hora = t;
  p.Pon_Validez('A');
  return p;
}

// A track of five fixes across 00:00 UTC on New Year's Eve.
void Track_Medianoche(TVolGPS& v) {
  // The fixes are one second apart: 23:59:58 and 23:59:59 on 31 December 2021, then 00:00:00,
  // 00:00:01 and 00:00:02 on 1 January 2022. The date must therefore change between index 1 and
  // index 2.
  const TTempsUTC t0 = Utc(2021, 12, 31, 23, 59, 58);
  for (int i = 0; i < 5; ++i) {
    TTempsUTC t = t0;
    t.Suma(TDifTemps(double(i)));
    // A step of 0.001 degrees is 0.060 minutes, so formats that keep thousandths of a minute store
    // these positions without loss. Altitudes run 800, 803, 806, 809, 812, whole metres for the
    // same reason.
    Punto_Track(v, 41.5 + i * 0.001, 2.25 - i * 0.001, float(800 + 3 * i), t);
  }
}

}  // namespace

// ---------------------------------------------------------------- other programs' files

TEST_F(Interoperabilidad, OziExplorerWaypointsKeepSemicolonsAndTheirCodePage) {
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(test::Fixture("ozi_semicolon_cp1252.wpt").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(l.Ozi);
  ASSERT_EQ(l.Num_Balizas(), 3);
  struct Caso {
    const char* nombre;
    const char* descripcion;
    double lat, lon;
    float altitud;
    uint8_t presentacion;
    int posicion_texto;
    float radio;
  };
  // The altitudes are feet turned into metres: 11168 ft gives 3404.006 m and 7185 ft gives
  // 2189.988 m. The last point has no altitude and must come out as kSin_Altitud, not as 0. The
  // accented letters only compare equal if the reader converts them to the encoding of this source
  // file.
  const Caso casos[] = {
      {"Montaña;Norte", "Cima; vía normal", 42.631167, 0.658, float(11168 * 0.3048), 5, 2, 0.f},
      {"REFUGI", "Refugi de la Renclusa", 42.64, 0.65, float(7185 * 0.3048), 1, 1, 50.f},
      {"FONT", "", 42.635, 0.655, kSin_Altitud, 1, 2, 0.f},
  };
  for (int i = 0; i < 3; ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.nombre);
    // A waypoint list is indexed from Primer_Indice(), which callers must add and not assume to be
    // 0. Routes are read with Elem(), counted from 0.
    const TBaliza& b = l.Baliza(l.Primer_Indice() + i);
    EXPECT_EQ(S(b.Nombre_Baliza), c.nombre);
    EXPECT_EQ(S(b.Descripcion), c.descripcion);
    EXPECT_NEAR(b.Coord.Latitud, c.lat, 1e-9);
    EXPECT_NEAR(b.Coord.Longitud, c.lon, 1e-9);
    // The altitude is a float, and near 3404 neighbouring floats are about 0.00024 apart, so a
    // tolerance of 1e-9 as used for the coordinates would be too strict here.
    EXPECT_NEAR(b.Coord.Altitud, c.altitud, 1e-3);
    EXPECT_EQ(b.Presentacion, c.presentacion);
    EXPECT_EQ(b.Posicion_Texto, c.posicion_texto);
    EXPECT_FLOAT_EQ(b.Radio, c.radio);
    EXPECT_EQ(b.Color_Texto.valor, 0u);
    // 65535 is 0x00FFFF, the two low bytes full; the low byte is red, as the MapSource test shows.
    EXPECT_EQ(b.Color_Fondo.valor, 65535u);
    EXPECT_EQ(b.Fuente, nullptr);
  }
}

TEST_F(Interoperabilidad, OziExplorerRoutePointsWithSemicolonsAreKept) {
  TRuta r(nullptr);
  DString error;
  ASSERT_TRUE(r.Abre(test::Fixture("ozi_route_semicolon_cp1252.rte").c_str(), error, nullptr)) << error.Texto();
  EXPECT_TRUE(r.Formato_Ozi);
  ASSERT_EQ(r.Num_Balizas(), 3);
  const char* nombres[] = {"REFUGI", "Pas;Mahoma", "Montaña"};
  const double lat[] = {42.64, 42.632, 42.631167}, lon[] = {0.65, 0.656, 0.658};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(nombres[i]);
    const TBaliza& b = r.Elem(i);
    // The names in this route come back with padding blanks at the end, so they are trimmed before
    // the comparison. The semicolon inside "Pas;Mahoma" must neither split the field nor end the
    // line.
    EXPECT_EQ(Sin_Relleno(b.Nombre_Baliza), nombres[i]);
    EXPECT_NEAR(b.Coord.Latitud, lat[i], 1e-9);
    EXPECT_NEAR(b.Coord.Longitud, lon[i], 1e-9);
  }
}

TEST_F(Interoperabilidad, MapSourceColumnsComeFromItsHeaderLine) {
  const std::string f = test::Fixture("mapsource_header_cp1252.txt");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(l.Num_Balizas(), 2);
  const TBaliza& a = l.Baliza(l.Primer_Indice());
  EXPECT_EQ(S(a.Nombre_Baliza), "Montaña");
  EXPECT_EQ(S(a.Descripcion), "Cima; vía normal");
  // The position is given in degrees and decimal minutes: 37.870 / 60 added to 42 is 42.631167
  // degrees, and 39.480 / 60 is 0.658.
  EXPECT_NEAR(a.Coord.Latitud, 42 + 37.870 / 60, 1e-9);
  EXPECT_NEAR(a.Coord.Longitud, 39.480 / 60, 1e-9);
  EXPECT_FLOAT_EQ(a.Coord.Altitud, 3404.f);
  EXPECT_EQ(a.Presentacion, 5);                // Symbol & Name
  EXPECT_EQ(a.Color_Fondo.valor, 0x0000FFu);  // Red
  EXPECT_EQ(S(a.Simbolo), "Summit");
  const TBaliza& b = l.Baliza(l.Primer_Indice() + 1);
  EXPECT_EQ(S(b.Nombre_Baliza), "REFUGI");
  // This altitude is a value in feet, 7185 ft or 2189.988 m, while the first waypoint's is exactly
  // 3404 m; both must end up in metres.
  EXPECT_NEAR(b.Coord.Altitud, 7185 * 0.3048, 1e-3);
  EXPECT_EQ(b.Presentacion, 4);  // Symbol
  EXPECT_EQ(b.Color_Fondo.valor, 0xFF0000u);
  EXPECT_EQ(S(b.Simbolo), "Lodgind");  // the symbol file of "Lodging", not the temperature

  // The same file as a route: whole, its name and waypoints decoded alike.
  TRuta r(nullptr);
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 2);
  // The route has its own order, the reverse of the waypoint list above: REFUGI is first here and
  // second there. A reader that returned the waypoints in list order would fail.
  EXPECT_EQ(S(r.Elem(0).Nombre_Baliza), "REFUGI");
  EXPECT_EQ(S(r.Elem(1).Nombre_Baliza), "Montaña");
  EXPECT_EQ(S(r.Elem(1).Simbolo), "Summit");
}

TEST_F(Interoperabilidad, MagellanRoutesInBothLayouts) {
  TRuta r(nullptr);
  DString error;
  // Waypoint and icon pairs from field 5, a continuation sentence, a ';' in a name.
  ASSERT_TRUE(r.Abre(test::Fixture("magellan_route_common.rte").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 3);
  const char* nombres[] = {"REFUGI", "PAS;MAHOMA", "CIMA"};
  const float alt[] = {2190.f, 2900.f, 3404.f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(nombres[i]);
    // Each altitude is checked beside its name, so a waypoint matched to the wrong route position
    // shows up even when the three names are in the right order.
    EXPECT_EQ(S(r.Elem(i).Nombre_Baliza), nombres[i]);
    EXPECT_FLOAT_EQ(r.Elem(i).Coord.Altitud, alt[i]);
  }
  EXPECT_NEAR(r.Elem(2).Coord.Latitud, 42 + 37.870 / 60, 1e-9);
  EXPECT_EQ(S(r.Elem(0).Descripcion), "Hut");

  // The program's own layout (a route name in field 5) still reads.
  const std::string propio = F("propia.rte");
  TRuta s(nullptr);
  // This route is built in memory, so its path and number are set by hand. The number 2 has to
  // travel through the file and is checked again after reading.
  s.Fichero.Asigna(propio.c_str());
  s.Num_Ruta_GPS = 2;
  Nueva_Baliza(s, "A;1", "", 41.5, 2.25, 100.f);
  Nueva_Baliza(s, "B", "", 41.6, 2.35, 200.f);
  ASSERT_TRUE(Graba_Magellan(s, propio.c_str(), error)) << error.Texto();
  TRuta t(nullptr);
  // The .rte extension is shared by the OziExplorer, Magellan and own route files of these tests,
  // so Abre cannot choose the reader from the extension alone.
  ASSERT_TRUE(t.Abre(propio.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(t.Num_Balizas(), 2);
  EXPECT_EQ(S(t.Elem(0).Nombre_Baliza), "A;1");
  EXPECT_EQ(S(t.Elem(1).Nombre_Baliza), "B");
  EXPECT_EQ(t.Num_Ruta_GPS, 2);
}

// A semicolon has two meanings in the program's own files: at the start of a line it opens a
// comment, inside a field it is plain text. The waypoint half checks both, the route half only the
// second.
TEST_F(Interoperabilidad, OwnWaypointAndRouteFilesKeepSemicolons) {
  TBalizas l(nullptr);
  Nueva_Baliza(l, "Pic;Nord", "Cim; via normal", 42.631167, 0.658, 3404.f);
  Nueva_Baliza(l, "B", "x", 42.64, 0.65, 2190.f);
  DString error;
  const std::string wpt = F("semi.wpt");
  ASSERT_TRUE(l.Gravate_Como(wpt.c_str(), error, nullptr)) << error.Texto();
  // A comment is a line of its own that starts with ';'.
  test::Write_File(wpt, "; edited by hand\r\n" + test::Read_File(wpt));
  TBalizas m(nullptr);
  ASSERT_TRUE(m.Abre(wpt.c_str(), error, nullptr)) << error.Texto();
  // Still two waypoints: the added comment line is neither counted as a point nor does it stop the
  // file from being recognised.
  ASSERT_EQ(m.Num_Balizas(), 2);
  EXPECT_EQ(S(m.Baliza(m.Primer_Indice()).Nombre_Baliza), "Pic;Nord");
  EXPECT_EQ(S(m.Baliza(m.Primer_Indice()).Descripcion), "Cim; via normal");

  TRuta r(nullptr);
  Nueva_Baliza(r, "Pic;Nord", "Cim; via normal", 42.631167, 0.658, 3404.f);
  Nueva_Baliza(r, "B", "x", 42.64, 0.65, 2190.f);
  const std::string rte = F("semi.rte");
  ASSERT_TRUE(r.Gravate_Como(rte.c_str(), error, nullptr)) << error.Texto();
  TRuta s(nullptr);
  ASSERT_TRUE(s.Abre(rte.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(s.Num_Balizas(), 2);
  EXPECT_EQ(S(s.Elem(0).Nombre_Baliza), "Pic;Nord");
  EXPECT_EQ(S(s.Elem(0).Descripcion), "Cim; via normal");
  EXPECT_EQ(S(s.Elem(1).Nombre_Baliza), "B");
}

TEST_F(Interoperabilidad, RecorderIgcAcrossMidnightWithoutIRecord) {
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(test::Fixture("igc_recorder_midnight.igc").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 4);
  EXPECT_EQ(v.Campos_Punto.Num_Elems(), 0);
  EXPECT_EQ(S(v.Nombre_Piloto), "Ana Pilot");
  // A B record carries only the time of day. When it falls from 23:59:59 to 00:00:00 the reader
  // has to move on to the next day, here also the next month and year.
  const TTempsUTC horas[] = {Utc(2021, 12, 31, 23, 59, 58), Utc(2021, 12, 31, 23, 59, 59), Utc(2022, 1, 1, 0, 0, 0),
                             Utc(2022, 1, 1, 0, 0, 1)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TPuntVol& p = v.Punto(i);
    EXPECT_EQ(p.Hora, horas[i]);
    EXPECT_NEAR(p.Coord.Latitud, 41.5 + i * 0.001, 1e-9);
    EXPECT_NEAR(p.Coord.Longitud, 2.25 + i * 0.001, 1e-9);
    // The last fix is one metre off the regular step: the values are 812, 815, 818 and 820. It
    // shows that each altitude is read from its own record.
    EXPECT_FLOAT_EQ(p.Alt_Baro, float(812 + 3 * i - (i == 3)));
  }
}

TEST_F(Interoperabilidad, OwnIgcHasOneDateAndNoEmptyIRecord) {
  TVolGPS v(nullptr);
  Track_Medianoche(v);
  const std::string f = F("medianoche.igc");
  DString error;
  ASSERT_TRUE(v.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(f);
  const size_t fecha = texto.find("HFDTE311221\r\n");
  EXPECT_NE(fecha, std::string::npos);
  // The search goes on one character after the first hit, so it finds only a second date record.
  // If the first search failed, npos + 1 wraps to 0 and the whole text is searched.
  EXPECT_EQ(texto.find("HFDTE", fecha + 1), std::string::npos);
  EXPECT_EQ(texto.find("\nI"), std::string::npos) << texto;
  // Fixes 1 and 2 of the track. The first has the time 235959, 41.501 degrees as 41 30.060 N,
  // 2.249 as 2 14.940 E, validity A and both altitudes 803. The two records are searched as one
  // string, so nothing, not even a date, may stand between them at midnight.
  EXPECT_NE(texto.find("B2359594130060N00214940EA0080300803\r\nB0000004130120N00214880EA0080600806\r\n"),
            std::string::npos)
      << texto;
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 5);
  // Hora holds the date as well, so this fails if the reader leaves the last three fixes on 31
  // December.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Punto(i).Hora, v.Punto(i).Hora) << i;
}

TEST_F(Interoperabilidad, GpxDescriptionsAndMissingAltitudes) {
  const std::string f = Copia("gpx_desc_no_ele.gpx", "web.gpx");
  TBalizas l(nullptr);
  DString error;
  ASSERT_TRUE(l.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(l.Num_Balizas(), 2);
  const TBaliza& a = l.Baliza(l.Primer_Indice());
  const TBaliza& b = l.Baliza(l.Primer_Indice() + 1);
  EXPECT_EQ(S(a.Descripcion), "Top of the route");
  EXPECT_FLOAT_EQ(a.Coord.Altitud, 3404.f);
  EXPECT_EQ(S(b.Descripcion), "Guarded hut");
  EXPECT_FALSE(b.Tiene_Altitud());
  // The same GPX file opened as a route gives the route's own points, with descriptions and
  // altitudes that differ from those of its waypoints.
  TRuta r(nullptr);
  ASSERT_TRUE(r.Abre(f.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(r.Num_Balizas(), 2);
  EXPECT_EQ(S(r.Elem(0).Descripcion), "Start at the hut");
  EXPECT_FALSE(r.Elem(0).Tiene_Altitud());
  EXPECT_FLOAT_EQ(r.Elem(1).Coord.Altitud, 3404.5f);

  // Written back: no altitude is no <ele>, not sea level.
  const std::string g = F("back.gpx");
  ASSERT_TRUE(l.Gravate_Como(g.c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(g);
  EXPECT_NE(texto.find("<ele>3404.0</ele>"), std::string::npos);
  EXPECT_EQ(texto.find("<ele>0.0</ele>"), std::string::npos);
  // Looks for a second <ele> after the first one. Exactly one of the two waypoints has an
  // altitude, so there must be no other.
  EXPECT_EQ(texto.find("<ele>", texto.find("<ele>") + 1), std::string::npos);
  TBalizas m(nullptr);
  ASSERT_TRUE(m.Abre(g.c_str(), error, nullptr)) << error.Texto();
  EXPECT_FALSE(m.Baliza(m.Primer_Indice() + 1).Tiene_Altitud());
}

TEST_F(Interoperabilidad, FilesOfAnotherKindDoNotOpenEmpty) {
  enum Tipo { Balizas, Ruta, Track };
  struct Caso {
    const char* fixture;
    const char* nombre;
    Tipo tipo;
    const char* error;
  };
  // The same contents are tried under several extensions and as several kinds of data. Each
  // attempt must fail with the message of the kind that was asked for, and not succeed with an
  // empty list.
  const Caso casos[] = {
      {"magellan_log_as.txt", "log.txt", Balizas, "There are no waypoints in this file"},
      {"magellan_log_as.txt", "log.txt", Ruta, "There are no routes in this file"},
      {"magellan_log_as.txt", "log.txt", Track, "There are no track points in this file"},
      {"positions_csv_as.wpt", "pos.wpt", Balizas, "There are no waypoints in this file"},
      {"positions_csv_as.wpt", "pos.rte", Ruta, "There are no routes in this file"},
      {"positions_csv_as.wpt", "pos.trk", Track, "There are no track points in this file"},
      {"positions_csv_as.wpt", "pos.csv", Track, "There are no track points in this file"},
      {"nmea_void_fixes.nmea", "void.nmea", Track, "There are no track points in this file"},
  };
  for (const Caso& c : casos) {
    // The number is the Tipo value, 0 for waypoints, 1 for routes and 2 for tracks; the name alone
    // would not tell the three log.txt cases apart.
    SCOPED_TRACE(std::string(c.nombre) + " " + std::to_string(int(c.tipo)));
    const std::string f = Copia(c.fixture, c.nombre);
    DString error;
    // Starts as true, so the test passes only if Abre itself returns false.
    bool ok = true;
    if (c.tipo == Balizas) {
      TBalizas l(nullptr);
      ok = l.Abre(f.c_str(), error, nullptr);
      EXPECT_EQ(l.Num_Balizas(), 0);
    } else if (c.tipo == Ruta) {
      TRuta r(nullptr);
      ok = r.Abre(f.c_str(), error, nullptr);
    } else {
      TVolGPS v(nullptr);
      ok = v.Abre(f.c_str(), error, nullptr);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(S(error), c.error);
  }
}

// ---------------------------------------------------------------- read back by GPSBabel

namespace {

bool Hay_GPSBabel() { return gpsbabel::Disponible(); }

using gpsbabel::Lectura;

// The option picks what GPSBabel extracts: -w waypoints, -r routes, -t tracks. The result is a
// table whose cells are read by row and column name, as text.
Lectura GPSBabel(const char* opcion, const char* formato, const std::string& fichero) {
  return gpsbabel::Lee(opcion, formato, fichero);
}

// Formats a number the way it appears in the GPSBabel table, so Fijo(3404, 1) gives "3404.0".
// Comparing texts means the written file must keep every one of these decimals.
std::string Fijo(double v, int decimales) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimales, v);
  return b;
}

std::string Fecha_CSV(const TTempsUTC& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d/%02d/%02d", t.Anyo, t.Mes, t.Dia);
  return b;
}

std::string Hora_CSV(const TTempsUTC& t) {
  char b[32];
  // The cast drops any fraction of a second; the tracks compared here have whole seconds.
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.Hora, t.Minuto, int(t.Segundo));
  return b;
}

}  // namespace

TEST_F(Interoperabilidad, GPSBabelReadsOurGpxWaypointsRoutesAndTracks) {
  if (!Hay_GPSBabel()) GTEST_SKIP() << "gpsbabel is not in PATH";
  TBalizas l(nullptr);
  Nueva_Baliza(l, "Pic;Nord", "Cim", 42.631167, 0.658, 3404.f);
  // South, west and without altitude, to check that both signs survive and that the Altitude
  // column stays empty instead of showing 0.
  Nueva_Baliza(l, "Montaña", "", -33.858333, -151.208333, kSin_Altitud);
  DString error;
  const std::string w = F("wpts.gpx");
  ASSERT_TRUE(l.Gravate_Como(w.c_str(), error, nullptr)) << error.Texto();
  const Lectura a = GPSBabel("-w", "gpx", w);
  ASSERT_EQ(a.filas.size(), 2u) << test::Read_File(w);
  for (size_t i = 0; i < 2; ++i) {
    const TBaliza& b = l.Baliza(l.Primer_Indice() + int(i));
    SCOPED_TRACE(S(b.Nombre_Baliza));
    EXPECT_EQ(a.Valor(i, "Name"), S(b.Nombre_Baliza));
    EXPECT_EQ(a.Valor(i, "Latitude"), Fijo(b.Coord.Latitud, 6));
    EXPECT_EQ(a.Valor(i, "Longitude"), Fijo(b.Coord.Longitud, 6));
    EXPECT_EQ(a.Valor(i, "Altitude"), b.Tiene_Altitud() ? Fijo(b.Coord.Altitud, 1) : "");
  }

  TRuta r(nullptr);
  r.Fichero.Asigna(F("Aneto.rte").c_str());
  Nueva_Baliza(r, "R1", "", 42.64, 0.65, 2190.f);
  Nueva_Baliza(r, "R2", "", 42.631167, 0.658, 3404.f);
  const std::string rf = F("ruta.gpx");
  ASSERT_TRUE(r.Gravate_Como(rf.c_str(), error, nullptr)) << error.Texto();
  const Lectura b = GPSBabel("-r", "gpx", rf);
  ASSERT_EQ(b.filas.size(), 2u) << test::Read_File(rf);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(b.Valor(i, "Name"), S(r.Elem(int(i)).Nombre_Baliza));
    EXPECT_EQ(b.Valor(i, "Latitude"), Fijo(r.Elem(int(i)).Coord.Latitud, 6));
    EXPECT_EQ(b.Valor(i, "Altitude"), Fijo(r.Elem(int(i)).Coord.Altitud, 1));
  }

  TVolGPS v(nullptr);
  Track_Medianoche(v);
  const std::string tf = F("track.gpx");
  ASSERT_TRUE(v.Gravate_Como(tf.c_str(), error, nullptr)) << error.Texto();
  const Lectura c = GPSBabel("-t", "gpx", tf);
  ASSERT_EQ(c.filas.size(), 5u) << test::Read_File(tf);
  for (size_t i = 0; i < 5; ++i) {
    const TPuntVol& p = v.Punto(int(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Valor(i, "Latitude"), Fijo(p.Coord.Latitud, 6));
    EXPECT_EQ(c.Valor(i, "Longitude"), Fijo(p.Coord.Longitud, 6));
    EXPECT_EQ(c.Valor(i, "Altitude"), Fijo(p.Altitud(), 1));
    EXPECT_EQ(c.Valor(i, "Date"), Fecha_CSV(p.Hora));
    EXPECT_EQ(c.Valor(i, "Time"), Hora_CSV(p.Hora));
  }
}

TEST_F(Interoperabilidad, GPSBabelReadsOurKml) {
  if (!Hay_GPSBabel()) GTEST_SKIP() << "gpsbabel is not in PATH";
  TBalizas l(nullptr);
  l.Fichero.Asigna(F("Points.wpt").c_str());
  Nueva_Baliza(l, "CIMA", "Top", 42.631167, 0.658, 3404.f);
  Nueva_Baliza(l, "Montaña", "", -33.858333, -151.208333, 12.f);
  TVolGPS v(nullptr);
  v.Fichero.Asigna(F("Walk.trk").c_str());
  Track_Medianoche(v);
  // The vector holds the addresses of two local objects, so l and v are declared before it and
  // must outlive it; they must not be deleted through it.
  VectorP<TElementoGPS> els(4, 4, false);
  els.Inserta(&l, -1);
  els.Inserta(&v, -1);
  const std::string f = F("out.kml");
  TEstadoXML e;
  DString error;
  ASSERT_TRUE(Graba_KML(e, f.c_str(), els, error)) << error.Texto();
  EXPECT_NE(test::Read_File(f).find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);
  // The one KML file is read twice, first for the waypoints and then for the track, so both
  // elements have to be in it without mixing: two rows here, five below.
  const Lectura a = GPSBabel("-w", "kml", f);
  ASSERT_EQ(a.filas.size(), 2u) << test::Read_File(f);
  for (size_t i = 0; i < 2; ++i) {
    const TBaliza& b = l.Baliza(l.Primer_Indice() + int(i));
    SCOPED_TRACE(S(b.Nombre_Baliza));
    EXPECT_EQ(a.Valor(i, "Name"), S(b.Nombre_Baliza));
    EXPECT_EQ(a.Valor(i, "Latitude"), Fijo(b.Coord.Latitud, 6));
    EXPECT_EQ(a.Valor(i, "Longitude"), Fijo(b.Coord.Longitud, 6));
    EXPECT_EQ(a.Valor(i, "Altitude"), Fijo(b.Coord.Altitud, 1));
  }
  // The track's line, whole metres.
  const Lectura t = GPSBabel("-t", "kml", f);
  ASSERT_EQ(t.filas.size(), 5u) << test::Read_File(f);
  for (size_t i = 0; i < 5; ++i) {
    const TPuntVol& p = v.Punto(int(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(t.Valor(i, "Latitude"), Fijo(p.Coord.Latitud, 6));
    EXPECT_EQ(t.Valor(i, "Longitude"), Fijo(p.Coord.Longitud, 6));
    EXPECT_EQ(t.Valor(i, "Altitude"), Fijo(p.Altitud(), 1));
  }
}

TEST_F(Interoperabilidad, GPSBabelReadsOurIgcAcrossMidnight) {
  if (!Hay_GPSBabel()) GTEST_SKIP() << "gpsbabel is not in PATH";
  TVolGPS v(nullptr);
  Track_Medianoche(v);
  const std::string f = F("medianoche.igc");
  DString error;
  ASSERT_TRUE(v.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  // GPSBabel gives the pressure and the GNSS altitude tracks, one after the other.
  const Lectura a = GPSBabel("-t", "igc", f);
  // The empty case is ruled out first, because 0 % 5 is 0 and would pass the next check.
  ASSERT_FALSE(a.filas.empty()) << test::Read_File(f);
  ASSERT_EQ(a.filas.size() % 5, 0u) << test::Read_File(f);
  for (size_t i = 0; i < a.filas.size(); ++i) {
    // The rows repeat the five fixes once per altitude track, so row 7 is fix 2 at 00:00:00. One
    // expected altitude serves both tracks because Punto_Track made Alt_Baro equal to Alt_GPS.
    const TPuntVol& p = v.Punto(int(i % 5));
    SCOPED_TRACE(i);
    EXPECT_EQ(a.Valor(i, "Latitude"), Fijo(p.Coord.Latitud, 6));
    EXPECT_EQ(a.Valor(i, "Longitude"), Fijo(p.Coord.Longitud, 6));
    EXPECT_EQ(a.Valor(i, "Altitude"), Fijo(p.Alt_GPS, 1));
    EXPECT_EQ(a.Valor(i, "Date"), Fecha_CSV(p.Hora));
    EXPECT_EQ(a.Valor(i, "Time"), Hora_CSV(p.Hora));
  }
}
