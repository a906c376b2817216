/*
 * Pins down how a position in degrees, with x as longitude and y as latitude, is written as text,
 * read back, measured against another position and stored in binary. Most tests run a table of
 * cases through one call and print the case on failure. Written texts are compared byte for byte,
 * while parsed and computed values get a tolerance fitted to the digits or the formula behind
 * them. Targets of the readers start at odd values such as 99, which shows that a refused text
 * left the point alone. The hook for translated messages outlives a call, so the test that
 * installs it also removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Fichero_qor.h"
#include "Geo_util.h"
#include "Punt_grados.h"
#include "Test_util.h"

using namespace geo_test;

namespace {

// The degree sign as written.
const std::string G = "\xC2\xBA";

// Comparing as std::string checks the bytes themselves, including the two bytes of the degree
// sign.
std::string S(const DString& d) { return d.A_AnsiString(); }

}  // namespace

// ---------------------------------------------------------------- angle texts

TEST(Punt_Grados_Texto, EveryModeOfBothAxes) {
  // Longitude comes first in the constructor. The 0.385064 degrees of latitude are 23.10384
  // minutes, shown as 23.104 in mode 1, or 23 minutes and 6.2304 seconds, shown as 06.2 in mode 2.
  TPuntoGrados p(2.173403, 41.385064);
  // Mode 3 is in gradians, with an offset on longitude only. Latitude is 41.385064 * 10 / 9 =
  // 45.9834044. The longitude -0.1820291 * 0.9 = -0.1638262 lies 2.3372292 below 2.173403, so that
  // axis counts from a meridian at about 2.33723 degrees east.
  struct Caso {
    int modo;
    std::string lat, lon;
  } casos[] = {
      {0, "41.3850640" + G + "N", "2.1734030" + G + "E"},
      {1, "41" + G + "23.104'N", "002" + G + "10.404'E"},
      {2, "41" + G + "23'06.2\"N", "002" + G + "10'24.3\"E"},
      {3, "45.9834044gr N", "-0.1820291gr E"},
      {4, "41.3850640", "2.1734030"},
  };
  for (const Caso& c : casos) {
    // The two axis texts start as "x" so that the result tells appending from replacing.
    DString lat("x"), lon("x"), ambos;
    p.Texto_Latitud(lat, c.modo);
    p.Texto_Longitud(lon, c.modo);
    // Modes 0-2 append, 3 and 4 replace.
    std::string previo = c.modo <= 2 ? "x" : "";
    EXPECT_EQ(S(lat), previo + c.lat) << c.modo;
    EXPECT_EQ(S(lon), previo + c.lon) << c.modo;
    p.Texto(ambos, true, c.modo);
    EXPECT_EQ(S(ambos), c.lat + "\t" + c.lon) << c.modo;
    // Texto starts afresh even in the modes where the single-axis calls append: ambos still holds
    // the tabbed text when this call runs.
    p.Texto(ambos, false, c.modo);
    EXPECT_EQ(S(ambos), c.lat + " " + c.lon) << c.modo;
  }
  // South and west. In mode 1 the letter carries the sign and the digits stay positive; in mode 4
  // there is no letter, so the minus stays.
  TPuntoGrados sw(-3.7038, -40.4168);
  DString t;
  sw.Texto(t, false, 1);
  EXPECT_EQ(S(t), "40" + G + "25.008'S 003" + G + "42.228'W");
  sw.Texto(t, false, 4);
  EXPECT_EQ(S(t), "-40.4168000 -3.7038000");
  DString nada("keep");
  // A mode number without a format writes nothing and does not clear the text either.
  Texto_Angulo(true, nada, 1.0, 'N', 7);
  EXPECT_EQ(S(nada), "keep");
  // Without settings the configured mode is 1.
  DString def;
  p.Texto_Latitud(def);
  EXPECT_EQ(S(def), "41" + G + "23.104'N");
}

TEST(Punt_Grados_Texto, RoundingCarriesIntoMinutesAndDegrees) {
  // Rounding happens before the parts are joined, so 60 must never be shown. 10.9999999 has
  // 59.999994 minutes, which round to 60.000 and carry to 11 degrees, but 10.99999 has 59.9994 and
  // stays at 59.999. In mode 2 a carry may pass from seconds through minutes to degrees. For -0.5
  // the degrees are 00, so the letter S is all that keeps the sign.
  struct Caso {
    double lat;
    int modo;
    std::string texto;
  } casos[] = {
      {10.9999999, 1, "11" + G + "00.000'N"},
      {10.99999, 1, "10" + G + "59.999'N"},
      {10.99999999, 2, "11" + G + "00'00.0\"N"},
      {10 + 29.99999 / 60, 2, "10" + G + "30'00.0\"N"},
      {-0.5, 2, "00" + G + "30'00.0\"S"},
  };
  for (const Caso& c : casos) {
    TPuntoGrados p(0, c.lat);
    DString t;
    p.Texto_Latitud(t, c.modo);
    EXPECT_EQ(S(t), c.texto) << c.lat;
  }
  DString d, m, s;
  // False selects longitude, which pads its degrees to three digits. The same strings go into the
  // mode 0 call below, which has to empty the minutes and seconds left here.
  Descompone_Grados(false, 2.173403, d, m, s, 2);
  EXPECT_EQ(S(d), "002");
  EXPECT_EQ(S(m), "10");
  EXPECT_EQ(S(s), "24.3");
  Descompone_Grados(false, 2.173403, d, m, s, 0);
  EXPECT_TRUE(m.Es_Vacia());
  EXPECT_TRUE(s.Es_Vacia());
  int acarreo;
  // At four decimals 59.99996 becomes 60.0000, which reaches the limit of 60: the text wraps to
  // zero and the carry is handed back for the caller to add to the next larger unit.
  Formatea_Fraccion(d, 59.99996, 4, 60, acarreo);
  EXPECT_EQ(S(d), "00.0000");
  EXPECT_EQ(acarreo, 1);
  // Below the limit the carry is written as 0, not left at its old value, and the whole part is
  // padded to two digits.
  Formatea_Fraccion(d, 7.25, 2, 60, acarreo);
  EXPECT_EQ(S(d), "07.25");
  EXPECT_EQ(acarreo, 0);
}

TEST(Punt_Grados_Texto, ComposedBackFromComponents) {
  // In modes 1 and 2 the fields are unsigned and signo gives the hemisphere, while the longitude
  // in mode 3 brings its own minus and signo stays 1. With coma set, "23,104" reads as 23.104. The
  // 1e-7 tolerance covers the seven decimals of the typed degrees and gradians.
  struct Caso {
    bool latitud;
    int modo;
    const char *d, *m, *s;
    int signo;
    bool coma;
    double esperado;
  } casos[] = {
      {true, 0, "41.3850640", "", "", 1, false, 41.385064},
      {true, 1, "41", "23.104", "", 1, false, 41 + 23.104 / 60},
      {true, 1, "41", "23,104", "", -1, true, -(41 + 23.104 / 60)},
      {false, 2, "002", "10", "24.3", -1, false, -(2 + 10 / 60.0 + 24.3 / 3600)},
      {false, 3, "-0.1820291", "", "", 1, false, 2.173403},
      {true, 3, "45.9834044", "", "", 1, false, 41.385064},
  };
  for (const Caso& c : casos) {
    double a = 0;
    DString e;
    EXPECT_TRUE(Compone_Grados(c.latitud, a, c.d, c.m, c.s, c.signo, e, c.coma, c.modo)) << c.modo;
    EXPECT_NEAR(a, c.esperado, 1e-7) << c.modo;
  }
  double a = 5;
  DString e;
  // Minutes are checked in mode 1 and seconds in mode 2, and one message serves both. A refusal
  // must not alter the angle, which the last check of this test relies on.
  EXPECT_FALSE(Compone_Grados(true, a, "41", "61", "", 1, e, false, 1));
  EXPECT_EQ(e, "Minutes and seconds must be between 0 and 60");
  EXPECT_FALSE(Compone_Grados(true, a, "41", "10", "60.5", 1, e, false, 2));
  // The hook gets a section and a line number and returns the message. This one returns its two
  // arguments as text, so the check below sees which entry was asked for.
  Pon_Texto_Idioma_Geo([](const char* seccion, int linea) {
    DString t;
    t.Formatea("%s %d", seccion, linea);
    return t;
  });
  EXPECT_FALSE(Valida_Minutos(-0.1, e));
  EXPECT_EQ(e, "DorodEDE 115");
  // Back to the built-in English text, otherwise later tests that compare messages would get the
  // text of the lambda.
  Pon_Texto_Idioma_Geo(nullptr);
  // The upper limit is inclusive: 60 passes, while 60.5 was refused above.
  EXPECT_TRUE(Valida_Minutos(60, e));
  // A mode that has no composition leaves the angle as it was.
  EXPECT_TRUE(Compone_Grados(true, a, "", "", "", -1, e, false, 5));
  // The sign is applied even so: the 5 that a has held since its declaration is multiplied by
  // signo -1.
  EXPECT_EQ(a, -5);
}

TEST(Punt_Grados_Componentes, SignedDegreesReadTheTypedNumber) {
  // Mode 4 puts the whole signed number in the degrees field, so signo stays 1 on the way back and
  // the minus is read from the text. Starting a at 999 shows that the call really sets it.
  struct Caso {
    bool latitud;
    double angulo;
  } casos[] = {{true, 41.385064}, {true, -33.8675}, {false, 2.173403}, {false, -76.9436833}};
  for (const Caso& c : casos) {
    DString d, m, s;
    Descompone_Grados(c.latitud, c.angulo, d, m, s, 4);
    double a = 999;
    DString e;
    ASSERT_TRUE(Compone_Grados(c.latitud, a, d.Texto(), m.Texto(), s.Texto(), 1, e, false, 4)) << d.Texto();
    EXPECT_NEAR(a, c.angulo, 1e-7) << d.Texto();
  }
  double a = 0;
  DString e;
  // With a decimal comma the minus still counts. 12.5 is exact in binary, so no tolerance is
  // needed.
  EXPECT_TRUE(Compone_Grados(true, a, "-12,5", "", "", 1, e, true, 4));
  EXPECT_DOUBLE_EQ(a, -12.5);
}

// ---------------------------------------------------------------- parsers

TEST(Punt_Grados_Lee, OneAngleWithItsLetter) {
  // The letter may stand before or after the number, in either case, and the degree sign may be
  // UTF-8 or a single byte. A bare "n41.5" counts as degrees here. The literal with 40 degrees is
  // split because a hex escape swallows the hex digits after it, so the 3 and 0 of "30" would join
  // the escape.
  struct Caso {
    const char* texto;
    bool latitud;
    double angulo;
  } casos[] = {
      {"41 23' 6.2\" N", true, 41 + 23 / 60.0 + 6.2 / 3600},
      {" n41.5 ", true, 41.5},
      {"W 3.5\xC2\xBA", false, -3.5},
      {"3.5\xBA W", false, -3.5},
      {"40\xC2\xB0" "30's", true, -40.5},
      {"2\xB0 10' 24.3\" e", false, 2 + 10 / 60.0 + 24.3 / 3600},
  };
  for (const Caso& c : casos) {
    // Starts as the opposite of the expected axis, so a call that forgot to set it would fail.
    bool lat = !c.latitud;
    double a = 0;
    DString e;
    EXPECT_TRUE(Lee_Lat_Lon(c.texto, lat, a, e)) << c.texto;
    EXPECT_EQ(lat, c.latitud) << c.texto;
    EXPECT_NEAR(a, c.angulo, 1e-9) << c.texto;
  }
  bool lat;
  double a;
  DString e;
  EXPECT_FALSE(Lee_Lat_Lon("41.5", lat, a, e));
  EXPECT_EQ(e, "Error in format lat/lon NO quadrant leter found: (N,S,E,W)");
  // Digits and the decimal comma share class 1, a quadrant letter is class 2 even in lower case,
  // and another letter falls into class 3.
  EXPECT_EQ(Clasifica_Caracter('7'), 1);
  EXPECT_EQ(Clasifica_Caracter(','), 1);
  EXPECT_EQ(Clasifica_Caracter('w'), 2);
  EXPECT_EQ(Clasifica_Caracter('X'), 3);
}

TEST(Punt_Grados_Lee, FreeFormLatitudeAndLongitude) {
  // The axes may come in either order, with the letter before or after its numbers, and a decimal
  // comma is read without a flag. Each number gets its weight from the symbol that follows it, so
  // 10 with a minute mark adds 10 / 60.
  struct Caso {
    const char* texto;
    double lon, lat;
  } casos[] = {
      {"N 41\xC2\xBA 23' 6.2\" E 2\xC2\xBA 10' 24.3\"", 2 + 10 / 60.0 + 24.3 / 3600, 41 + 23 / 60.0 + 6.2 / 3600},
      // Windows-1252 degree signs and accents for minutes and seconds.
      {"N 41\xBA 23\xB4 6.2\xB4\xB4 E 2\xB0 10` 24.3``", 2 + 10 / 60.0 + 24.3 / 3600, 41 + 23 / 60.0 + 6.2 / 3600},
      {"41\xC2\xB0 30' S\t3\xC2\xBA 15' W", -3.25, -41.5},
      {"E 2,5\xC2\xBA N 41,25\xC2\xBA", 2.5, 41.25},
      // Numbers that no symbol follows contribute nothing.
      {"41.5 N 2.1 E", 0, 0},
  };
  for (const Caso& c : casos) {
    // Starting at 99 shows that the last case really stores 0, 0 and does not just leave the point
    // as it was.
    TPuntoGrados p(99, 99);
    EXPECT_TRUE(p.Lee_Texto(c.texto)) << c.texto;
    EXPECT_NEAR(p.x, c.lon, 1e-9) << c.texto;
    EXPECT_NEAR(p.y, c.lat, 1e-9) << c.texto;
  }
  // Refused are a number with no letter, a single axis, an empty text and two angles without
  // letters. The point changes only once both axes are known.
  for (const char* malo : {"41.5", "N 41\xC2\xBA", "", "41\xC2\xBA 2\xC2\xBA"}) {
    TPuntoGrados p(99, 98);
    EXPECT_FALSE(p.Lee_Texto(malo)) << malo;
    EXPECT_EQ(p.x, 99);
    EXPECT_EQ(p.y, 98);
  }
}

TEST(Punt_Grados_Lee, DegreesMinutesSecondsFields) {
  // Dots separate degrees, minutes and seconds and are not decimal points: "41.23.6N" is 41 + 23 /
  // 60 + 6 / 3600 = 41.385. Exactly two fields are needed, one per axis and with three numbers
  // each; the letter decides the axis, so the order is free.
  struct Caso {
    const char* texto;
    bool ok;
    double lon, lat;
  } casos[] = {
      {"2.10.24E,41.23.6N", true, 2 + 10 / 60.0 + 24 / 3600.0, 41 + 23 / 60.0 + 6 / 3600.0},
      {"41.23.6N, 2.10.24E", true, 2 + 10 / 60.0 + 24 / 3600.0, 41 + 23 / 60.0 + 6 / 3600.0},
      {"3.41.0W,40.25.30S", true, -(3 + 41 / 60.0), -(40 + 25 / 60.0 + 30 / 3600.0)},
      {"41.23N,2.10.24E", false, 0, 0},
      {"41.23.6N", false, 0, 0},
      {"41.23.6N,2.10.24N", false, 0, 0},
      {"1.2.3E,4.5.6N,7", false, 0, 0},
  };
  for (const Caso& c : casos) {
    TPuntoGrados p(99, 98);
    EXPECT_EQ(p.Lee_Texto_GMS(c.texto), c.ok) << c.texto;
    EXPECT_NEAR(p.x, c.ok ? c.lon : 99, 1e-9) << c.texto;
    EXPECT_NEAR(p.y, c.ok ? c.lat : 98, 1e-9) << c.texto;
  }
}

// ---------------------------------------------------------------- IGC

TEST(Punt_Grados_IGC, WrittenFieldsCarryThousandthsIntoMinutesAndDegrees) {
  // The thousandths are cut, not rounded: 41.385064 has 23.10384 minutes and gives 23103. Only a
  // value a hair below the next thousandth moves up, as 23.9999995 does to 24000, and that carry
  // can go on into the degrees.
  struct Caso {
    double lon, lat;
    const char* texto;
  } casos[] = {
      {2.173403, 41.385064, "4123103N00210404E"},
      {-3.7038, -40.4168, "4025008S00342228W"},
      // 23.9999995 minutes are 24 minutes to the thousandth, not "23000".
      {2.0, 41 + 23.9999995 / 60, "4124000N00200000E"},
      {-179.99999999, 41 + 59.9999999 / 60, "4200000N18000000W"},
      {0, 0, "0000000N00000000E"},
  };
  for (const Caso& c : casos) {
    TPuntoGrados p(c.lon, c.lat);
    DString t;
    EXPECT_TRUE(p.Texto_IGC(t));
    EXPECT_EQ(S(t), c.texto);
  }
}

// Two digits of latitude and three of longitude: what lies off the earth is
// refused and the text left alone, never an overflowing int conversion.
TEST(Punt_Grados_IGC, PositionsTheFieldCannotHoldAreRefused) {
  struct Caso {
    double lon, lat;
    bool cabe;
  } casos[] = {{2, 4245062110.0, false}, {2, 90.0000001, false}, {2, -90.0000001, false}, {180.0000001, 0, false},
               {-1e300, 0, false},       {NAN, 41, false},       {2, INFINITY, false},      {180, 90, true},
               {-180, -90, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.lon) + " " + std::to_string(c.lat));
    DString t("sin tocar");
    // The writer and the range check must agree on what fits. The limits themselves, 90 and 180,
    // are included, and NaN is refused along with the infinities.
    EXPECT_EQ(TPuntoGrados(c.lon, c.lat).Texto_IGC(t), c.cabe);
    EXPECT_EQ(TPuntoGrados(c.lon, c.lat).En_Rango(), c.cabe);
    if (!c.cabe) EXPECT_EQ(S(t), "sin tocar");
  }
  DString t;
  // At the limits the digits are full and the minutes zero. 180 and -180 are the same meridian but
  // keep their own letters.
  ASSERT_TRUE(TPuntoGrados(180, 90).Texto_IGC(t));
  EXPECT_EQ(S(t), "9000000N18000000E");
  ASSERT_TRUE(TPuntoGrados(-180, -90).Texto_IGC(t));
  EXPECT_EQ(S(t), "9000000S18000000W");
}

TEST(Punt_Grados_IGC, ReadFixedColumnsAndRefuseShortTexts) {
  TPuntoGrados p;
  ASSERT_TRUE(p.Lee_IGC("4123103N00210404E"));
  EXPECT_NEAR(p.y, 41 + 23.103 / 60, 1e-12);
  EXPECT_NEAR(p.x, 2 + 10.404 / 60, 1e-12);
  // Only the first 17 characters are read, 8 for latitude and 9 for longitude, so what follows on
  // a longer line does no harm.
  ASSERT_TRUE(p.Lee_IGC("4025007S00342228W0001200015"));
  EXPECT_NEAR(p.y, -(40 + 25.007 / 60), 1e-12);
  EXPECT_NEAR(p.x, -(3 + 42.228 / 60), 1e-12);
  TPuntoGrados q(1, 2);
  // One character short: the final letter is missing, and without it the hemisphere is unknown.
  EXPECT_FALSE(q.Lee_IGC("4123103N00210404"));
  EXPECT_FALSE(q.Lee_IGC(""));
  EXPECT_FALSE(q.Lee_IGC(nullptr));
  EXPECT_EQ(q.x, 1);
  EXPECT_EQ(q.y, 2);
  // Written and read back: within a thousandth of a minute (1.85 m).
  TPuntoGrados r(-71.123456, -33.456789), s;
  DString t;
  r.Texto_IGC(t);
  ASSERT_TRUE(s.Lee_IGC(t.Texto()));
  // Because the writer cuts, the error can come close to a whole thousandth of a minute, so half
  // of one would be too tight a bound.
  EXPECT_NEAR(s.x, r.x, 1.0 / 60000);
  EXPECT_NEAR(s.y, r.y, 1.0 / 60000);
}

// ---------------------------------------------------------------- validity, distances

TEST(Punt_Grados_Distancia, ValidityAndComponents) {
  // Longitude has slack up to 182 here, while the IGC writer stops at 180. Exactly 0, 0 counts as
  // no position, although the writer accepts it; a latitude of 0.00001 is enough to make it valid.
  struct Caso {
    double lon, lat;
    bool valida;
  } casos[] = {{0, 0, false}, {182.5, 10, false}, {10, -90.0001, false}, {181, 0, true},
               {0, 0.00001, true}, {-182, 90, true}};
  for (const Caso& c : casos) EXPECT_EQ(TPuntoGrados(c.lon, c.lat).Es_Valida(), c.valida) << c.lon << " " << c.lat;
  TPuntoGrados p(-3.7038, -40.4168);
  EXPECT_EQ(p.Letra_Latitud(), 'S');
  EXPECT_EQ(p.Letra_Longitud(), 'W');
  // Degrees and minutes come without sign, since the letter holds it: 0.4168 * 60 = 25.008. Zero
  // counts as north.
  EXPECT_EQ(p.Grados_Latitud(), 40);
  EXPECT_EQ(p.Grados_Longitud(), 3);
  EXPECT_NEAR(p.Minutos_Latitud(), 25.008, 1e-9);
  EXPECT_NEAR(p.Minutos_Longitud(), 42.228, 1e-9);
  EXPECT_EQ(TPuntoGrados(0, 0).Letra_Latitud(), 'N');
  TPuntoGrados nuevo;
  EXPECT_EQ(nuevo.Altitud, 0);
}

TEST(Punt_Grados_Distancia, MethodsAgainstGeodesicReferences) {
  Carga_Datums();
  // Geodesic distances and azimuths on WGS 84 (Vincenty's inverse, computed
  // apart); the sphere of radius 6371 km for methods 1 and 2.
  struct Caso {
    double lat1, lon1, lat2, lon2;
    double geodesica, azimut, esfera;
  } casos[] = {
      {41.385064, 2.173403, 41.40, 2.19, 2162.965, 39.916667, 2162.197},
      {41.385064, 2.173403, 40.4168, -3.7038, 506648.819, 259.685120, 505442.998},
      {51.5, -0.12, 48.8566, 2.3522, 342937.936, 148.056014, 342572.208},
      {0, 0, 0.1, 0.1, 15690.343, 45.192379, 15725.333},
  };
  for (const Caso& c : casos) {
    // The table lists latitude first but the constructor takes longitude first.
    TPuntoGrados a(c.lon1, c.lat1), b(c.lon2, c.lat2);
    EXPECT_NEAR(a.Distancia(b, 1), c.esfera, 0.001);
    EXPECT_NEAR(a.Distancia(b, 2), c.esfera, 0.001);
    // Bowring's short-line formula: a few parts in 10^5.
    EXPECT_NEAR(a.Distancia(b, 3), c.geodesica, c.geodesica * 5e-5);
    double d, z;
    ASSERT_TRUE(a.Distancia_Rumbo(b, d, z));
    EXPECT_NEAR(d, c.geodesica, c.geodesica * 5e-5);
    // The bearing is in radians, clockwise from north over the full circle, so a line to the
    // west-southwest gives 259.7 degrees and not a negative angle.
    EXPECT_NEAR(z * 180 / M_PI, c.azimut, 0.01);
    EXPECT_EQ(a.Rumbo(b), z);
    // The quick methods: within a percent or so over these distances.
    EXPECT_NEAR(a.Distancia(b, 4), c.esfera, c.esfera * 0.01);
    // An unknown method number yields 0, the same value as for two equal points.
    EXPECT_EQ(a.Distancia(b, 9), 0);
  }
  // The quick estimate weighs longitude by 0.7 whatever the latitude.
  EXPECT_NEAR(TPuntoGrados(0, 50).Distancia(TPuntoGrados(1, 51), 5), 1.7 * 0.017453292519943295 * 6371000, 1e-6);
  // Equal points must give exactly 0, with no rounding residue or NaN from the formulas.
  TPuntoGrados p(2.173403, 41.385064);
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(p.Distancia(p, m), 0) << m;
  // Due east and due south.
  double d, z;
  // The shortest line between two points of equal latitude bows towards the pole, so it starts
  // slightly north of east: about 0.0266 * sin(41.385) / 2 = 0.009 degrees here, within the
  // tolerance of 0.02. A meridian has no such effect, hence the tight bound for due south.
  ASSERT_TRUE(p.Distancia_Rumbo(TPuntoGrados(2.2, 41.385064), d, z));
  EXPECT_NEAR(z * 180 / M_PI, 90, 0.02);
  ASSERT_TRUE(p.Distancia_Rumbo(TPuntoGrados(2.173403, 41.3), d, z));
  EXPECT_NEAR(z * 180 / M_PI, 180, 1e-6);
}

// ---------------------------------------------------------------- binary

// The bearing alone is the azimuth of the distance-and-bearing routine to the
// bit, along a track's small steps, over long lines, on the axes and for a
// point against itself (where the azimuth is the routine's own fallback).
TEST(Punt_Grados_Distancia, BearingAloneIsTheSameAzimuth) {
  // A fixed seed and unsigned arithmetic that wraps at 64 bits make the sequence repeat from run
  // to run, so a failing pair can be found again.
  uint64_t semilla = 0x9E3779B97F4A7C15ull;
  auto azar = [&](double a, double b) {
    semilla = semilla * 6364136223846793005ull + 1442695040888963407ull;
    // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, which a
    // double holds exactly.
    return a + (b - a) * double(semilla >> 11) * (1.0 / 9007199254740992.0);
  };
  std::vector<std::pair<TPuntoGrados, TPuntoGrados>> pares;
  for (int i = 0; i < 20000; ++i) {
    const TPuntoGrados a(azar(-180, 180), azar(-89.9, 89.9));
    // Odd turns take tiny steps and even turns steps of up to 40 degrees. The second point is not
    // brought back into range, so its latitude can pass 90; only the agreement of the two routines
    // matters here.
    const double paso = i % 2 ? 1e-4 : 40.0;
    pares.push_back({a, TPuntoGrados(a.x + azar(-paso, paso), a.y + azar(-paso, paso))});
  }
  const TPuntoGrados o(2.17, 41.38);
  // The point itself, due north and south, the same latitude to the east and west, and the
  // antipode, since 2.17 - 180 = -177.83.
  for (const TPuntoGrados& b : {o, TPuntoGrados(2.17, 42), TPuntoGrados(2.17, 40), TPuntoGrados(3, 41.38),
                                TPuntoGrados(1, 41.38), TPuntoGrados(-177.83, -41.38)})
    pares.push_back({o, b});
  for (const auto& [a, b] : pares) {
    double d, z;
    a.Distancia_Rumbo(b, d, z);
    const double r = a.Rumbo(b);
    // Comparing bytes is stricter than ==: it tells 0 from -0 and lets two identical NaNs pass.
    ASSERT_EQ(std::memcmp(&r, &z, sizeof r), 0) << a.x << " " << a.y << " -> " << b.x << " " << b.y;
  }
}

TEST(Punt_Grados_Binario, ThreeDoublesWrittenAndReadBack) {
  test::Temp_Dir d;
  TPuntoGrados p(2.173403, -41.385064, 1234.5);
  {
    TFicheroQOR f;
    ASSERT_TRUE(f.Abre(d.File("p.bin").c_str(), MODO_ESCRIBIR | MODO_BINARIO));
    EXPECT_TRUE(p.Graba_Binario(f));
    // Closed before the bytes are checked, so that nothing is still waiting in a buffer.
    f.Cierra();
  }
  // The record is longitude, latitude and altitude back to back, 24 bytes without a header, so a
  // change of order would break files already written.
  EXPECT_EQ(test::Read_File(d.File("p.bin")), F64(2.173403) + F64(-41.385064) + F64(1234.5));
  TFicheroQOR f;
  ASSERT_TRUE(f.Abre(d.File("p.bin").c_str(), MODO_LEER | MODO_BINARIO));
  TPuntoGrados q;
  EXPECT_TRUE(q.Lee_Binario(f));
  EXPECT_EQ(q.x, p.x);
  EXPECT_EQ(q.y, p.y);
  EXPECT_EQ(q.Altitud, p.Altitud);
  // The file held one record, so a second read finds the end and must report it.
  EXPECT_FALSE(q.Lee_Binario(f));
}
