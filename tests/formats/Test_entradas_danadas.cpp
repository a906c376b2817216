// Damaged files, each a fixture of a few bytes as found by fuzzing the
// readers: times that are no calendar time and numbers no int or float
// holds. A reader refuses such a record the way it refuses its other bad
// records; a writer handed such a value writes its format's "none"; no
// exception leaves a read or a save. Run under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Formatos_track.h"
#include "Formatos_util.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

using formatos_test::Utc;

class EntradasDanadas : public ::testing::Test {
 protected:
  void SetUp() override { Registra_Formatos_GPS(); }
  // The fixture copied into the test folder under another name (the
  // readers take the format from the extension).
  std::string Copia(const char* fixture, const char* nombre) {
    const std::string f = dir.File(nombre);
    test::Write_File(f, test::Read_File(test::Fixture(fixture)));
    return f;
  }
  // The PLT point lines of a saved track: the text after the header.
  static std::vector<std::string> Lineas_PLT(const std::string& texto) {
    std::vector<std::string> v;
    size_t p = 0;
    for (int i = 0; i < 6 && p != std::string::npos; ++i) p = texto.find("\r\n", p) + 2;
    while (p < texto.size()) {
      const size_t q = texto.find("\r\n", p);
      v.push_back(texto.substr(p, q - p));
      p = q + 2;
    }
    return v;
  }
  test::Temp_Dir dir;
};

TEST_F(EntradasDanadas, GpxTimesThatAreNoCalendarTimeAreNoneAndSaveAsPlt) {
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(test::Fixture("gpx_impossible_times.gpx").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 3);
  EXPECT_TRUE(v.Punto(0).Hora.Es_Nulo());  // 31 February
  EXPECT_TRUE(v.Punto(1).Hora.Es_Nulo());  // year 12021
  EXPECT_EQ(v.Punto(2).Hora, Utc(2021, 6, 2, 0, 0, 0));  // 24:00 is the next midnight
  const std::string plt = dir.File("t.plt");
  bool grabado = false;
  EXPECT_NO_THROW(grabado = v.Gravate_Como(plt.c_str(), error, nullptr));
  EXPECT_TRUE(grabado) << error.Texto();
}

// Times set by hand (an edit, another program's library) that the day number
// cannot encode are written as none: day number 0 and the date and time of
// day 0, which readers take as no time; a leap second is the next minute.
TEST_F(EntradasDanadas, PltWriterWritesNoneForTimesAndAltitudesItCannotEncode) {
  struct Caso {
    int anyo, mes, dia, hora, minuto;
    float segundo, altitud;
    const char* linea;
  };
  const Caso casos[] = {
      {2021, 2, 31, 10, 0, 0, 100, "41.000000,  2.000000,1,   328,0.000000, 30-DEC-99, 00:00:00"},
      {2021, 6, 1, 25, 0, 0, 100, "41.000000,  2.000000,0,   328,0.000000, 30-DEC-99, 00:00:00"},
      {10000, 1, 1, 0, 0, 0, 100, "41.000000,  2.000000,0,   328,0.000000, 30-DEC-99, 00:00:00"},
      {2021, 6, 1, 10, 0, 60, 100, "41.000000,  2.000000,0,   328,44348.417361, 01-JUN-21, 10:00:60"},
      {2021, 6, 1, 10, 0, 0, 3e38f, "41.000000,  2.000000,0,   -777,44348.416667, 01-JUN-21, 10:00:00"},
  };
  TVolGPS v(nullptr);
  for (const Caso& c : casos) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Asigna_Padre(&v);
    p.Coord = TPuntoCoord(2.0, 41.0, c.altitud);
    p.Hora.Anyo = c.anyo;
    p.Hora.Mes = c.mes;
    p.Hora.Dia = c.dia;
    p.Hora.Hora = c.hora;
    p.Hora.Minuto = c.minuto;
    p.Hora.Segundo = c.segundo;
    p.Continua = v.Num_Puntos() > 1;
  }
  const std::string plt = dir.File("h.plt");
  DString error;
  bool grabado = false;
  EXPECT_NO_THROW(grabado = v.Gravate_Como(plt.c_str(), error, nullptr));
  ASSERT_TRUE(grabado) << error.Texto();
  const std::vector<std::string> lineas = Lineas_PLT(test::Read_File(plt));
  ASSERT_EQ(lineas.size(), std::size(casos));
  for (size_t i = 0; i < lineas.size(); ++i) EXPECT_EQ(lineas[i], casos[i].linea) << i;
}

