// The logbook's GPX form: the written document, its validity for other
// programs (GPX 1.1 schema, GPSBabel) and the round trip of every key value.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Datums.h"
#include "Libro_de_vuelo.h"
#include "Logbook_util.h"

namespace {

// Fixture shared by the four GPX tests. Vuelo builds a flight with known values, and the tests
// write it with Graba_GPX into the directory given by dir_, then inspect the text, run outside
// tools on it or read it back with Lee_GPX.
class LibroGPX : public logbook_test::Base {
 protected:
  // A flight with these key values and n sample points from (lat, lon).
  TCabeceraVol* Vuelo(TLibro_de_Vuelos& libro, const char* sitio, int dia, int n, double lat, double lon) {
    auto* c = new TCabeceraVol(&libro);
    c->Sitio = sitio;
    c->Piloto = "Joan Puig";
    c->Url_Servidor = "2026/vol-7.zip";
    c->Comentario = "thermal day & <wind>";
    // The file holds distances with one decimal, so both values test rounding. 18000.25 is an
    // exact tie in binary and goes to the even digit, 18000.2; 25123.45 is stored slightly above
    // the tie and goes up to 25123.5.
    c->Distancia_Total = 25123.45;
    c->Distancia_Optimizada = 18000.25;
    c->Despegue = TTempsLocal();
    // The cast assigns only the TTemps part, so whatever TTempsLocal holds besides keeps its state
    // from the line above.
    static_cast<TTemps&>(c->Despegue) = TTemps::TTemps_Fecha(2026, 6, dia, 12, 30, 15);
    c->Duracion = TDifTemps(5400.5);
    c->Numero_Vuelo = 12;
    c->Vario_Max = 4.5;
    c->Vario_Min = -3.5;
    c->Altura_Maxima = 2500;
    c->Altura_Minima = 400;
    c->Ascension_Acumulada = 1800;
    c->Ganancia_Maxima = 900;
    c->Desnivel_Desp_Att = 700;
    c->Desnivel_Max_Min = 2100;
    // With no samples the constructor's blank points stay: they have no position.
    if (n > 0) c->Muestras.Vacia();
    for (int i = 0; i < n; ++i) {
      auto* p = new TPuntVol;
      // TPuntoCoord takes longitude first, the reverse of this helper's parameters. From (46.5,
      // 7.25), point 2 lies at latitude 46.51, longitude 7.27.
      p->Coord = TPuntoCoord(lon + 0.01 * i, lat + 0.005 * i);
      p->Pon_Altitudes(1000.0f + 10 * i);
      // The index is used as the minute, so n must stay at 60 or below to give valid times.
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 6, dia, 10, i, 0);
      c->Muestras.Inserta(p);
    }
    // The count is a field apart from the container and has to be set to match it.
    c->Num_Muestras = n;
    libro.Vuelos.Inserta(c);
    return c;
  }
};

// Counts occurrences by restarting one character after each hit, so overlapping matches count too.
size_t Cuenta(const std::string& s, const std::string& que) {
  size_t n = 0;
  for (size_t p = s.find(que); p != std::string::npos; p = s.find(que, p + 1)) ++n;
  return n;
}

TEST_F(LibroGPX, TwoFlightsWriteTwoTracksWithPointsAndKeyValues) {
  TLibro_de_Vuelos libro;
  Vuelo(libro, "Ager", 14, 3, 46.5, 7.25);
  Vuelo(libro, "Organya", 15, 0, 0, 0);
  const std::string f = dir_.File("log.gpx");
  DString error;
  ASSERT_TRUE(libro.Graba_GPX(f.c_str(), error)) << error.Texto();
  const std::string x = test::Read_File(f);
  // Searching backwards from position 0 can match only there, so this checks that the declaration
  // opens the file, with nothing before it.
  EXPECT_EQ(x.rfind("<?xml", 0), 0u) << x.substr(0, 80);
  EXPECT_NE(x.find("<gpx "), std::string::npos);
  EXPECT_NE(x.find("version=\"1.1\""), std::string::npos);
  // The closing bracket keeps <trkpt and <trkseg out of this count.
  EXPECT_EQ(Cuenta(x, "<trk>"), 2u);
  EXPECT_EQ(Cuenta(x, "<name>trailhubtrack</name>"), 2u);
  EXPECT_EQ(Cuenta(x, "<trkpt "), 3u);
  EXPECT_NE(x.find("lat=\"46.500000\" lon=\"7.250000\""), std::string::npos) << x;
  EXPECT_NE(x.find("<ele>1000.0</ele>"), std::string::npos);
  EXPECT_NE(x.find("<time>2026-06-14T10:00:00Z</time>"), std::string::npos);
  EXPECT_NE(x.find("place=\"Ager\""), std::string::npos);
  EXPECT_NE(x.find("real_dist=\"25123.5\""), std::string::npos) << x;
  EXPECT_NE(x.find("opt_dist=\"18000.2\""), std::string::npos);
  EXPECT_NE(x.find("pilot=\"Joan Puig\""), std::string::npos);
  EXPECT_NE(x.find("<url>2026/vol-7.zip</url>"), std::string::npos);
  EXPECT_NE(x.find("<starttime>2026-06-14T12:30:15Z</starttime>"), std::string::npos);
  EXPECT_NE(x.find("<duration>5400.5</duration>"), std::string::npos);
  EXPECT_NE(x.find("&lt;wind&gt;"), std::string::npos);
  // The flight without samples: an empty segment, and no point of its own.
  const size_t segundo = x.find("<trk>", x.find("<trk>") + 1);
  // Has to be fatal: substr throws when its start is npos.
  ASSERT_NE(segundo, std::string::npos);
  const std::string trk2 = x.substr(segundo);
  EXPECT_EQ(trk2.find("<trkpt"), std::string::npos);
  EXPECT_TRUE(trk2.find("<trkseg></trkseg>") != std::string::npos || trk2.find("<trkseg/>") != std::string::npos)
      << trk2;
}

