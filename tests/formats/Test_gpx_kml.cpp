/*
 * Checks that tracks, routes and waypoint lists survive being written to GPX, KML and KMZ and read
 * back, and that foreign or damaged files give the expected elements or error text. The fixture
 * registers the formats and swaps the global config for one inside a temporary folder, restoring
 * it afterwards. Tests build elements in memory or take sample files, pass them through Graba and
 * Lee or through the open and save calls of the elements, and compare the results within the
 * precision of the format. Large files also check the streaming GPX reader against the one that
 * works on a whole XML tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums.h"
#include "Formatos_util.h"
#include "Gpx.h"
#include "Kml.h"
#include "Registro_formatos.h"
#include "Ruta.h"
#include "Temporales.h"
#include "Test_util.h"
#include "Tramos_track.h"
#include "Vol_gps.h"
#include "Xml_qor.h"
#include "Zip_qor.h"

using formatos_test::Utc;

namespace {

// Outdoor edition (sections from segment marks) and temporary files in the
// test's own folder.
class GpxKml : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the registration is repeated within one process. The
  // old config pointer has to be saved before it is replaced, and the tmp folder has to exist
  // before a KMZ is unpacked into it.
  void SetUp() override {
    Registra_Formatos_GPS();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
    config->TipoPrograma.Set_Valor(1);
    std::filesystem::create_directory(dir_.File("tmp"));
    config->Temporal.Set_Valor(dir_.File("tmp").c_str());
  }
  // The fixture destroys cfg_ after this call, so the global pointer must be back on the former
  // object by then or it would dangle.
  void TearDown() override { config = anterior_; }

  std::string F(const std::string& n) const { return dir_.File(n); }

  // The elements of a file, owned.
  struct Lista {
    VectorP<TElementoGPS> l{10, 10, true};
    int N() const { return l.Num_Elems(); }
    // Null means either that index i does not exist or that the element there is of another type.
    // Tests therefore assert on the pointer before using it, and loops use it to pick out the
    // tracks.
    template <class T>
    T* Get(int i) {
      return l.Existe(i) ? dynamic_cast<T*>(&l.Elem(i)) : nullptr;
    }
  };
  bool Lee(const std::string& f, Lista& out, DString& error) {
    TEstadoXML e;
    return Lee_Fichero_GPX_KML(e, f.c_str(), out.l, error, nullptr);
  }
  bool Graba(const std::string& f, std::initializer_list<TElementoGPS*> els, DString& error) {
    // The last argument is false here, unlike in Lista: the elements stay with the caller, and
    // many are locals of the test, which the vector must not delete.
    VectorP<TElementoGPS> l(4, 4, false);
    for (TElementoGPS* e : els) l.Inserta(e);
    TEstadoXML estado;
    return Graba_Fichero_GPX_KML(estado, f.c_str(), l, error);
  }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
};

// Sets the altitude both in the coordinate and in Alt_GPS, so the two agree. The point is returned
// so that a caller can chain Pon_Altitudes(-9999.f) to make its altitude unknown.
TPuntVol& Punto(TVolGPS& v, double lon, double lat, float alt, const TTempsUTC& t) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Asigna_Padre(&v);
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Alt_GPS = alt;
  p.Hora = t;
  return p;
}

// A track of three sections; the fifth point has no altitude.
std::unique_ptr<TVolGPS> Track_Tres_Tramos() {
  auto v = std::make_unique<TVolGPS>(nullptr);
  v->Fichero.Asigna("/data/tracks/Three parts.trk");
  // Holds an angle bracket, an ampersand and quotes, so that writing has to escape them and
  // reading has to undo it.
  v->Comentarios = "a <b> & \"c\"";
  // The steps are finer than GPX keeps: they need more than six decimals, and each odd point falls
  // on half a second. Point 1 is at 08:00:10.5 and is written as 08:00:10.
  for (int i = 0; i < 9; ++i) {
    TTempsUTC t = Utc(2021, 6, 1, 8, 0, 0);
    t.Suma(TDifTemps(i * 10.5));
    TPuntVol& p = Punto(*v, 2.0 + i * 0.001234567, 41.0 + i * 0.0007654321, 100.25f + float(i), t);
    if (i == 4) p.Pon_Altitudes(-9999.f);
    // Cuts the nine points into 0 to 2, 3 to 5 and 6 to 8. A section start has its own
    // Datos_Tramo, and Continua 0 breaks the line from the point before.
    if (i == 3 || i == 6) {
      p.Datos_Tramo = new TDatosTramoTrack();
      p.Continua = 0;
    }
  }
  v->Punto(0).Datos_Tramo = new TDatosTramoTrack();
  // The points went straight into Puntos, so the track is marked as pending and recalculated here,
  // before callers ask for its sections or save it.
  v->Recalculo_Pendiente = true;
  v->Recalculate(true);
  return v;
}

// Equal at GPX precision: 6 decimals, tenths of metres, whole seconds.
void Espera_Mismos_Puntos(const TVolGPS& a, const TVolGPS& b) {
  // The order of the arguments matters: a is the track as built and b the one read back. Only the
  // times of a are cut to whole seconds, and only its first point may have section data that b
  // lacks.
  ASSERT_EQ(a.Num_Puntos(), b.Num_Puntos());
  for (int i = 0; i < a.Num_Puntos(); ++i) {
    SCOPED_TRACE(i);
    const TPuntVol& p = a.Punto(i);
    const TPuntVol& q = b.Punto(i);
    // 5e-7 is half a unit of the sixth decimal, the most that rounding can move a coordinate. The
    // 0.051 for altitudes is half a tenth plus a little for float error.
    EXPECT_NEAR(p.Coord.Longitud, q.Coord.Longitud, 5e-7);
    EXPECT_NEAR(p.Coord.Latitud, q.Coord.Latitud, 5e-7);
    // Altitudes below -999 count as unknown. Both tracks must agree on that, and the values are
    // compared only when known.
    const bool conocida = p.Altitud() > -999.f;
    EXPECT_EQ(conocida, q.Altitud() > -999.f);
    if (conocida) EXPECT_NEAR(p.Altitud(), q.Altitud(), 0.051);
    TTemps t = p.Hora;
    t.Segundo = std::floor(t.Segundo);
    EXPECT_EQ(t, q.Hora);
    // The first point of the built track has section data, but a read track gets none there, as
    // its first segment needs no mark. For point 0 the expected value is therefore false.
    EXPECT_EQ(p.Datos_Tramo != nullptr && i > 0, q.Datos_Tramo != nullptr) << "section start";
  }
}

}  // namespace

// ---------------------------------------------------------------- time text

TEST(GpxTiempo, WrittenWithWholeSeconds) {
  TTemps t = Utc(2021, 6, 1, 8, 7, 5);
  // Seconds are cut, not rounded: 5.9 gives 05. Rounding could turn 59.9 into 60.
  t.Segundo = 5.9f;
  EXPECT_STREQ(Texto_Tiempo_GPX(t).Texto(), "2021-06-01T08:07:05Z");
  // A year below 1000 is written without a leading zero.
  t.Anyo = 987;
  EXPECT_STREQ(Texto_Tiempo_GPX(t).Texto(), "987-06-01T08:07:05Z");
}

TEST(GpxTiempo, ReadIntoUtcWithFractionsAndOffsets) {
  // The offset is subtracted to reach UTC: 08:07:05+02:00 is 06:07:05, and 08:07:05.25-05:30 is
  // 13:37:05.25. It may carry into another day, month and year, as the last two rows show. Text
  // without a zone counts as UTC; blanks around it, one-digit fields, a decimal comma and offsets
  // without a colon or without minutes are accepted.
  struct Caso {
    const char* texto;
    int anyo, mes, dia, hora, minuto;
    double segundo;
  } casos[] = {
      {"2021-06-01T08:07:05Z", 2021, 6, 1, 8, 7, 5},
      {" 2021-06-01T08:07:05Z\n", 2021, 6, 1, 8, 7, 5},
      {"2021-06-01T08:07:05", 2021, 6, 1, 8, 7, 5},
      {"2021-6-1T8:7:5Z", 2021, 6, 1, 8, 7, 5},
      {"2021-06-01T08:07:05.750Z", 2021, 6, 1, 8, 7, 5.75},
      {"2021-06-01T08:07:05,5Z", 2021, 6, 1, 8, 7, 5.5},
      {"2021-06-01T08:07:05+02:00", 2021, 6, 1, 6, 7, 5},
      {"2021-06-01T08:07:05.25-05:30", 2021, 6, 1, 13, 37, 5.25},
      {"2021-06-01T08:07:05+0200", 2021, 6, 1, 6, 7, 5},
      {"2021-06-01T08:07:05+02", 2021, 6, 1, 6, 7, 5},
      {"2021-01-01T01:00:00+02:00", 2020, 12, 31, 23, 0, 0},
      {"2020-12-31T23:30:00-01:00", 2021, 1, 1, 0, 30, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TTempsUTC t;
    ASSERT_TRUE(Lee_Tiempo_GPX(c.texto, t));
    EXPECT_EQ(t.Anyo, c.anyo);
    EXPECT_EQ(t.Mes, c.mes);
    EXPECT_EQ(t.Dia, c.dia);
    EXPECT_EQ(t.Hora, c.hora);
    EXPECT_EQ(t.Minuto, c.minuto);
    EXPECT_NEAR(t.Segundo, c.segundo, 1e-4);
  }
  // Refused are a date without a time, month 13, an unknown zone letter, an offset hour of one
  // digit and a decimal point with no digits after it.
  for (const char* malo : {"", "2021-06-01", "2021-13-01T00:00:00Z", "2021-06-01T08:07:05Q", "yesterday",
                           "2021-06-01T08:07:05+2:00", "2021-06-01T08:07:05."}) {
    SCOPED_TRACE(malo);
    // Filled beforehand to show that a failed read leaves the caller's time as it was.
    TTempsUTC t = Utc(2000, 1, 2, 3, 4, 5);
    EXPECT_FALSE(Lee_Tiempo_GPX(malo, t));
    EXPECT_EQ(t, Utc(2000, 1, 2, 3, 4, 5));
  }
}

// ---------------------------------------------------------------- GPX

TEST_F(GpxKml, TrackElementWrittenInItsExactForm) {
  TVolGPS v(nullptr);
  v.Fichero.Asigna("/x/Ride.gpx");
  TTempsUTC t = Utc(2021, 6, 1, 8, 0, 5);
  t.Segundo = 5.9f;
  Punto(v, 2.5, 41.25, 100.f, t);
  // Without altitude and with a null time the point has no children, so it is written as one
  // closed tag. Its coordinates also show the rounding to six decimals: -0.1234567 becomes
  // -0.123457, and -33.0000004 becomes -33.000000.
  Punto(v, -0.1234567, -33.0000004, 7.f, TTempsUTC()).Pon_Altitudes(-9999.f);
  const std::string f = F("one.gpx");
  DString error;
  ASSERT_TRUE(Graba(f, {&v}, error)) << error.Texto();
  // Compared as a whole, so a change in indentation, attribute order or line endings fails here.
  // The name is that of the file without folder or extension, and no metadata is written on this
  // path, unlike with Guarda_GPX.
  EXPECT_EQ(test::Read_File(f),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"Senderix\" version=\"1.1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
            "http://www.topografix.com/GPX/1/1/gpx.xsd\">\r\n"
            "  <trk>\r\n"
            "    <name>Ride</name>\r\n"
            "    <trkseg>\r\n"
            "      <trkpt lat=\"41.250000\" lon=\"2.500000\">\r\n"
            "        <ele>100.0</ele>\r\n"
            "        <time>2021-06-01T08:00:05Z</time>\r\n"
            "      </trkpt>\r\n"
            "      <trkpt lat=\"-33.000000\" lon=\"-0.123457\"/>\r\n"
            "    </trkseg>\r\n"
            "  </trk>\r\n"
            "</gpx>\r\n");
}

TEST_F(GpxKml, TrackAloneRoundTripKeepsSectionsAndUnknownAltitude) {
  auto v = Track_Tres_Tramos();
  ASSERT_EQ(v->Num_Tramos(), 3);
  const std::string f = F("Three parts.gpx");
  DString error;
  ASSERT_TRUE(Guarda_GPX(*v, f.c_str(), error)) << error.Texto();
  const std::string texto = test::Read_File(f);
  size_t segmentos = 0;
  for (size_t i = texto.find("<trkseg>"); i != std::string::npos; i = texto.find("<trkseg>", i + 1)) ++segmentos;
  EXPECT_EQ(segmentos, 3u);
  EXPECT_NE(texto.find("<metadata>"), std::string::npos);
  // The maxima come from the last point: 41 + 8 * 0.0007654321 = 41.0061235 and 2 + 8 *
  // 0.001234567 = 2.0098765, rounded to six decimals.
  EXPECT_NE(texto.find("<bounds maxlat=\"41.006123\" maxlon=\"2.009877\" minlat=\"41.000000\" minlon=\"2.000000\""),
            std::string::npos);
  EXPECT_NE(texto.find("<desc>a &lt;b&gt; &amp; &quot;c&quot;</desc>"), std::string::npos);

  TVolGPS leido(nullptr);
  // Set before reading because a track that already has a name keeps it; an unnamed one takes the
  // name of the trk.
  leido.Fichero.Asigna(f.c_str());
  ASSERT_TRUE(Lee_GPX(leido, f.c_str(), error, nullptr)) << error.Texto();
  Espera_Mismos_Puntos(*v, leido);
  EXPECT_STREQ(leido.Fichero.Texto(), f.c_str()) << "the trk name does not rename an opened file";
  EXPECT_STREQ(leido.Comentarios.Texto(), "a <b> & \"c\"");
  EXPECT_EQ(leido.Num_Tramos(), 3);
  EXPECT_EQ(leido.Punto(3).Continua, 0);
  EXPECT_EQ(leido.Punto(6).Continua, 0);
  ASSERT_TRUE(leido.Punto(3).Datos_Tramo && leido.Punto(6).Datos_Tramo);
  // The file holds no colours, so the reader has to give the sections colours of its own,
  // different from each other and with a top byte below FF.
  EXPECT_NE(leido.Punto(3).Datos_Tramo->Color, leido.Punto(6).Datos_Tramo->Color);
  EXPECT_LT(leido.Punto(3).Datos_Tramo->Color, 0xFF000000u);
  // An unknown altitude is written as no ele and read back unknown.
  EXPECT_LT(leido.Punto(4).Altitud(), -999.f);
  EXPECT_NEAR(leido.Punto(5).Altitud(), 105.25f, 0.051f);
}

TEST_F(GpxKml, TrackOpenedAndSavedByExtension) {
  auto v = Track_Tres_Tramos();
  DString error;
  // The upper-case extension checks that the format is chosen without regard to case.
  const std::string f = F("saved.GPX");
  ASSERT_TRUE(v->Gravate_Como(f.c_str(), error, nullptr)) << error.Texto();
  TVolGPS leido(nullptr);
  ASSERT_TRUE(leido.Abre(f.c_str(), error, nullptr)) << error.Texto();
  Espera_Mismos_Puntos(*v, leido);
  EXPECT_STREQ(leido.Fichero.Texto(), f.c_str());

  // A waypoint and an empty trk are valid GPX but hold no track, so opening the file as one fails.
  test::Write_File(F("wpt.gpx"), "<gpx><wpt lat=\"1\" lon=\"2\"/><trk></trk></gpx>");
  EXPECT_FALSE(leido.Abre(F("wpt.gpx").c_str(), error, nullptr));
  EXPECT_STREQ(error.Texto(), "No trk sections in this GPS!");
}

TEST_F(GpxKml, ReadingIntoATrackWithPointsStartsASection) {
  TVolGPS v(nullptr);
  Punto(v, 1, 1, 1, Utc(2021, 1, 1, 0, 0, 0));
  TItemXML trk;
  TEstadoXML e;
  DString error;
  // The third trkpt has no lon and is left out, so one point already there plus two gives three.
  // The first one added opens a section so that it is not joined to the old point, and the unnamed
  // track takes the name other.
  ASSERT_TRUE(e.Lee_Texto("<trk><name>other</name><trkseg><trkpt lat=\"2\" lon=\"3\"/><trkpt lat=\"4\" lon=\"5\"/>"
                          "<trkpt lat=\"6\"/></trkseg></trk>",
                          trk, error));
  ASSERT_TRUE(Lee_Item_GPX(v, trk, error));
  ASSERT_EQ(v.Num_Puntos(), 3);
  EXPECT_TRUE(v.Fichero.Es_Vacio() == false);
  EXPECT_STREQ(v.Fichero.Texto(), "other");
  ASSERT_NE(v.Punto(1).Datos_Tramo, nullptr);
  EXPECT_EQ(v.Punto(1).Continua, 0);
  EXPECT_EQ(v.Punto(2).Datos_Tramo, nullptr);
  EXPECT_EQ(v.Punto(2).Continua, 1);
}

TEST_F(GpxKml, WaypointsRoutesAndTracksRoundTrip) {
  TBalizas lista(nullptr);
  lista.Fichero.Asigna("/w/Points.wpt");
  // The first coordinates have a seventh decimal, which is lost on writing, and the second name
  // needs its ampersand escaped.
  struct B {
    const char* nombre;
    double lon, lat;
    float alt;
  } bs[] = {{"Font", 2.1234564, 41.5, 123.f}, {"Coll & pas", -1.000001, 42.999999, 2001.5f}};
  for (const B& b : bs) {
    auto* w = new TBaliza(&lista);
    w->Nombre_Baliza = b.nombre;
    w->Descripcion = "water";
    w->Coord = TPuntoCoord(b.lon, b.lat, b.alt);
    // The check after reading compares by index, so it relies on -1 adding each waypoint after the
    // ones before.
    lista.Inserta_Baliza(w, -1, false);
  }
  TRuta ruta(nullptr);
  ruta.Fichero.Asigna("/r/Way.rte");
  for (int i = 0; i < 3; ++i) ruta.Anyade_Baliza(TPuntoCoord(3 + i * 0.1, 40 + i * 0.1, 10.f * i), nullptr);
  auto v = Track_Tres_Tramos();

  const std::string f = F("all.gpx");
  DString error;
  // Written as track, list and route, but read as list, track and route: waypoints are gathered
  // into one list that takes the first place.
  ASSERT_TRUE(Graba(f, {v.get(), &lista, &ruta}, error)) << error.Texto();
  Lista l;
  ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 3);
  // The waypoint list comes first, then the others in document order.
  auto* wl = l.Get<TBalizas>(0);
  ASSERT_TRUE(wl);
  EXPECT_EQ(wl->Tipo, TIPO_ELEM_BALIZAS);
  ASSERT_EQ(wl->Num_Balizas(), 2);
  for (int i = 0; i < 2; ++i) {
    const TBaliza& w = wl->Baliza(i);
    EXPECT_STREQ(w.Nombre_Baliza.Texto(), bs[i].nombre);
    EXPECT_STREQ(w.Descripcion.Texto(), "water");
    EXPECT_NEAR(w.Coord.Longitud, bs[i].lon, 5e-7);
    EXPECT_NEAR(w.Coord.Latitud, bs[i].lat, 5e-7);
    EXPECT_NEAR(w.Coord.Altitud, bs[i].alt, 0.051);
  }
  auto* t = l.Get<TVolGPS>(1);
  ASSERT_TRUE(t);
  Espera_Mismos_Puntos(*v, *t);
  EXPECT_STREQ(t->Fichero.Texto(), "Three parts");
  auto* r = l.Get<TRuta>(2);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Num_Balizas(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r->Baliza(i).Coord.Longitud, 3 + i * 0.1, 5e-7);
    EXPECT_NEAR(r->Baliza(i).Coord.Latitud, 40 + i * 0.1, 5e-7);
  }
}

TEST_F(GpxKml, CoordinatesConvertedBetweenDatums) {
  const int otro = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GT(otro, 0);
  // The configured datum is global, so it is put back before the first ASSERT that could leave the
  // test. That is why the two results are kept in bools and looked at only afterwards.
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(otro);
  TVolGPS v(nullptr);
  v.Fichero.Asigna("d.gpx");
  Punto(v, 2.0, 41.0, 10, Utc(2021, 1, 1, 0, 0, 0));
  const std::string f = F("d.gpx");
  DString error;
  const bool grabado = Graba(f, {&v}, error);
  Lista l;
  const bool leido = Lee(f, l, error);
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_TRUE(grabado && leido) << error.Texto();
  TPuntoCoord wgs(2.0, 41.0);
  // Index 0 is the datum of the file. The point is converted here from the configured datum to get
  // the numbers the file has to hold.
  wgs.Cambia_Datum(otro, 0);
  char esperado[80];
  std::snprintf(esperado, sizeof esperado, "lat=\"%.6f\" lon=\"%.6f\"", wgs.Latitud, wgs.Longitud);
  EXPECT_NE(test::Read_File(f).find(esperado), std::string::npos) << esperado;
  // Makes sure the two datums differ clearly at this place; otherwise the test would also pass
  // with no conversion at all.
  EXPECT_GT(std::fabs(wgs.Longitud - 2.0), 1e-4);
  auto* t = l.Get<TVolGPS>(0);
  ASSERT_TRUE(t);
  // The tolerance is wider than half a sixth decimal because the point has been converted twice as
  // well as rounded.
  EXPECT_NEAR(t->Punto(0).Coord.Longitud, 2.0, 2e-6);
  EXPECT_NEAR(t->Punto(0).Coord.Latitud, 41.0, 2e-6);
}

// A waypoint list's bounds are written in WGS 84 like its points: with one
// point they are that point, whatever the configured datum.
TEST_F(GpxKml, WaypointListBoundsInTheDatumOfItsPoints) {
  const int otro = Lista_Datums.Busca_Nombre("European 1950");
  ASSERT_GT(otro, 0);
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(otro);
  TBalizas l(nullptr);
  auto* b = new TBaliza(&l);
  b->Nombre_Baliza = "ONE";
  b->Coord = TPuntoCoord(2.0, 41.0, 100);
  l.Inserta_Baliza(b, -1, false);
  const std::string f = F("w.gpx");
  DString error;
  // Saved through the list itself, as only that path writes the bounds. The result is held until
  // the datum is back in place.
  const bool grabado = l.Gravate_Como(f.c_str(), error, nullptr);
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_TRUE(grabado) << error.Texto();
  TPuntoCoord wgs(2.0, 41.0);
  wgs.Cambia_Datum(otro, 0);
  ASSERT_GT(std::fabs(wgs.Longitud - 2.0), 1e-4);
  const std::string texto = test::Read_File(f);
  char esperado[80];
  std::snprintf(esperado, sizeof esperado, "lat=\"%.6f\" lon=\"%.6f\"", wgs.Latitud, wgs.Longitud);
  EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
  // One point is minimum and maximum at once, so all four attributes must show its converted
  // coordinates. Bounds left in the configured datum would differ by more than 1e-4 degrees in
  // longitude.
  for (const char* lado : {"min", "max"}) {
    std::snprintf(esperado, sizeof esperado, "%slat=\"%.6f\"", lado, wgs.Latitud);
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    std::snprintf(esperado, sizeof esperado, "%slon=\"%.6f\"", lado, wgs.Longitud);
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado;
  }
}

TEST_F(GpxKml, DeviceLogReadFully) {
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(test::Fixture("gpx_device_log.gpx"), l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 1);
  auto* t = l.Get<TVolGPS>(0);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->Fichero.Texto(), "ACTIVE LOG: 14 MAY 2023 08:12");
  ASSERT_EQ(t->Num_Puntos(), 4);
  // Reading keeps all the decimals in the file, so the tolerance is far tighter than in the round
  // trips, where writing rounds to six.
  EXPECT_NEAR(t->Punto(0).Coord.Latitud, 42.5061235, 1e-9);
  EXPECT_NEAR(t->Punto(0).Coord.Longitud, 1.5218793, 1e-9);
  EXPECT_NEAR(t->Punto(0).Alt_GPS, 1023.47, 1e-3);
  // Fractions of a second are kept on reading, although this program writes whole seconds.
  EXPECT_NEAR(t->Punto(0).Hora.Segundo, 40.25, 1e-4);
  EXPECT_NEAR(t->Punto(1).Hora.Segundo, 45.75, 1e-4);
  EXPECT_LT(t->Punto(2).Altitud(), -999.f) << "no ele: unknown, not the previous point's";
  EXPECT_NE(t->Punto(2).Datos_Tramo, nullptr);
  EXPECT_EQ(t->Punto(3).Hora, Utc(2023, 5, 14, 6, 20, 5));
  EXPECT_NEAR(t->Punto(3).Coord.Latitud, 42.5071, 1e-9);
}

TEST_F(GpxKml, WebExportOnOneLineWithCdataEntitiesAndOffsets) {
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(test::Fixture("gpx_web_export.gpx"), l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 2);
  auto* w = l.Get<TBalizas>(0);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->Num_Balizas(), 1);
  EXPECT_STREQ(w->Baliza(0).Nombre_Baliza.Texto(), "Hut <Bella> Vista");
  // The bytes C3 A9 are an accented e in UTF-8. The plain t between them also ends the hex escape;
  // a hex digit there would be taken as part of it.
  EXPECT_STREQ(w->Baliza(0).Descripcion.Texto(), "Water & beds \xC3\xA9t\xC3\xA9");
  auto* t = l.Get<TVolGPS>(1);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->Fichero.Texto(), "Ridge & valley");
  EXPECT_STREQ(t->Comentarios.Texto(), "Loop <via> the col");
  ASSERT_EQ(t->Num_Puntos(), 3);
  // Times are compared in UTC, after the offset in the file has been applied.
  EXPECT_EQ(t->Punto(0).Hora, Utc(2024, 7, 2, 6, 30, 0));
  EXPECT_NEAR(t->Punto(1).Hora.Segundo, 10.5, 1e-4);
  EXPECT_EQ(t->Punto(1).Hora.Minuto, 30);
  EXPECT_EQ(t->Punto(2).Hora, Utc(2024, 7, 2, 6, 30, 20));
}

TEST_F(GpxKml, DesktopEditorWithPrefixesCommentsAndDoctype) {
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(test::Fixture("gpx_desktop_editor.gpx"), l, error)) << error.Texto();
  // The order is again the waypoint list first, then the route and the tracks as they stand in the
  // document.
  ASSERT_EQ(l.N(), 4) << "waypoints, route, two tracks (the empty trk is skipped)";
  auto* w = l.Get<TBalizas>(0);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->Num_Balizas(), 2);
  EXPECT_STREQ(w->Baliza(0).Nombre_Baliza.Texto(), "Fuente");
  EXPECT_NEAR(w->Baliza(0).Coord.Altitud, 120.f, 1e-4);
  auto* r = l.Get<TRuta>(1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Num_Balizas(), 3);
  EXPECT_STREQ(r->Baliza(1).Nombre_Baliza.Texto(), "R2");
  auto* m = l.Get<TVolGPS>(2);
  ASSERT_TRUE(m);
  EXPECT_STREQ(m->Fichero.Texto(), "Morning");
  ASSERT_EQ(m->Num_Puntos(), 2) << "a trkpt without lon is skipped";
  EXPECT_NEAR(m->Punto(1).Alt_GPS, 101.f, 1e-4);
  auto* e = l.Get<TVolGPS>(3);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->Fichero.Texto(), "Evening");
  EXPECT_EQ(e->Punto(1).Hora, Utc(2022, 3, 1, 18, 1, 0));
}

// The streaming reader of big files gives what the element reader gives from
// the whole tree.
TEST_F(GpxKml, StreamedTracksEqualTreeTracks) {
  // Lee goes through the streaming reader, while Lee_Fichero builds the whole tree and
  // Lee_Item_GPX turns each trk of it into a track. The two must agree for each of these files.
  for (const char* fx : {"gpx_device_log.gpx", "gpx_web_export.gpx", "gpx_desktop_editor.gpx"}) {
    SCOPED_TRACE(fx);
    Lista l;
    DString error;
    ASSERT_TRUE(Lee(test::Fixture(fx), l, error)) << error.Texto();
    TItemXML raiz;
    TEstadoXML e;
    ASSERT_TRUE(e.Lee_Fichero(test::Fixture(fx).c_str(), raiz, error));
    // Tags may carry a namespace prefix, and the comparison with trk below needs the bare name.
    Quita_Prefijos(raiz);
    int k = 0;
    for (int i = 0; i < raiz.Num_Hijos(); ++i) {
      const TItemXML* h = raiz.Hijo(i);
      // An empty trk gives no element in the streamed list, so it is passed over here too;
      // otherwise the tracks would be paired wrongly.
      if (h->Nombre != "trk" || h->Num_Hijos() == 0) continue;
      TVolGPS arbol(nullptr);
      ASSERT_TRUE(Lee_Item_GPX(arbol, *h, error));
      // The loop below moves k past waypoint lists and routes until Get finds a track. If the list
      // ends first, flujo stays null and the ASSERT stops the test.
      TVolGPS* flujo = nullptr;
      while (k < l.N() && !(flujo = l.Get<TVolGPS>(k))) ++k;
      ++k;
      ASSERT_TRUE(flujo);
      EXPECT_STREQ(arbol.Fichero.Texto(), flujo->Fichero.Texto());
      ASSERT_EQ(arbol.Num_Puntos(), flujo->Num_Puntos());
      for (int j = 0; j < arbol.Num_Puntos(); ++j) {
        const TPuntVol& a = arbol.Punto(j);
        const TPuntVol& b = flujo->Punto(j);
        // Exact equality is right here: both readers start from the same text and have to reach
        // the same number.
        EXPECT_EQ(a.Coord.Longitud, b.Coord.Longitud);
        EXPECT_EQ(a.Coord.Latitud, b.Coord.Latitud);
        EXPECT_EQ(a.Altitud(), b.Altitud());
        EXPECT_EQ(a.Hora, b.Hora);
        EXPECT_EQ(a.Continua, b.Continua);
        EXPECT_EQ(a.Datos_Tramo != nullptr, b.Datos_Tramo != nullptr);
      }
    }
  }
}

// Tokens cut by the reader's buffer refills, a comment larger than the buffer,
// CDATA, comments and entities inside points.
TEST_F(GpxKml, BigFileStreamedAcrossBufferRefills) {
  std::string texto = "<?xml version=\"1.0\"?>\n<gpx><trk><name>big</name><trkseg>\n";
  char b[256];
  for (int i = 0; i < 40000; ++i) {
    // The comment is 1,500,000 full stops, as the character after the hyphen in ASCII is the full
    // stop; a run of hyphens is not allowed inside an XML comment. Point 20000 then opens the
    // second segment.
    if (i == 20000) texto += "<!--" + std::string(1500000, '-' + 1) + "-->\n</trkseg><trkseg>";
    // A second ele for some points: one in CDATA with blanks around it, and one split by a
    // comment, where 1 and 3 must be joined to 13.
    const char* ele = i % 997 == 0 ? "<ele><![CDATA[ 12.5 ]]></ele>" : (i % 1013 == 0 ? "<ele>1<!-- c -->3</ele>" : "");
    // Each 777th longitude starts with the entity for the digit 1, so point 777 reads 12.00777
    // instead of 2.00777. Two points in three have extensions, which must be skipped.
    std::snprintf(b, sizeof b,
                  "<trkpt lat=\"%.7f\" lon=\"%s%.7f\">%s<ele>%d.5</ele><time>2021-06-01T%02d:%02d:%02d.5Z</time>%s</trkpt>\n",
                  40 + i * 1e-5, i % 777 == 0 ? "&#49;" : "", 2 + i * 1e-5, i % 3 ? "<extensions><x a=\"1\"/></extensions>" : "",
                  i % 3000, i / 3600 % 24, i / 60 % 60, i % 60, ele);
    texto += b;
  }
  texto += "</trkseg></trk></gpx>\n";
  const std::string f = F("big.gpx");
  test::Write_File(f, texto);
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
  auto* flujo = l.Get<TVolGPS>(0);
  ASSERT_TRUE(flujo);
  TItemXML raiz;
  TEstadoXML e;
  ASSERT_TRUE(e.Lee_Fichero(f.c_str(), raiz, error));
  TVolGPS arbol(nullptr);
  // The root is the gpx element itself, so its first child is the only trk.
  ASSERT_TRUE(Lee_Item_GPX(arbol, *raiz.Hijo(0), error));
  ASSERT_EQ(flujo->Num_Puntos(), 40000);
  ASSERT_EQ(arbol.Num_Puntos(), 40000);
  // Counts the points that differ, so that a fault gives one number and not up to 40000 messages.
  int distintos = 0;
  for (int j = 0; j < 40000; ++j) {
    const TPuntVol& a = arbol.Punto(j);
    const TPuntVol& p = flujo->Punto(j);
    distintos += a.Coord.Longitud != p.Coord.Longitud || a.Coord.Latitud != p.Coord.Latitud ||
                 a.Altitud() != p.Altitud() || a.Hora != p.Hora || a.Continua != p.Continua;
  }
  EXPECT_EQ(distintos, 0);
  EXPECT_NEAR(flujo->Punto(777).Coord.Longitud, 12.0077700, 1e-9) << "an entity in an attribute";
  EXPECT_NEAR(flujo->Punto(997).Altitud(), 12.5f, 1e-3) << "the last ele wins, CDATA read";
  EXPECT_NEAR(flujo->Punto(1013).Altitud(), 13.f, 1e-3) << "text around a comment joined";
  // The neighbour of point 1013 has a single ele and must keep its own 1012.5, which shows that no
  // altitude passes from one point to another.
  EXPECT_NEAR(flujo->Punto(1012).Altitud(), 1012.5f, 1e-3);
  EXPECT_EQ(flujo->Punto(20000).Continua, 0);
  EXPECT_NEAR(flujo->Punto(39999).Hora.Segundo, 39.5, 1e-4);
}

// A big file's points are counted in pieces read at once before the load, so
// that each track gets one block of exactly its points. A comment across the
// middle of the file (where two pieces meet) and CDATA hold point tags that
// are not points; an attribute holds a ">".
TEST_F(GpxKml, BigFileCountedInPiecesGivesEachTrackOneBlockOfItsPoints) {
  // Writes a file with one track of 160000 points in two segments and one of 1000. The false tags
  // before the root and in the desc, and the empty trk, must not be counted as points or as a
  // track.
  auto escribe = [&](const std::string& nombre, bool comentario_en_medio) {
    std::string t =
        "<?xml version=\"1.0\"?>\n<!-- <trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk> -->\n"
        "<gpx><metadata><name>pieces</name></metadata><trk/>\n"
        "<trk><desc><![CDATA[<trkpt lat=\"1\" lon=\"1\">]]></desc><trkseg>\n";
    char b[200];
    for (int i = 0; i < 160000; ++i) {
      if (i == 60000) t += "</trkseg><trkseg>\n";
      // A point takes about 107 bytes, so the text is near 8.5 million bytes at point 80000.
      // Filling the comment up to 12 million and adding the other half gives about 20.5 million,
      // and the middle, near 10.3 million, falls inside the comment. A change in the length or
      // number of points has to keep this so.
      if (i == 80000 && comentario_en_medio) {
        t += "<!--";
        while (t.size() < 12000000) t += "<trkpt lat=\"2\" lon=\"2\"></trkpt>\n";
        t += "-->\n";
      }
      std::snprintf(b, sizeof b,
                    "<trkpt lat=\"%.7f\" lon=\"%.7f\" note=\"a>b\"><ele>%d</ele>"
                    "<time>2021-06-01T%02d:%02d:%02dZ</time></trkpt>\n",
                    40 + i * 1e-6, 2 + i * 1e-6, i % 1000, i / 3600 % 24, i / 60 % 60, i % 60);
      t += b;
    }
    t += "</trkseg></trk>\n<trk><name>second</name><trkseg>";
    for (int i = 0; i < 1000; ++i) t += "<trkpt lat=\"41\" lon=\"3\"/>";
    t += "</trkseg></trk></gpx>\n";
    const std::string f = F(nombre);
    test::Write_File(f, t);
    return f;
  };
  for (const bool comentario : {false, true}) {
    SCOPED_TRACE(comentario ? "a comment across the middle" : "pieces read apart");
    const std::string f = escribe(comentario ? "comment.gpx" : "plain.gpx", comentario);
    // The plain file has about 17.1 million bytes against a limit of 16,777,216. There is little
    // to spare, so shorter or fewer points would fail here.
    ASSERT_GT(test::Read_File(f).size(), 2u * (8u << 20));  // two pieces at least
    TVolGPS v(nullptr);
    DString error;
    ASSERT_TRUE(v.Abre(f.c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(v.Num_Puntos(), 160000);
    EXPECT_TRUE(v.Puntos.Es_Contiguo());
    // Capacity equal to the number of points shows that the count made beforehand was exact. The
    // comment in the second file holds about a hundred thousand false points, which would make the
    // block too big if they were counted.
    EXPECT_EQ(v.Puntos.Capacidad(), 160000);
    Lista l;
    ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
    // Lee returns the elements of the document in one list, so the tracks are picked out by type
    // before their number is checked.
    std::vector<TVolGPS*> tracks;
    for (int k = 0; k < l.N(); ++k)
      if (auto* t = l.Get<TVolGPS>(k)) tracks.push_back(t);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->Num_Puntos(), 160000);
    EXPECT_EQ(tracks[0]->Puntos.Capacidad(), 160000);
    EXPECT_EQ(tracks[1]->Num_Puntos(), 1000);
    EXPECT_EQ(tracks[1]->Puntos.Capacidad(), 1000);
  }
}

TEST_F(GpxKml, GpxFailures) {
  // A message that ends in a blank gets the path of the file added at its end, and one with %s
  // gets it in that place. The last row succeeds: its waypoint without lon is lost, but the track
  // still gives one element. In the cut file nothing is returned, although a point had begun.
  struct Caso {
    const char* que;
    std::string texto;
    bool ok;
    int elementos;
    std::string error;
  } casos[] = {
      {"nothing useful", "<gpx><metadata/><trk/></gpx>", false, 0, "Senderix could not read any usefull data from "},
      {"cut short", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>1</ele>", false, 0,
       "The file %s ends before its GPX document does: it may have been cut short."},
      {"wrong end tag", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkseg></trk></gpx>", false, 0, "Err4"},
      {"waypoints that fail leave the track", "<gpx><wpt lat=\"1\"/><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
       true, 1, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const std::string f = F("bad.gpx");
    test::Write_File(f, c.texto);
    Lista l;
    DString error;
    EXPECT_EQ(Lee(f, l, error), c.ok);
    EXPECT_EQ(l.N(), c.elementos);
    std::string esperado = c.error;
    // The test of c.ok has to come first, since the rows that succeed have an empty text and
    // back() may not be called on it.
    if (!c.ok && esperado.back() == ' ') esperado += f;
    if (const size_t i = esperado.find("%s"); i != std::string::npos) esperado.replace(i, 2, f);
    if (!c.ok) {
      EXPECT_EQ(std::string(error.Texto()), esperado);
    }
  }
  Lista l;
  DString error;
  EXPECT_FALSE(Lee(F("missing.gpx"), l, error));
  EXPECT_NE(std::string(error.Texto()).find("missing.gpx"), std::string::npos);
}

// ---------------------------------------------------------------- KML / KMZ

TEST_F(GpxKml, KmlWrittenWithTuplesAndColours) {
  // KML keeps less of the altitude than GPX: 123.9 and 10.7 are cut to 123 and 10, and an unknown
  // altitude leaves out the third value of the tuple. The list is named with its extension, the
  // track without it.
  TBalizas lista(nullptr);
  lista.Fichero.Asigna("/w/Points.wpt");
  auto* w = new TBaliza(&lista);
  w->Nombre_Baliza = "P";
  w->Descripcion = "d";
  w->Coord = TPuntoCoord(2.5, 41.25, 123.9f);
  lista.Inserta_Baliza(w, -1, false);
  TVolGPS v(nullptr);
  v.Fichero.Asigna("/t/Walk.trk");
  // Written as ff followed by the same six digits, so the colour bytes keep their order and only
  // the alpha byte is added.
  v.Color = TColorIG(0x00123456u);
  Punto(v, 2.5, 41.25, 10.7f, Utc(2021, 1, 1, 0, 0, 0));
  Punto(v, 2.75, 41.5, 0, Utc(2021, 1, 1, 0, 0, 1)).Pon_Altitudes(-9999.f);
  const std::string f = F("out.kml");
  DString error;
  ASSERT_TRUE(Graba(f, {&lista, &v}, error)) << error.Texto();
  EXPECT_EQ(test::Read_File(f),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
            "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
            "  <Document>\r\n"
            "    <name>out.kml</name>\r\n"
            "    <Folder>\r\n"
            "      <name>Points.wpt</name>\r\n"
            "      <Placemark>\r\n"
            "        <name>P</name>\r\n"
            "        <description>d</description>\r\n"
            "        <Point>\r\n"
            "          <coordinates>2.500000000000000,41.250000000000000,123</coordinates>\r\n"
            "        </Point>\r\n"
            "      </Placemark>\r\n"
            "    </Folder>\r\n"
            "    <Placemark>\r\n"
            "      <name>Walk</name>\r\n"
            "      <description></description>\r\n"
            "      <Style>\r\n"
            "        <LineStyle>\r\n"
            "          <color>ff123456</color>\r\n"
            "        </LineStyle>\r\n"
            "      </Style>\r\n"
            "      <LineString>\r\n"
            "        <tessellate>1</tessellate>\r\n"
            "        <coordinates>2.500000000000000,41.250000000000000,10 2.750000000000000,41.500000000000000 "
            "</coordinates>\r\n"
            "      </LineString>\r\n"
            "    </Placemark>\r\n"
            "  </Document>\r\n"
            "</kml>\r\n");

  // Read back: the colour is kept although its alpha byte is ff.
  Lista l;
  ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 2);
  // Read back, the track stands before the list, although the list was written first; with GPX it
  // is the other way round.
  auto* t = l.Get<TVolGPS>(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Color.valor, 0x00123456u);
  EXPECT_STREQ(t->Fichero.Texto(), "Walk");
  EXPECT_TRUE(t->Es_Nuevo());
  ASSERT_EQ(t->Num_Puntos(), 2);
  EXPECT_NEAR(t->Punto(0).Altitud(), 10.f, 1e-4);
  EXPECT_LT(t->Punto(1).Altitud(), -999.f);
  auto* wl = l.Get<TBalizas>(1);
  ASSERT_TRUE(wl);
  EXPECT_STREQ(wl->Fichero.Texto(), "Points.wpt");
  ASSERT_EQ(wl->Num_Balizas(), 1);
  // Coordinates are written with 15 decimals, so they come back almost exactly, not to six
  // decimals as in GPX.
  EXPECT_NEAR(wl->Baliza(0).Coord.Longitud, 2.5, 1e-12);
  EXPECT_NEAR(wl->Baliza(0).Coord.Altitud, 123.f, 1e-4);
  EXPECT_STREQ(wl->Baliza(0).Descripcion.Texto(), "d");
}

TEST_F(GpxKml, KmlRouteComesBackAsWaypointsAndATrack) {
  // A route is written as its waypoints in a folder plus a line, and nothing in the result marks
  // it as a route. It comes back as a track named Way with the colour of the route and a list
  // named Way.rte.
  TRuta ruta(nullptr);
  ruta.Fichero.Asigna("/r/Way.rte");
  ruta.Asigna_Color(TColorIG(0x000000FFu));
  for (int i = 0; i < 3; ++i) ruta.Anyade_Baliza(TPuntoCoord(3 + i * 0.1, 40 + i * 0.1, 10.f * i), nullptr);
  const std::string f = F("route.kml");
  DString error;
  ASSERT_TRUE(Graba(f, {&ruta}, error)) << error.Texto();
  Lista l;
  ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 2);
  auto* t = l.Get<TVolGPS>(0);
  auto* w = l.Get<TBalizas>(1);
  ASSERT_TRUE(t && w);
  EXPECT_STREQ(w->Fichero.Texto(), "Way.rte");
  EXPECT_STREQ(t->Fichero.Texto(), "Way");
  EXPECT_EQ(t->Color.valor, 0x000000FFu);
  ASSERT_EQ(t->Num_Puntos(), 3);
  ASSERT_EQ(w->Num_Balizas(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t->Punto(i).Coord.Longitud, ruta.Baliza(i).Coord.Longitud, 1e-12);
    EXPECT_NEAR(w->Baliza(i).Coord.Latitud, ruta.Baliza(i).Coord.Latitud, 1e-12);
  }
}

TEST_F(GpxKml, EarthDocumentWithFoldersAndStyles) {
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(test::Fixture("kml_earth.kml"), l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 4) << "the track, the document's list, one list per folder";
  auto* t = l.Get<TVolGPS>(0);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->Fichero.Texto(), "Ascent");
  EXPECT_EQ(t->Color.valor, 0x0000FF00u);
  ASSERT_EQ(t->Num_Puntos(), 3);
  EXPECT_NEAR(t->Punto(2).Coord.Longitud, 7.655, 1e-12);
  EXPECT_NEAR(t->Punto(2).Alt_GPS, 2300.f, 1e-3);
  // Index 0 is the track, so the names start at 1. The first list holds the waypoints placed
  // directly in the document and is named after the file; the others take the names of their
  // folders.
  const char* nombres[] = {nullptr, "kml_earth.kml", "Huts", "Closed"};
  const char* balizas[] = {nullptr, "Summit", "Hut A", "Hut B"};
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* w = l.Get<TBalizas>(i);
    ASSERT_TRUE(w);
    // Compares the name without its folder, since the document's list is named with a path.
    EXPECT_EQ(TStringNomFitx(w->Fichero).Nombre(), nombres[i]);
    ASSERT_EQ(w->Num_Balizas(), 1);
    EXPECT_STREQ(w->Baliza(0).Nombre_Baliza.Texto(), balizas[i]);
    EXPECT_TRUE(w->Es_Nuevo());
    EXPECT_TRUE(w->Limites.Valido);
  }
  EXPECT_STREQ(l.Get<TBalizas>(1)->Baliza(0).Descripcion.Texto(), "Top <b>2500 m</b>");
  // A waypoint with no altitude in the file has to stay below the lowest valid one instead of
  // becoming 0 metres.
  EXPECT_LT(l.Get<TBalizas>(2)->Baliza(0).Coord.Altitud, kAltitud_Minima_Baliza);
}

TEST_F(GpxKml, PlacemarkWithPointAndLineStringIsATrack) {
  Lista l;
  DString error;
  ASSERT_TRUE(Lee(test::Fixture("kml_no_document.kml"), l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 2);
  auto* t = l.Get<TVolGPS>(0);
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->Fichero.Texto(), "Both");
  ASSERT_EQ(t->Num_Puntos(), 3) << "both coordinates children, in order";
  EXPECT_NEAR(t->Punto(1).Coord.Latitud, 2.5, 1e-12);
  EXPECT_NEAR(t->Punto(2).Coord.Longitud, 1.6, 1e-12);
  auto* w = l.Get<TBalizas>(1);
  ASSERT_TRUE(w);
  // The placemark that has both a Point and a line went into the track, so only the one with
  // nothing but a point is left for the list.
  ASSERT_EQ(w->Num_Balizas(), 1);
  EXPECT_STREQ(w->Baliza(0).Nombre_Baliza.Texto(), "Solo");
  EXPECT_NEAR(w->Baliza(0).Coord.Longitud, -3.25, 1e-12);
}

TEST_F(GpxKml, KmlFailures) {
  // In the first row 1,2 is a complete tuple without altitude, but 3 lacks its latitude. The whole
  // read fails instead of returning the line with the points that could be read.
  struct Caso {
    const char* que;
    const char* texto;
    std::string error;
  } casos[] = {
      {"tuple of one value", "<kml><Document><Placemark><LineString><coordinates>1,2 3</coordinates></LineString>"
                             "</Placemark></Document></kml>",
       "Error in <coordinates> tag"},
      {"nothing", "<kml><Document><name>x</name></Document></kml>", "Senderix could not read any usefull data from "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const std::string f = F("bad.kml");
    test::Write_File(f, c.texto);
    Lista l;
    DString error;
    EXPECT_FALSE(Lee(f, l, error));
    std::string esperado = c.error;
    if (esperado.back() == ' ') esperado += f;
    EXPECT_EQ(std::string(error.Texto()), esperado);
  }
}

TEST_F(GpxKml, KmzWrittenAsZipAndReadThroughDocKml) {
  TBalizas lista(nullptr);
  lista.Fichero.Asigna("/w/Points.wpt");
  auto* w = new TBaliza(&lista);
  w->Nombre_Baliza = "P";
  w->Coord = TPuntoCoord(2.5, 41.25, 12.f);
  lista.Inserta_Baliza(w, -1, false);
  // The upper-case extension must still select the zipped form.
  const std::string f = F("pack.KMZ");
  DString error;
  ASSERT_TRUE(Graba(f, {&lista}, error)) << error.Texto();
  // Unpacks the archive apart from the reader, to show that the entry is named doc.kml. The
  // extracted file is used again further down.
  ASSERT_TRUE(Extrae_Fichero_Zip(f.c_str(), "doc.kml", F("doc.kml").c_str(), false));
  EXPECT_NE(test::Read_File(F("doc.kml")).find("<name>P</name>"), std::string::npos);
  Lista l;
  ASSERT_TRUE(Lee(f, l, error)) << error.Texto();
  ASSERT_EQ(l.N(), 1);
  auto* leida = l.Get<TBalizas>(0);
  ASSERT_TRUE(leida);
  EXPECT_STREQ(leida->Fichero.Texto(), "Points.wpt");
  EXPECT_NEAR(leida->Baliza(0).Coord.Latitud, 41.25, 1e-12);

  // The Document's own list is named after the extracted temporary file and
  // marked new, so that saving it asks for a name.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(F("earth.kmz").c_str(), "doc.kml", test::Fixture("kml_earth.kml").c_str()));
  Lista e;
  ASSERT_TRUE(Lee(F("earth.kmz"), e, error)) << error.Texto();
  // Index 1 is the document's own list, as when the same document is read without an archive.
  auto* propia = e.Get<TBalizas>(1);
  ASSERT_TRUE(propia);
  EXPECT_TRUE(propia->Es_Nuevo());
  EXPECT_STREQ(TStringNomFitx(propia->Fichero).Extension().Texto(), "KML");
  // Position 0 means that the path begins with the temporary folder. The name stays on the list
  // even though the file is deleted by then, so it must not be opened again.
  EXPECT_EQ(std::string(propia->Fichero.Texto()).find(F("tmp")), 0u) << propia->Fichero.Texto();
  EXPECT_TRUE(std::filesystem::is_empty(F("tmp"))) << "temporary files are removed";

  // An archive without doc.kml.
  ASSERT_TRUE(Crea_Zip_Un_Fichero(F("other.kmz").c_str(), "points.kml", F("doc.kml").c_str()));
  Lista vacia;
  // The packed content is the readable doc.kml from above; only the name of the entry differs, and
  // that alone makes the read fail and return no elements.
  EXPECT_FALSE(Lee(F("other.kmz"), vacia, error));
  EXPECT_STREQ(error.Texto(), "Error unziping file doc.kml");
  EXPECT_EQ(vacia.N(), 0);
}

TEST_F(GpxKml, RegisteredForTracksWaypointsAndHeaders) {
  auto v = Track_Tres_Tramos();
  v->Color = TColorIG(0x00ABCDEFu);
  DString error;
  // Goes through the calls that choose a format by extension, not through Graba and Lee, so it
  // depends on the registration made in SetUp. The colour returns because a KMZ holds KML, which
  // stores it.
  ASSERT_TRUE(v->Gravate_Como(F("t.kmz").c_str(), error, nullptr)) << error.Texto();
  TVolGPS leido(nullptr);
  ASSERT_TRUE(leido.Abre(F("t.kmz").c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(leido.Num_Puntos(), v->Num_Puntos());
  EXPECT_EQ(leido.Color.valor, 0x00ABCDEFu);

  TBalizas l(nullptr);
  ASSERT_TRUE(l.Abre(test::Fixture("kml_earth.kml").c_str(), error, nullptr)) << error.Texto();
  // Opened as one waypoint list, the document gives the waypoints of all its folders together:
  // Summit, Hut A and Hut B.
  EXPECT_EQ(l.Num_Balizas(), 3);

  // The waypoint list's own GPX file carries the root attributes and metadata.
  ASSERT_TRUE(l.Gravate_Como(F("w.gpx").c_str(), error, nullptr)) << error.Texto();
  const std::string texto = test::Read_File(F("w.gpx"));
  EXPECT_NE(texto.find("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"Senderix\" version=\"1.1\""),
            std::string::npos);
  EXPECT_NE(texto.find("<metadata>"), std::string::npos);
  EXPECT_NE(texto.find("<bounds maxlat="), std::string::npos);

  // A proximity radius from a damaged file widens the bounds past the world:
  // bounds that are written stay inside it, and the file reads back.
  struct Caso {
    // With a radius of 5e6 the bounds are written, kept within the world; with 2.5e9 they are left
    // out altogether.
    float radio;
    bool con_limites;
  } casos[] = {{5e6f, true}, {2.5e9f, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.radio);
    // The same waypoint of the same list is changed in both rounds, so the second radius replaces
    // the first.
    l.Elem(l.Balizas.Primer_Indice()).Radio = c.radio;
    ASSERT_TRUE(l.Gravate_Como(F("radio.gpx").c_str(), error, nullptr)) << error.Texto();
    const std::string radio = test::Read_File(F("radio.gpx"));
    EXPECT_EQ(radio.find("<bounds ") != std::string::npos, c.con_limites) << radio;
    for (const char* clave : {"maxlat=\"", "minlat=\"", "maxlon=\"", "minlon=\""}) {
      const size_t i = radio.find(clave);
      // Without bounds none of the four keys is found, and there is nothing to measure.
      if (i == std::string::npos) continue;
      const double x = std::atof(radio.c_str() + i + std::strlen(clave));
      // Characters 3 and 4 of the key tell lat from lon, as in maxlat and maxlon, and so choose
      // the limit of 90 or 180. The number ends at the closing quote, where atof stops.
      EXPECT_LE(std::fabs(x), clave[3] == 'l' && clave[4] == 'a' ? 90.0 : 180.0) << clave << x;
    }
    // A new list is read in each round, so the three waypoints can only come from the file just
    // written.
    TBalizas r(nullptr);
    ASSERT_TRUE(r.Abre(F("radio.gpx").c_str(), error, nullptr)) << error.Texto();
    EXPECT_EQ(r.Num_Balizas(), 3);
  }
}