// The other writers that turn an altitude into an int: one no int holds is
// written as their "none" (0), never as what an overflowing conversion gives.
TEST_F(EntradasDanadas, AltitudesNoIntHoldsAreWrittenAsNone) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 2; ++i) {
    TPuntVol& p = v.Puntos.Nuevo_Elem();
    p.Asigna_Padre(&v);
    p.Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 3e38f);
    p.Alt_GPS = p.Alt_Baro = 3e38f;
    p.Hora = Utc(2021, 6, 1, 10, 0, i);
  }
  TBalizas l(nullptr);
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = "HIGH";
  b->Coord = TPuntoCoord(2.0, 41.0, 3e38f);
  l.Inserta_Baliza(b, -1, false);
  DString error;
  for (const char* f : {"t.log", "t.kml"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(v.Gravate_Como(dir.File(f).c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(test::Read_File(dir.File(f)).find("2147483"), std::string::npos);
  }
  ASSERT_TRUE(l.Gravate_Como(dir.File("w.upt").c_str(), error, nullptr)) << error.Texto();
  EXPECT_NE(test::Read_File(dir.File("w.upt")).find(",0,M,HIGH,"), std::string::npos);
}

TEST_F(EntradasDanadas, PltDayNumberPastYear9999IsABadRecord) {
  TVolGPS v(nullptr);
  DString error;
  EXPECT_FALSE(v.Abre(Copia("plt_day_past_9999.plt", "d.plt").c_str(), error, nullptr));
  EXPECT_FALSE(error.Es_Vacia());
  // The same record with a real day reads.
  std::string texto = test::Read_File(test::Fixture("plt_day_past_9999.plt"));
  texto.replace(texto.find("3000000.000000"), 14, "44348.416667");
  test::Write_File(dir.File("e.plt"), texto);
  TVolGPS w(nullptr);
  ASSERT_TRUE(w.Abre(dir.File("e.plt").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(w.Num_Puntos(), 1);
  EXPECT_EQ(w.Punto(0).Hora, Utc(2021, 6, 1, 10, 0, 0));
}

TEST_F(EntradasDanadas, NmeaAndAprsSentencesWithImpossibleTimesAreBad) {
  TVolGPS v(nullptr);
  DString error;
  int malas = 0;
  ASSERT_TRUE(Lee_NMEA(v, DString(test::Fixture("nmea_impossible_times.nmea").c_str()), error, &malas))
      << error.Texto();
  EXPECT_EQ(malas, 4);
  ASSERT_EQ(v.Num_Puntos(), 1);
  EXPECT_EQ(v.Punto(0).Hora, Utc(2005, 3, 7, 10, 11, 12));

  TVolGPS a(nullptr);
  ASSERT_TRUE(Lee_APRS(a, DString(test::Fixture("aprs_nmea_bad_time.aprs").c_str()), error, &malas))
      << error.Texto();
  ASSERT_EQ(a.Num_Puntos(), 1);
  EXPECT_EQ(a.Punto(0).Hora, Utc(2005, 3, 7, 10, 11, 13));
}

TEST_F(EntradasDanadas, MapSourceTimesThatAreNoCalendarTimeAreNone) {
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(Lee_TXT(v, DString(test::Fixture("mapsource_impossible_times.txt").c_str()), error))
      << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 3);
  EXPECT_TRUE(v.Punto(0).Hora.Es_Nulo());
  EXPECT_TRUE(v.Punto(1).Hora.Es_Nulo());
  EXPECT_EQ(v.Punto(2).Hora, Utc(2005, 3, 7, 10, 0, 5));
}

TEST_F(EntradasDanadas, MagellanNumbersNoIntHoldsFailTheFile) {
  TRuta r(nullptr);
  DString error;
  EXPECT_FALSE(r.Abre(Copia("magellan_route_counts.rte", "r.rte").c_str(), error, nullptr));
  EXPECT_EQ(error, "NMEA-Mag: Error in the $PMGNRTE sentence");
  TBalizas l(nullptr);
  EXPECT_FALSE(l.Abre(Copia("magellan_waypoint_far.upt", "w.upt").c_str(), error, nullptr));
  EXPECT_EQ(error, "Error reading Magellan wpts file.");
  EXPECT_EQ(l.Num_Balizas(), 0);
}

// Found by fuzzing: an OziExplorer font size whose double overflows.
TEST_F(EntradasDanadas, OziFontSizeNoFontHasIsABadLine) {
  TBalizas l(nullptr);
  DString error;
  EXPECT_FALSE(l.Abre(test::Fixture("ozi_font_size_overflow.wpt").c_str(), error, nullptr));
  EXPECT_EQ(error, "Error in OziExplorer waypoint format");
}

TEST_F(EntradasDanadas, HeartRateValuesOutOfRange) {
  TVolGPS c(nullptr);
  DString error;
  ASSERT_TRUE(Lee_CSV_Pulso(c, DString(test::Fixture("pulse_out_of_range.csv").c_str()), error)) << error.Texto();
  ASSERT_EQ(c.Num_Puntos(), 1);
  EXPECT_EQ(c.Punto(0).Pulso(), 120);
  EXPECT_TRUE(c.Punto(0).Hora.Es_Valido());
  EXPECT_EQ(c.Punto(0).Hora.Anyo, 2021);

  // The start hour is refused; the samples keep the file's date.
  TVolGPS h(nullptr);
  ASSERT_TRUE(Lee_HRM(h, DString(test::Fixture("hrm_start_hour.hrm").c_str()), error)) << error.Texto();
  ASSERT_EQ(h.Num_Puntos(), 2);
  EXPECT_EQ(h.Punto(1).Pulso(), 101);
  EXPECT_TRUE(h.Punto(0).Hora.Es_Valido());
}

}  // namespace

// Found by the save fuzz target: a GPX latitude of 4245062110 was kept and
// then written into an IGC B record through an overflowing int conversion.
// Readers skip positions off the earth; the saves of what remains hold only
// the points read.
TEST_F(EntradasDanadas, PositionsOffTheEarthAreSkippedByTheReaders) {
  const std::string gpx = Copia("gpx_latitude_off_earth.gpx", "t.gpx");
  TVolGPS v(nullptr);
  DString error;
  ASSERT_TRUE(v.Abre(gpx.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_DOUBLE_EQ(v.Punto(0).Coord.Latitud, 41.5);
  EXPECT_DOUBLE_EQ(v.Punto(1).Coord.Latitud, 41.7);
  for (const char* ext : {"gpx", "kml", "igc", "trk", "plt", "log"}) {
    SCOPED_TRACE(ext);
    const std::string f = dir.File(std::string("salida.") + ext);
    ASSERT_TRUE(v.Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
    const std::string texto = test::Read_File(f);
    EXPECT_EQ(texto.find("2147483647"), std::string::npos);
    EXPECT_EQ(texto.find("4245062"), std::string::npos);
    TVolGPS otra(nullptr);
    ASSERT_TRUE(otra.Abre(f.c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(otra.Num_Puntos(), 2);
  }

  // Waypoints of GPX and KML, and KML track tuples, the same.
  const std::string wpt = dir.File("w.gpx");
  test::Write_File(wpt,
                   "<?xml version=\"1.0\"?><gpx version=\"1.1\">"
                   "<wpt lat=\"4245062110\" lon=\"2\"><name>LEJOS</name></wpt>"
                   "<wpt lat=\"42.5\" lon=\"1.5\"><name>CIMA</name></wpt>"
                   "<wpt lat=\"42.5\" lon=\"999\"><name>ESTE</name></wpt></gpx>");
  TBalizas l(nullptr);
  ASSERT_TRUE(l.Abre(wpt.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(l.Num_Balizas(), 1);
  EXPECT_EQ(std::string(l.Baliza(l.Primer_Indice()).Nombre_Baliza.Texto()), "CIMA");

  const std::string kml = dir.File("k.kml");
  test::Write_File(kml,
                   "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                   "<Placemark><name>LEJOS</name><Point><coordinates>2,4245062110,0</coordinates></Point></Placemark>"
                   "<Placemark><name>CIMA</name><Point><coordinates>1.5,42.5,0</coordinates></Point></Placemark>"
                   "<Placemark><name>T</name><LineString><coordinates>2,41 2,4245062110 2.1,41.1 -181,41"
                   "</coordinates></LineString></Placemark></Document></kml>");
  TBalizas k(nullptr);
  ASSERT_TRUE(k.Abre(kml.c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(k.Num_Balizas(), 1);
  EXPECT_EQ(std::string(k.Baliza(k.Primer_Indice()).Nombre_Baliza.Texto()), "CIMA");
  TVolGPS t(nullptr);
  ASSERT_TRUE(t.Abre(kml.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(t.Num_Puntos(), 2);
}

// A position off the earth that reaches a writer all the same (an edit, a
// device, a plug-in) fails the save with a text; no file is left behind.
TEST_F(EntradasDanadas, WritersRefusePositionsOffTheEarth) {
  const double malas[][2] = {{2.0, 4245062110.0}, {181.0, 41.0}, {2.0, -90.5}, {NAN, 41.0}, {2.0, INFINITY}};
  for (const auto& m : malas) {
    SCOPED_TRACE(std::to_string(m[0]) + " " + std::to_string(m[1]));
    TVolGPS v(nullptr);
    for (int i = 0; i < 2; ++i) {
      TPuntVol& p = v.Puntos.Nuevo_Elem();
      p.Asigna_Padre(&v);
      p.Coord = i == 0 ? TPuntoCoord(2.0, 41.0, 100.f) : TPuntoCoord(m[0], m[1], 100.f);
      p.Hora = Utc(2021, 6, 1, 6, 12, 45 + i);
      p.Continua = i > 0;
    }
    for (const char* ext : {"gpx", "kml", "kmz", "igc", "trk", "plt", "log", "txt"}) {
      SCOPED_TRACE(ext);
      const std::string f = dir.File(std::string("mala.") + ext);
      DString error;
      EXPECT_FALSE(v.Gravate_Como(f.c_str(), error, nullptr));
      EXPECT_NE(std::string(error.Texto()).find("Track point 2 lies outside the range of coordinates"),
                std::string::npos)
          << error.Texto();
      EXPECT_FALSE(std::filesystem::exists(f));
    }
    // The recording track's own save goes straight to the IGC writer.
    v.Fichero.Asigna(dir.File("directo.igc").c_str());
    DString error;
    EXPECT_FALSE(v.Guarda_IGC_Seguro(error, true, nullptr));
    EXPECT_NE(std::string(error.Texto()).find("outside the range of coordinates an IGC file holds"), std::string::npos)
        << error.Texto();
    EXPECT_FALSE(std::filesystem::exists(dir.File("directo.igc")));

    TRuta r(nullptr);
    for (int i = 0; i < 2; ++i) {
      auto* b = new TBaliza(&r);
      b->Nombre_Baliza = i == 0 ? "A" : "B";
      b->Coord = i == 0 ? TPuntoCoord(2.0, 41.0, 100.f) : TPuntoCoord(m[0], m[1], 100.f);
      r.Inserta_Baliza(b, -1, false);
    }
    for (const char* ext : {"gpx", "rte", "txt"}) {
      SCOPED_TRACE(ext);
      const std::string f = dir.File(std::string("ruta.") + ext);
      EXPECT_FALSE(r.Gravate_Como(f.c_str(), error, nullptr));
      EXPECT_NE(std::string(error.Texto()).find("Waypoint B lies outside the range of coordinates"), std::string::npos)
          << error.Texto();
      EXPECT_FALSE(std::filesystem::exists(f));
    }
  }
}
