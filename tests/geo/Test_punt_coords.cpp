/*
 * Checks the geographic point record: validity, clamping, UTM and datum conversion, distances and
 * moves, then its line fields, display texts and binary forms. A number selects the system, 1 for
 * degrees and 0 for UTM; texts also accept a listed projection, while line fields refuse mode 2.
 * Exact strings and bytes pin the written forms, and round trips check that readers undo what
 * writers did, including the southern offset in UTM lines. Projections and settings come from
 * local helper objects, whose effect ends with their scope, and the fixture loads the datums
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Coord_util.h"
#include "Datums.h"
#include "Diccionario.h"
#include "Elipsoide.h"
#include "Fichero_qor.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

using namespace geo_test;

namespace {

// The three samples lie north-east, south-east and south-west, so both signs of each coordinate
// are exercised. Their altitudes are exact in float.
const TPuntoCoord Barcelona(2.173403, 41.385064, 12.5f);
const TPuntoCoord Sydney(151.2093, -33.8688, 58.0f);
const TPuntoCoord Lima(-77.0428, -12.0464, 154.0f);

class PuntCoords : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums(); }
};

}  // namespace

// ---------------------------------------------------------------- record

TEST_F(PuntCoords, NewPointIsUndefinedAndWritesNothingInAnySystem) {
  Lista_Prueba lista;
  lista.Anyade(new TProyeccionPlana(5));
  TPuntoCoord p;
  // Longitude 200 is the mark of an unset point. It lies outside the real range, so it cannot be
  // confused with a position, unlike 0.
  EXPECT_EQ(p.GetX(), 200.0);
  EXPECT_EQ(p.GetY(), 0.0);
  EXPECT_EQ(p.GetAlt(), 0.0f);
  EXPECT_EQ(p.Valor(2), 0.0);
  EXPECT_FALSE(p.Es_Valida());
  for (int sistema : {0, 1, 5, 77}) {
    DString t("old");
    // The starting "old" shows that the text is emptied, not left alone. This holds even for the
    // unlisted 77, which writes zeros for a defined point.
    p.Texto_Sistema(sistema, t, false);
    EXPECT_TRUE(t.Es_Vacia()) << sistema;
  }
  DString campos;
  p.Escribe_Linea(campos, " ", 1);
  // The line writer makes no validity check and prints the 200 as it is. The literal is split
  // before E because E would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(campos, "A 0.0000000000\xC2\xBAN 200.0000000000\xC2\xBA" "E");
}

TEST_F(PuntCoords, ValidityTestsDiffer) {
  struct Caso {
    double lon, lat;
    bool valida, valida_grados;
  } casos[] = {
      {2.17, 41.38, true, true},   {0, 0, true, false},     // the null island is no fix
      {185, 10, true, false},      {-189.9, 0, true, false}, // beyond 182 of longitude
      {10, 90, false, true},       {10, -90, false, true},   // the poles themselves
      {200, 0, false, false},      {10, 90.5, false, false},
  };
  // Neither test implies the other: 185,10 passes only Es_Valida and 10,90 passes only
  // Es_Valida_Grados. Choose by whether poles or odd longitudes must get through; both refuse the
  // unset 200.
  for (const Caso& c : casos) {
    TPuntoCoord p(c.lon, c.lat);
    EXPECT_EQ(p.Es_Valida(), c.valida) << c.lon << "," << c.lat;
    EXPECT_EQ(p.Es_Valida_Grados(), c.valida_grados) << c.lon << "," << c.lat;
  }
}

TEST_F(PuntCoords, ValueOnlyForKindTwoAndCopiesByValue) {
  TPuntoCoord p(1, 2, 3);
  // Kind 2 is the only one stored. Writing kind 1 changes nothing, and reading it gives -1, while
  // an unset kind 2 reads as 0.
  p.Asigna_Valor(1, 9.0);
  EXPECT_EQ(p.Valor(2), 0.0);
  EXPECT_EQ(p.Valor(1), -1.0);
  p.Asigna_Valor(2, 7.25);
  EXPECT_EQ(p.Valor(2), 7.25);
  TPuntoCoord q;
  q.Copia(p);
  p.Asigna_Valor(2, 1.0);
  EXPECT_EQ(q.Valor(2), 7.25);
  EXPECT_EQ(q.GetAlt(), 3.0f);
  TPuntoGrados g(5, 6, 7.5);
  q.Asigna_Grados(g);
  EXPECT_EQ(q.GetX(), 5.0);
  EXPECT_EQ(q.GetAlt(), 7.5f);
  EXPECT_EQ(q.Valor(2), 7.25);  // the value survives

  // A contiguous block of records.
  VectorQ<TPuntoCoord> v(0, 0, true);
  for (int i = 0; i < 100; ++i) v.Nuevo_Elem() = TPuntoCoord(i, -i, static_cast<float>(i));
  // Element 42 is read after 57 more additions, so its contents must survive the growth of the
  // block.
  EXPECT_EQ(v.Elem(42).GetY(), -42.0);
}

TEST_F(PuntCoords, ClampsLatitudeAndLongitude) {
  // Values are cut to the nearest limit and not wrapped: -181 becomes -180, not 179.
  TPuntoCoord p(-181, 95);
  p.Limita_Latitud();
  p.Limita_Longitud();
  EXPECT_EQ(p.GetX(), -180.0);
  EXPECT_EQ(p.GetY(), 90.0);
  TPuntoCoord q(181, -95);
  q.Limita_Latitud();
  q.Limita_Longitud();
  EXPECT_EQ(q.GetX(), 180.0);
  EXPECT_EQ(q.GetY(), -90.0);
}

// ---------------------------------------------------------------- UTM and datums

TEST_F(PuntCoords, UtmRoundTripAndFailureKeepsPosition) {
  TPuntoUTM u;
  ASSERT_TRUE(Barcelona.A_UTM(u));
  // The zone follows from the longitude: (2.17 + 180) / 6 is 30.4, and the whole part plus one
  // gives 31.
  EXPECT_EQ(u.Zona.Numero, 31);
  EXPECT_EQ(u.Zona.Letra, 'T');
  EXPECT_NEAR(u.x, 430887.777, 0.01);
  EXPECT_NEAR(u.y, 4581833.854, 0.01);
  EXPECT_EQ(u.Altitud, 12.5f);
  TPuntoCoord p;
  // Changed before converting back, to show that the altitude is taken from the UTM point.
  u.Altitud = 99;
  ASSERT_TRUE(p.Asigna_UTM(u));
  EXPECT_NEAR(p.GetX(), Barcelona.GetX(), 1e-8);
  EXPECT_NEAR(p.GetY(), Barcelona.GetY(), 1e-8);
  EXPECT_EQ(p.GetAlt(), 99.0f);

  // T is a northern letter, so this northing is a true distance from the equator. With a southern
  // letter the same number would lie only 10 km from it.
  TPuntoUTM malo(500000, 9990000, TZonaUTM(31, 'T'), 5.0f);  // beyond the northern limit
  TPuntoCoord q = Barcelona;
  EXPECT_FALSE(q.Asigna_UTM(malo));
  EXPECT_EQ(q.GetX(), Barcelona.GetX());
  EXPECT_EQ(q.GetY(), Barcelona.GetY());
  EXPECT_EQ(q.GetAlt(), Barcelona.GetAlt());
}

TEST_F(PuntCoords, DatumChangeSkipsPolesAndUndefinedPoints) {
  int ed50 = Indice("European 1950");
  ASSERT_GE(ed50, 0);
  TPuntoCoord p = Barcelona;
  p.Cambia_Datum(0, ed50);
  // The sum of both shifts in degrees must exceed 1e-4, roughly ten metres, so a call that did
  // nothing would fail here.
  EXPECT_GT(std::fabs(p.GetX() - Barcelona.GetX()) + std::fabs(p.GetY() - Barcelona.GetY()), 1e-4);
  p.Cambia_Datum(ed50, 0);
  EXPECT_NEAR(p.GetX(), Barcelona.GetX(), 1e-6);
  EXPECT_NEAR(p.GetY(), Barcelona.GetY(), 1e-6);

  TPuntoCoord polo(10, 89.95);
  polo.Cambia_Datum(0, ed50);
  EXPECT_EQ(polo.GetX(), 10.0);
  EXPECT_EQ(polo.GetY(), 89.95);

  // An unset point must keep its 200 exactly, or it would stop being recognised as unset.
  TPuntoCoord nada;
  nada.Cambia_Datum(0, ed50);
  EXPECT_EQ(nada.GetX(), 200.0);
  EXPECT_EQ(nada.GetY(), 0.0);

  TPuntoCoord igual = Barcelona;
  // With equal datums the point must not take a trip through the conversion, which could alter the
  // last digits.
  igual.Cambia_Datum(ed50, ed50);
  EXPECT_EQ(igual.GetY(), Barcelona.GetY());
}

TEST_F(PuntCoords, DistancesBearingsAndMetreVectors) {
  TPuntoCoord norte(Barcelona.GetX(), Barcelona.GetY() + 0.01);
  double d0 = Barcelona.Distancia(norte, 0);
  double d3 = Barcelona.Distancia(norte, 3);
  EXPECT_NEAR(d3, 1110.0, 5.0);
  // The grid scale here is about 0.99966, which shortens 1,110 m by some 0.4 m, well inside the
  // tolerance.
  EXPECT_NEAR(d0, d3, 2.0);  // UTM grid distance close to the ellipsoid's
  double r = Barcelona.Calcula_Rumbo(norte);
  // A bearing of north may come out near 0 or near a full turn, so sine and cosine are compared
  // instead of the angle.
  EXPECT_NEAR(std::sin(r), 0.0, 1e-6);
  EXPECT_NEAR(std::cos(r), 1.0, 1e-6);
  r = Barcelona.Calcula_Rumbo(TPuntoCoord(Barcelona.GetX() + 0.01, Barcelona.GetY()));
  EXPECT_NEAR(r, M_PI / 2, 0.01);

  vector2D v;
  ASSERT_TRUE(Barcelona.Vector_Metros(norte, v));
  // The point is 0.83 degrees west of the meridian at 3 E, which turns the grid by about 0.55
  // degrees. Over 1,110 m that gives some 11 m sideways.
  EXPECT_NEAR(v.x, 0.0, 20.0);  // grid north is not true north off the meridian
  EXPECT_NEAR(v.y, d0, 1.0);

  for (int metodo : {0, 1, 3}) {
    // -1 marks a missing end, whichever of the two points is unset, so callers must test for it
    // before adding distances up.
    EXPECT_EQ(Barcelona.Distancia(TPuntoCoord(), metodo), -1.0);
    EXPECT_EQ(TPuntoCoord().Distancia(Barcelona, metodo), -1.0);
  }

  // Filled with 5 first, to show that a failure sets the vector to zero and does not leave old
  // values behind.
  v = vector2D(5, 5);
  EXPECT_FALSE(Barcelona.Vector_Metros(TPuntoCoord(), v));
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, 0.0);
  v = vector2D(5, 5);
  EXPECT_FALSE(TPuntoCoord(0, 0).Vector_Metros(Barcelona, v));
  EXPECT_EQ(v.x, 0.0);
}

TEST_F(PuntCoords, MovesAlongBearingsAndByOffsets) {
  struct Caso {
    // Bearings are in radians, clockwise from north, so east is the distance times the sine and
    // north the distance times the cosine: at a quarter of pi, 1000 m gives 707.107 in both.
    double rumbo, este, norte;
  } casos[] = {{0, 0, 1000}, {M_PI / 2, 1000, 0}, {M_PI, 0, -1000}, {-M_PI / 2, -1000, 0}, {M_PI / 4, 707.107, 707.107}};
  for (const TPuntoCoord& origen : {Barcelona, Sydney, Lima}) {
    for (const Caso& c : casos) {
      TPuntoCoord p;
      origen.Desplaza(p, c.rumbo, 1000);
      EXPECT_EQ(p.GetAlt(), origen.GetAlt());
      vector2D v;
      // The move is measured back with Vector_Metros, so the expected offsets are metres on the
      // UTM grid, not along true north.
      ASSERT_TRUE(origen.Vector_Metros(p, v));
      EXPECT_NEAR(v.x, c.este, 0.01) << c.rumbo;
      EXPECT_NEAR(v.y, c.norte, 0.01) << c.rumbo;
    }
    TPuntoCoord q = origen;
    // The TPuntoGrados carries metres here, not degrees: 100 east, 50 south and 10 up.
    ASSERT_TRUE(q.Desplaza_XYZ(TPuntoGrados(100, -50, 10)));
    vector2D v;
    ASSERT_TRUE(origen.Vector_Metros(q, v));
    EXPECT_NEAR(v.x, 100, 0.01);
    EXPECT_NEAR(v.y, -50, 0.01);
    EXPECT_EQ(q.GetAlt(), origen.GetAlt() + 10);
  }
}

// ---------------------------------------------------------------- numbers with hemispheres

TEST_F(PuntCoords, NumbersWithHemisphereLetters) {
  struct Caso {
    const char* texto;
    double valor;
  } casos[] = {
      {"12.5S", -12.5},
      {"S12.5", 12.5},  // a letter in the first place does not count
      {"12.5W", -12.5},
      {"W12.5", 12.5},
      {"12.5N", 12.5},
      {"41.3850640000\xC2\xBAN", 41.385064},
      {"33.8688000000\xC2\xBAS", -33.8688},
      {"77.0428\xBAW", -77.0428},
      {"77.0428\xB0W", -77.0428},
      {"77.0428\xC2\xB0W", -77.0428},
      {"-3.5", -3.5},
      {"+3.5", 3.5},
      {"431000.5", 431000.5},
      {"", 0},
      {"abc", 0},
  };
  // S and W negate the number only when they follow it. The degree sign may be ordinal or degree,
  // as one byte or in UTF-8, and must not hide the letter after it.
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(Lee_Numero_Hemisferio(c.texto), c.valor) << c.texto;
  // Null, empty text and text without a number all read as 0, so the result alone does not reveal
  // bad input.
  EXPECT_EQ(Lee_Numero_Hemisferio(nullptr), 0.0);
}

// ---------------------------------------------------------------- line fields

TEST_F(PuntCoords, GeographicLineFieldsExactBytes) {
  struct Caso {
    TPuntoCoord p;
    const char* sep;
    const char* linea;
  } casos[] = {
      {Barcelona, ",", "A,41.3850640000\xC2\xBAN,2.1734030000\xC2\xBA" "E"},
      {Sydney, " ", "A 33.8688000000\xC2\xBAS 151.2093000000\xC2\xBA" "E"},
      {Lima, "\t;", "A\t12.0464000000\xC2\xBAS\t77.0428000000\xC2\xBAW"},
  };
  for (const Caso& c : casos) {
    // The prefix shows that the line is appended, and the 3 decimals show that the writer uses its
    // own ten whatever the text was set to.
    DString t("x;");
    t.Pon_Decimales(3);
    c.p.Escribe_Linea(t, c.sep, 1);
    EXPECT_EQ(t, (std::string("x;") + c.linea).c_str());
    EXPECT_EQ(t.Decimales(), 3);  // the caller's number format is kept

    TPuntoCoord leido;
    // The separator string may hold several characters: the writer uses the first, here a tab, and
    // the reader takes the same string.
    ASSERT_TRUE(leido.Lee_Linea(c.linea, c.sep, 1)) << c.linea;
    EXPECT_NEAR(leido.GetX(), c.p.GetX(), 1e-10);
    EXPECT_NEAR(leido.GetY(), c.p.GetY(), 1e-10);
    // The line has no altitude field, so a read point gets 0.
    EXPECT_EQ(leido.GetAlt(), 0.0f);
  }
}

TEST_F(PuntCoords, UtmLineFieldsCarryTheSouthernOffsetAndRoundTrip) {
  const TPuntoCoord sur45(170.5, -45.0);
  // The last point is about 55 m south of the equator. Its UTM northing is near 9,999,945 and the
  // line holds about 19,999,945, so the reader must remove the extra offset to come back to the
  // same side.
  for (const TPuntoCoord& p : {Barcelona, Sydney, Lima, sur45, TPuntoCoord(3.1, -0.0005)}) {
    TPuntoUTM u;
    ASSERT_TRUE(p.A_UTM(u));
    DString zona;
    double x = 0, y = 0;
    ASSERT_TRUE(p.Campos(0, zona, x, y));
    EXPECT_EQ(zona, u.Zona.Texto());
    EXPECT_DOUBLE_EQ(x, u.x);
    EXPECT_DOUBLE_EQ(y, u.Zona.Es_Sur() ? u.y + 10000000 : u.y);

    DString linea;
    p.Escribe_Linea(linea, " ", 0);
    Vector<DString> f;
    linea.Trocea(" ", f);
    ASSERT_EQ(f.Num_Elems(), 3) << linea.Texto();
    EXPECT_EQ(f.Elem(0), zona);
    for (int i = 1; i <= 2; ++i) {  // one decimal each
      int punto = f.Elem(i).Busca_Caracter('.');
      ASSERT_GE(punto, 0);
      EXPECT_EQ(f.Elem(i).Longitud() - punto - 1, 1) << f.Elem(i).Texto();
    }
    // One decimal can be off by 0.05, and the extra thousandth absorbs rounding in the parsed
    // value.
    EXPECT_NEAR(f.Elem(1).A_Real(), x, 0.051);
    EXPECT_NEAR(f.Elem(2).A_Real(), y, 0.051);

    TPuntoCoord leido;
    ASSERT_TRUE(leido.Lee_Linea(linea.Texto(), " ", 0)) << linea.Texto();
    EXPECT_NEAR(leido.GetX(), p.GetX(), 1e-6);
    EXPECT_NEAR(leido.GetY(), p.GetY(), 1e-6);
  }
  // 45 degrees south: a UTM northing of about 5,000,000 and a line of about 15,000,000.
  DString zona;
  double x, y;
  sur45.Campos(0, zona, x, y);
  // The exact figure is near 15,017,000, since 45 degrees of meridian on the grid measure a little
  // under 5,000,000; hence the wide margin.
  EXPECT_NEAR(y, 15000000, 20000);
}

TEST_F(PuntCoords, HandWrittenLinesAndFieldOrder) {
  TPuntoCoord p;
  ASSERT_TRUE(p.Lee_Linea("A 41.5N 2.25E", " ", 1));  // latitude first
  EXPECT_EQ(p.GetX(), 2.25);
  EXPECT_EQ(p.GetY(), 41.5);
  // Without letters the first number is the longitude. An N or S on the first field is what swaps
  // the order, as in the line above.
  ASSERT_TRUE(p.Lee_Linea("A 2.25 41.5", " ", 1));
  EXPECT_EQ(p.GetX(), 2.25);
  EXPECT_EQ(p.GetY(), 41.5);
  ASSERT_TRUE(p.Lee_Linea("A 12.5\xBAS 77.25\xB0W", " ", 1));  // legacy degree bytes
  EXPECT_EQ(p.GetX(), -77.25);
  EXPECT_EQ(p.GetY(), -12.5);
  ASSERT_TRUE(p.Lee_Linea("A,2.25W,41.5", ",", 1));  // W in the first field is no latitude
  EXPECT_EQ(p.GetX(), -2.25);
  EXPECT_EQ(p.GetY(), 41.5);

  // UTM: the zone text decides the hemisphere.
  ASSERT_TRUE(p.Lee_Linea("31T 430887.8 4581833.9", " ", 0));
  EXPECT_NEAR(p.GetX(), Barcelona.GetX(), 1e-5);
  EXPECT_NEAR(p.GetY(), Barcelona.GetY(), 1e-5);

  // Fields further on in a split line.
  Vector<DString> campos;
  DString("W1 x 31T 430887.8 4581833.9").Trocea(" ", campos);
  TPuntoCoord q;
  // Reading starts at index 2, where the zone is, and needs three fields. From index 3 only two
  // remain, and a negative start is refused as well.
  ASSERT_TRUE(q.Lee_Campos(campos, 2, 0));
  EXPECT_NEAR(q.GetY(), Barcelona.GetY(), 1e-5);
  EXPECT_FALSE(q.Lee_Campos(campos, 3, 0));  // only two fields left
  EXPECT_FALSE(q.Lee_Campos(campos, -1, 0));
}

TEST_F(PuntCoords, OtherModesAndBadFieldsLeaveThePoint) {
  TPuntoCoord p = Barcelona;
  DString zona;
  double x = 1, y = 1;
  EXPECT_FALSE(p.Campos(2, zona, x, y));
  DString t("keep");
  // An unsupported mode must add nothing at all, not even a separator.
  p.Escribe_Linea(t, " ", 2);
  EXPECT_EQ(t, "keep");
  EXPECT_FALSE(p.Lee_Linea("A 1 2", " ", 2));
  EXPECT_FALSE(p.Lee_Linea("A 1", " ", 1));
  EXPECT_FALSE(p.Lee_Linea("", " ", 1));
  EXPECT_FALSE(p.Lee_Linea("99Z 500000 5000000", " ", 0));  // no such zone
  EXPECT_FALSE(p.Lee_Linea("31T 500000 9990000", " ", 0));  // beyond the UTM limit
  // One point goes through all the failed reads above, so these checks fail if any of them stored
  // part of its result.
  EXPECT_EQ(p.GetX(), Barcelona.GetX());
  EXPECT_EQ(p.GetY(), Barcelona.GetY());
  EXPECT_EQ(p.GetAlt(), Barcelona.GetAlt());
}

TEST_F(PuntCoords, ReadsFromWordLists) {
  DString linea("W\tA\t33.8688\xC2\xBAS\t151.2093\xC2\xBA" "E");
  TPalabrasStr p(linea, "\t");
  ASSERT_EQ(p.Num_Palabras(), 4);
  TPuntoCoord c;
  // Index 1 skips the leading "W", which is a word of the line and not a hemisphere.
  ASSERT_TRUE(c.Lee_Palabras(p, 1, 1));
  EXPECT_EQ(c.GetX(), 151.2093);
  EXPECT_EQ(c.GetY(), -33.8688);
  EXPECT_FALSE(c.Lee_Palabras(p, 2, 1));
}

// ---------------------------------------------------------------- texts

TEST_F(PuntCoords, TextsInEachSystem) {
  Lista_Prueba lista;
  lista.Anyade(new TProyeccionPlana(5));
  DString t;
  Barcelona.Texto_Sistema(0, t, false);
  // The default precision rounds 430887.777 up to 430888. The flag replaces the labels with tabs.
  EXPECT_EQ(t, "31T  x=430888  y=4581834");
  Barcelona.Texto_Sistema(0, t, true);
  EXPECT_EQ(t, "31T\t430888\t4581834");

  DString g;
  // The expected text comes from TPuntoGrados, so this checks that system 1 delegates to the same
  // format without fixing that format here.
  TPuntoGrados(Barcelona.GetX(), Barcelona.GetY()).Texto(g, false);
  Barcelona.Texto_Sistema(1, t, false);
  EXPECT_EQ(t, g);
  EXPECT_NE(t.Busca_Texto("\xC2\xBA"), -1);

  Barcelona.Texto_Sistema(5, t, false);
  EXPECT_EQ(t, "P5  x=2173  y=41385");
  Barcelona.Texto_Sistema(5, t, true);
  EXPECT_EQ(t, "P5\t2173\t41385");
  Lima.Texto_Sistema(5, t, false);  // the display refuses it
  EXPECT_EQ(t, "---");
  TPuntoCoord(10, 82).Texto_Sistema(5, t, false);  // the projection refuses it
  EXPECT_EQ(t, "---");
  TPuntoCoord(10, 86).Texto_Sistema(5, t, false);  // the projection throws
  EXPECT_EQ(t, "---");
  // An unlisted system gives zeros and no name, not the dashes used for a refused point.
  Barcelona.Texto_Sistema(77, t, false);  // not in the list
  EXPECT_EQ(t, "x=0  y=0");
}

TEST_F(PuntCoords, ConfiguredSystemAndShortTexts) {
  {
    Config_Prueba cfg(0);
    DString t;
    Barcelona.Texto(t, false);
    EXPECT_EQ(t, "31T  x=430888  y=4581834");
    DString x("X:"), y("Y:");
    // Texto_X appends to what it is given, while Texto_Y replaces it. Both drop the decimals, so
    // 430887.777 shows as 430887 although Texto rounds it to 430888.
    Barcelona.Texto_X(x);
    Barcelona.Texto_Y(y);
    EXPECT_EQ(x, "X:31  430887");
    EXPECT_EQ(y, "4581833");
    DString s("old");
    Sydney.Texto_Y(s);
    // Seven digits mean the plain UTM northing of about 6,252,000. The offset used in line fields
    // would make it eight.
    EXPECT_EQ(s.Longitud(), 7);
    cfg->Precision_Display.Set_Valor(2);
    Barcelona.Texto(t, true);
    EXPECT_EQ(t, "31T\t430887.78\t4581833.85");
  }
  {
    Config_Prueba cfg(1);
    DString t, x, y, lat, lon;
    TPuntoGrados g(Barcelona.GetX(), Barcelona.GetY());
    g.Texto_Latitud(lat);
    g.Texto_Longitud(lon);
    Barcelona.Texto_X(x);
    Barcelona.Texto_Y(y);
    EXPECT_EQ(x, lon);
    EXPECT_EQ(y, lat);
  }
  EXPECT_EQ(Sistema_Configurado(), 1);  // no settings
}

// ---------------------------------------------------------------- binary

TEST_F(PuntCoords, BinaryFormsExactBytesAndRoundTrip) {
  test::Temp_Dir d;
  std::string nombre = d.File("p.bin");
  {
    TFicheroQOR f(nombre.c_str(), 0x02 | 0x10);
    ASSERT_TRUE(Barcelona.Graba_Binario(f, true));
    ASSERT_TRUE(Sydney.Graba_Binario(f, false));
  }
  std::string b = test::Read_File(nombre);
  // The degree form takes three doubles, 24 bytes. The UTM form takes two doubles, a float
  // altitude and two bytes for the zone, 16 + 4 + 2 = 22.
  ASSERT_EQ(b.size(), 24u + 22u);
  EXPECT_EQ(b.substr(0, 24), F64(Barcelona.GetX()) + F64(Barcelona.GetY()) + F64(12.5));
  TPuntoUTM u;
  ASSERT_TRUE(Sydney.A_UTM(u));
  float alt = 58.0f;
  // The zone is stored as a raw number and a letter: hex 38 is 56, the zone of longitude 151.2.
  EXPECT_EQ(b.substr(24), F64(u.x) + F64(u.y) + std::string(reinterpret_cast<const char*>(&alt), 4) +
                              std::string(1, '\x38') + std::string(1, 'H'));

  TFicheroQOR f(nombre.c_str(), 0x01 | 0x10);
  TPuntoCoord a, s;
  // The records carry no mark of their form, so each read must pass the same flag, in the same
  // order, as the write.
  ASSERT_TRUE(a.Lee_Binario(f, true));
  ASSERT_TRUE(s.Lee_Binario(f, false));
  EXPECT_EQ(a.GetX(), Barcelona.GetX());
  EXPECT_EQ(a.GetY(), Barcelona.GetY());
  EXPECT_EQ(a.GetAlt(), 12.5f);
  // Degrees come back bit for bit, but this record went through UTM and back, so it needs a
  // tolerance.
  EXPECT_NEAR(s.GetX(), Sydney.GetX(), 1e-9);
  EXPECT_NEAR(s.GetY(), Sydney.GetY(), 1e-9);
  EXPECT_EQ(s.GetAlt(), 58.0f);
  TPuntoCoord fin = Lima;
  EXPECT_FALSE(fin.Lee_Binario(f, true));  // the file has ended
  EXPECT_EQ(fin.GetX(), Lima.GetX());
}