TEST_F(LibroGPX, TheExportIsValidGpxAndOtherProgramsReadItsPoints) {
  TLibro_de_Vuelos libro;
  Vuelo(libro, "Ager", 14, 3, 46.5, 7.25);
  Vuelo(libro, "Organya", 15, 2, 42.1, 1.3);
  Vuelo(libro, "Empty", 16, 0, 0, 0);
  const std::string f = dir_.File("log.gpx");
  DString error;
  ASSERT_TRUE(libro.Graba_GPX(f.c_str(), error)) << error.Texto();
  // The export itself is checked before this point; a missing tool skips just the checks that
  // follow.
  if (system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const std::string xsd = test::Fixture("gpx11.xsd");
  // The helper hands back text, so the exit status is echoed into it. xmllint reports on stderr,
  // hence the redirection. A failure reads "fails to validate", which does not contain
  // "validates".
  const std::string salida = logbook_test::Ejecuta("xmllint --noout --schema '" + xsd + "' '" + f + "' 2>&1; echo rc=$?");
  EXPECT_NE(salida.find("validates"), std::string::npos) << salida;
  EXPECT_NE(salida.find("rc=0"), std::string::npos) << salida;
  if (system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  const std::string csv = logbook_test::Ejecuta("gpsbabel -t -i gpx -f '" + f + "' -o unicsv -F - 2>&1");
  // Header line plus one line per point.
  EXPECT_EQ(Cuenta(csv, "\n"), 6u) << csv;
  EXPECT_NE(csv.find("46.500000,7.250000"), std::string::npos) << csv;
  // Second point of the second flight: 42.1 + 0.005 and 1.3 + 0.01.
  EXPECT_NE(csv.find("42.105000,1.310000"), std::string::npos) << csv;
}

TEST_F(LibroGPX, ReimportRestoresKeyValuesAndZeroesTheOtherFigures) {
  // Under a datum other than WGS 84 the points go through WGS 84 and back.
  const int otro = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GT(otro, 0);
  // The configured datum outlives this test, so the old index is kept to put back.
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(otro);
  TLibro_de_Vuelos libro;
  Vuelo(libro, "Ager", 14, 3, 46.5, 7.25);
  Vuelo(libro, "Organya", 15, 0, 0, 0);
  const std::string f = dir_.File("log.gpx");
  DString error;
  // The results are held in variables instead of asserted here, because a failed ASSERT returns at
  // once and would leave the changed datum to later tests.
  const bool grabado = libro.Graba_GPX(f.c_str(), error);
  TLibro_de_Vuelos otro_libro;
  otro_libro.Siguiente_Id = 1;
  // Reading is not tried after a failed write, so error still holds the message of the write.
  const bool leido = grabado && otro_libro.Lee_GPX(f.c_str(), error);
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_TRUE(grabado && leido) << error.Texto();
  // In the file the points are WGS 84.
  EXPECT_EQ(test::Read_File(f).find("lat=\"46.500000\" lon=\"7.250000\""), std::string::npos);

  ASSERT_EQ(otro_libro.Num_Vuelos(), 2);
  EXPECT_EQ(otro_libro.Vuelo(0).Id_Vuelo, 1);
  EXPECT_EQ(otro_libro.Vuelo(1).Id_Vuelo, 2);
  EXPECT_EQ(otro_libro.Siguiente_Id, 3);
  TCabeceraVol& a = libro.Vuelo(0);
  TCabeceraVol& b = otro_libro.Vuelo(0);
  EXPECT_STREQ(b.Sitio.Texto(), "Ager");
  EXPECT_STREQ(b.Piloto.Texto(), "Joan Puig");
  EXPECT_STREQ(b.Url_Servidor.Texto(), "2026/vol-7.zip");
  EXPECT_TRUE(b.Tiene_Url);
  EXPECT_STREQ(b.Comentario.Texto(), "thermal day & <wind>");
  // Compared with the rounded figure in the file, not with the 25123.45 of the original flight.
  EXPECT_DOUBLE_EQ(b.Distancia_Total, 25123.5);
  EXPECT_DOUBLE_EQ(b.Distancia_Optimizada, 18000.2);
  EXPECT_TRUE(b.Despegue.Igual(a.Despegue));
  EXPECT_DOUBLE_EQ(b.Duracion.Segundos(), 5400.5);
  ASSERT_EQ(b.Num_Muestras, 3);
  for (int i = 0; i < 3; ++i) {
    // Six decimals in the file cost up to 0.5e-6 degrees; the rest of the tolerance is for the
    // datum conversion both ways.
    EXPECT_NEAR(b.Muestras.Elem(i).Coord.Longitud, a.Muestras.Elem(i).Coord.Longitud, 2e-6) << i;
    EXPECT_NEAR(b.Muestras.Elem(i).Coord.Latitud, a.Muestras.Elem(i).Coord.Latitud, 2e-6) << i;
    EXPECT_FLOAT_EQ(b.Muestras.Elem(i).Altitud(), 1000.0f + 10 * i);
    EXPECT_TRUE(b.Muestras.Elem(i).Hora.Igual(a.Muestras.Elem(i).Hora)) << i;
  }
  // The source flight had nonzero values in this and the next eight fields, so the zeros show they
  // are not carried over.
  EXPECT_EQ(b.Numero_Vuelo, 0);
  EXPECT_EQ(b.Vario_Max, 0);
  EXPECT_EQ(b.Vario_Min, 0);
  EXPECT_EQ(b.Altura_Maxima, 0);
  EXPECT_EQ(b.Altura_Minima, 0);
  EXPECT_EQ(b.Ascension_Acumulada, 0);
  EXPECT_EQ(b.Ganancia_Maxima, 0);
  EXPECT_EQ(b.Desnivel_Desp_Att, 0);
  EXPECT_EQ(b.Desnivel_Max_Min, 0);
  EXPECT_EQ(otro_libro.Vuelo(1).Num_Muestras, 0);
  EXPECT_STREQ(otro_libro.Vuelo(1).Sitio.Texto(), "Organya");
}

TEST_F(LibroGPX, PointsWithoutAPositionAndEmptyTracksAreSkipped) {
  // Of the three points only the last has both coordinates. Of the four tracks the bare one yields
  // no flight, while the named ones without points do.
  const std::string gpx =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\">\n"
      "<trk><name>trailhubtrack</name><trkseg>"
      "<trkpt lat=\"42.0\"><ele>5</ele></trkpt>"
      "<trkpt lon=\"1.0\"/>"
      "<trkpt lat=\"42.5\" lon=\"1.5\"><ele>7</ele></trkpt>"
      "</trkseg></trk>\n<trk></trk>\n"
      "<trk><name>trailhubtrack</name></trk>\n<trk><name>trailhubtrack</name></trk>\n</gpx>\n";
  const std::string f = dir_.File("in.gpx");
  test::Write_File(f, gpx);
  TLibro_de_Vuelos libro;
  DString error;
  ASSERT_TRUE(libro.Lee_GPX(f.c_str(), error)) << error.Texto();
  ASSERT_EQ(libro.Num_Vuelos(), 3);
  // Ids run on without a gap: the skipped track does not use one up.
  EXPECT_EQ(libro.Vuelo(2).Id_Vuelo, 3);
  EXPECT_EQ(libro.Siguiente_Id, 4);
  ASSERT_EQ(libro.Vuelo(0).Num_Muestras, 1);
  EXPECT_EQ(libro.Vuelo(0).Muestras.Num_Elems(), 1);
  EXPECT_DOUBLE_EQ(libro.Vuelo(0).Muestras.Elem(0).Coord.Longitud, 1.5);
  EXPECT_FALSE(libro.Vuelo(0).Tiene_Url);
  // A file that cannot be written reports it.
  error.Vacia();
  EXPECT_FALSE(libro.Graba_GPX(dir_.File("no/such/folder/x.gpx").c_str(), error));
  EXPECT_FALSE(error.Es_Vacia());
}

}  // namespace
