/*
 * Checks the UTM code: reading zones and finding their letters, converting between degrees and
 * grid, changing datum or zone, and the operations on points. A table of values computed
 * independently feeds both directions, so equal and opposite errors in the two cannot hide each
 * other as they could in a round trip alone. Datums are named by index, with 0 for WGS 84, and the
 * tests that convert call Carga_Datums first. Conversions return false when they cannot give a
 * position and put the reason in the DString passed to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Elipsoide.h"
#include "Fichero_qor.h"
#include "Geo_util.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Test_util.h"

#include "Config_gps.h"

using namespace geo_test;

namespace {

// Exact transverse Mercator values (the meridian arc continued into the complex
// plane and integrated numerically, no series), k0 0.9996, computed apart.
struct Referencia {
  // Latitude comes first here, while TPuntoGrados takes longitude first, so the two are swapped
  // wherever a row is used.
  double lat, lon;
  int zona;
  double x, y;
  bool internacional;  // International 1924 ellipsoid, else WGS 84
};
// Southern rows carry the false northing of 10,000,000: at -0.5 degrees y is 9944663.6224, which
// is 55336.3776 m south of the equator.
const Referencia Referencias[] = {
    {41.385064, 2.173403, 31, 430887.7770, 4581833.8543, false},
    {0.0, 3.0, 31, 500000.0000, 0.0000, false},
    {45.0, 0.0, 31, 263553.9739, 4987329.5047, false},
    {60.0, -6.0, 30, 332705.1789, 6655205.4836, false},
    {71.0, 27.5, 35, 518168.0588, 7877471.7215, false},
    {-33.8688, 151.2093, 56, 334368.6336, 6250948.3454, false},
    {-0.5, 5.9, 31, 822823.9626, 9944663.6224, false},
    {-79.9, -70.0, 19, 480423.3890, 1129407.4826, false},
    {83.9, -27.0, 26, 500000.0000, 9316930.1541, false},
    {10.0, 14.99, 33, 498904.0449, 1105412.5079, false},
    {40.4168, -3.7038, 30, 440287.7522, 4474334.6145, true},
    {-23.5, -46.6, 23, 336618.3343, 7400184.5832, true},
};

// Metres between two geographic positions a few millimetres apart.
double Metros_Entre(double lat1, double lon1, double lat2, double lon2) {
  // A flat approximation with a fixed length for the degree, good only for tiny gaps: 1e-8 degrees
  // of latitude comes to about 1.1 mm.
  double dy = (lat1 - lat2) * 111320.0;
  double dx = (lon1 - lon2) * 111320.0 * std::cos(lat1 * M_PI / 180);
  return std::hypot(dx, dy);
}

}  // namespace

// ---------------------------------------------------------------- zones

TEST(UTM_Zona, ZoneTextsRead) {
  struct Caso {
    const char* texto;
    int numero;
    char letra;
  } casos[] = {
      {"31T", 31, 'T'}, {"31", 31, 'T'}, {"31s", 31, 'S'}, {"05S", 5, 'S'},
      // One digit and its letter: the letter is the one written.
      {"5S", 5, 'S'}, {"5s", 5, 'S'}, {" 33 ", 33, 'T'},
      // Too short: the zone stays as it was (12 X).
      {"3", 12, 'X'}, {"", 12, 'X'}, {nullptr, 12, 'X'},
  };
  for (const Caso& c : casos) {
    // Starting from 12 X makes an untouched zone visible. A number without a letter gets T, and
    // lower case is raised.
    TZonaUTM z(12, 'X');
    Lee_Zona_UTM(z, c.texto);
    EXPECT_EQ(z.Numero, c.numero) << (c.texto ? c.texto : "null");
    EXPECT_EQ(z.Letra, c.letra) << (c.texto ? c.texto : "null");
  }
}

TEST(UTM_Zona, RecordOperations) {
  TZonaUTM vacia;
  EXPECT_EQ(vacia.Numero, 0);
  EXPECT_EQ(vacia.Letra, 0);
  EXPECT_TRUE(vacia.Texto().Es_Vacia());
  EXPECT_EQ(TZonaUTM(5, 'S').Texto(), "05S");
  // M is the last southern letter; the northern ones begin at N.
  TZonaUTM z(31, 'M');
  EXPECT_TRUE(z.Es_Sur());
  EXPECT_EQ(z.Letra_Hemisferio(), 'S');
  // Zone edges follow from the number: (31 - 1) * 6 - 180 = 0, and 6 degrees further east for the
  // other edge.
  EXPECT_EQ(z.Meridiano_Oeste(), 0);
  EXPECT_EQ(z.Meridiano_Este(), 6);
  // Only the number is compared: M and T lie in different hemispheres and the zones still count as
  // equal.
  EXPECT_TRUE(z.Iguales(TZonaUTM(31, 'T')));
  EXPECT_FALSE(z.Iguales(TZonaUTM(30, 'M')));
  // Setting a hemisphere gives one letter that stands for it, T for the north or G for the south,
  // and not the band of a latitude.
  z.Pon_Hemisferio('n');
  EXPECT_EQ(z.Letra, 'T');
  EXPECT_FALSE(z.Es_Sur());
  z.Pon_Hemisferio('x');
  EXPECT_EQ(z.Letra, 'G');
  EXPECT_FALSE(TZonaUTM(31, 't').Es_Valida());
}

TEST(UTM_Zona, BandLetters) {
  struct Caso {
    double lat;
    char letra;
  } casos[] = {{0, 'M'}, {0.0001, 'N'}, {8, 'N'}, {8.1, 'P'}, {41, 'T'}, {72, 'W'}, {72.1, 'X'}, {84, 'X'},
               {84.5, 'Z'}, {-8, 'L'}, {-79.9, 'C'}, {-80, 'C'}, {-80.5, 'A'}, {-33.87, 'H'}};
  for (const Caso& c : casos) {
    TZonaUTM z(31, '?');
    z.Letra_Por_Latitud(c.lat);
    EXPECT_EQ(z.Letra, c.letra) << c.lat;
  }
  struct Norte {
    double n;
    bool norte;
    char letra;
  } nortes[] = {{884308, true, 'N'},  {884309, true, 'P'},   {4581833, true, 'T'},
                {9328381, true, 'X'}, {9328382, true, 'Z'},  {0, true, '?'},
                {-5, false, 'T'},     {9944663, false, 'M'}, {10000000 - 884308, false, 'L'},
                {6250948, false, 'H'}, {10000000 - 9000000, false, 'A'}, {10000000 - 8881849, false, '?'},
                {10000001, false, '?'}};
  for (const Norte& c : nortes) {
    TZonaUTM z(31, '?');
    z.Letra_Por_Norte(c.n, c.norte);
    EXPECT_EQ(z.Letra, c.letra) << c.n << " " << c.norte;
  }
}

TEST(UTM_Zona, ZoneOfALongitude) {
  Carga_Datums();
  struct Caso {
    double lon, lat;
    int zona;
    char letra;
  } casos[] = {{2.5, 41, 31, 'T'},  {-0.5, 41, 30, 'T'}, {-6.0, 10, 29, 'P'},
               {180, 0, 60, 'M'},   {179.999, 0.1, 60, 'N'}, {-180, -30, 1, 'J'},
               {0, 41, 31, 'T'},    {6, -41, 32, 'G'}};
  for (const Caso& c : casos) {
    TPuntoUTM u;
    DString e;
    // With no zone passed, the longitude chooses the number and the latitude the letter.
    ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(c.lon, c.lat), u, 0, 0, e)) << c.lon;
    EXPECT_EQ(u.Zona.Numero, c.zona) << c.lon;
    EXPECT_EQ(u.Zona.Letra, c.letra) << c.lon;
  }
  // Damaged values give an edge zone, never an overflowing conversion.
  struct Danyado {
    double lon;
    int zona;
  } danyados[] = {{std::nan(""), 1}, {-std::nan(""), 1}, {HUGE_VAL, 60}, {-HUGE_VAL, 1}, {2.5e9, 60}, {-2.5e9, 1}};
  for (const Danyado& d : danyados) EXPECT_EQ(Zona_Por_Longitud(d.lon), d.zona) << d.lon;
}

// ---------------------------------------------------------------- conversions

TEST(UTM_Conversion, ForwardAgreesWithExactTransverseMercator) {
  Carga_Datums();
  int internacional = Indice("European 1950");
  for (const Referencia& r : Referencias) {
    int datum = r.internacional ? internacional : 0;
    // The zone is forced to that of the table. Its letter only tells the hemisphere, and it comes
    // back as given, so 71 degrees north keeps T.
    TZonaUTM z(r.zona, r.lat < 0 ? 'G' : 'T');
    TPuntoUTM u;
    DString e;
    ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(r.lon, r.lat, 250), u, datum, datum, e, &z)) << r.lat;
    EXPECT_EQ(u.Zona.Numero, r.zona);
    EXPECT_EQ(u.Zona.Letra, z.Letra);
    EXPECT_NEAR(u.x, r.x, 0.002) << r.lat << " " << r.lon;
    EXPECT_NEAR(u.y, r.y, 0.002) << r.lat << " " << r.lon;
    EXPECT_EQ(u.Altitud, 250.0f);
    // In the zone of the position the northing counts from the same equator.
    TPuntoUTM w;
    ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(r.lon, r.lat), w, datum, datum, e));
    // A zone left free may differ from the table: -6 degrees goes to 29 while the row says 30, and
    // then the northings of the two are not compared.
    if (w.Zona.Numero == r.zona) {
      // The true northing is negative in the south, with the false northing taken off.
      double norte = r.lat < 0 ? r.y - 10000000 : r.y;
      EXPECT_NEAR(Norte_Verdadero(w.y, w.Zona), norte, 0.002) << r.lat << " " << r.lon;
    }
  }
}

TEST(UTM_Conversion, InverseAgreesAndRoundTripsWithinAMillimetre) {
  Carga_Datums();
  int internacional = Indice("European 1950");
  for (const Referencia& r : Referencias) {
    int datum = r.internacional ? internacional : 0;
    TZonaUTM z(r.zona, r.lat < 0 ? 'G' : 'T');
    TPuntoUTM u(r.x, r.y, z, 12.5f);
    TPuntoGrados g;
    DString e;
    ASSERT_TRUE(TM_a_Grados(u, g, datum, datum, e)) << r.lat << " " << e.Texto();
    EXPECT_LT(Metros_Entre(r.lat, r.lon, g.y, g.x), 0.001) << r.lat << " " << r.lon;
    EXPECT_EQ(g.Altitud, 12.5);
    TPuntoUTM v;
    // Going back in the same zone is what makes the coordinates comparable with those of the
    // table.
    ASSERT_TRUE(Grados_a_UTM(g, v, datum, datum, e, &z));
    EXPECT_LT(std::hypot(v.x - u.x, v.y - u.y), 0.001) << r.lat << " " << r.lon;
  }
  // Round trips over a whole zone (within a millimetre) and the half degree
  // of overlap beyond its edges (within two), both hemispheres.
  double peor = 0, peor_borde = 0;
  for (double lat = -79.5; lat <= 84; lat += 3.7)
    for (double dl = -3.5; dl <= 3.5; dl += 0.25) {
      // Zone 16 has its central meridian at 16 * 6 - 183 = -87, so dl is the distance from it in
      // degrees.
      TPuntoGrados g(-87 + dl, lat), h;
      TZonaUTM z(16, 'T');
      // Without this the T would claim the north for southern latitudes and the northing would be
      // read without its false part.
      z.Letra_Por_Latitud(lat);
      TPuntoUTM u;
      DString e;
      ASSERT_TRUE(Grados_a_UTM(g, u, 0, 0, e, &z));
      ASSERT_TRUE(TM_a_Grados(u, h, 0, 0, e)) << lat << " " << dl;
      double m = Metros_Entre(g.y, g.x, h.y, h.x);
      // Steps of 0.25 are exact in binary, so dl reaches exactly 3 and the edge of the zone falls
      // on the stricter side.
      double& p = std::fabs(dl) <= 3 ? peor : peor_borde;
      p = std::max(p, m);
    }
  EXPECT_LT(peor, 0.001);
  EXPECT_LT(peor_borde, 0.002);
}

TEST(UTM_Conversion, NorthingLimitCountsFromTheEquator) {
  Carga_Datums();
  DString e;
  TPuntoGrados g;
  // Half a degree south of the equator: northing 9944663 with its false northing.
  ASSERT_TRUE(TM_a_Grados(TPuntoUTM(822823.9626, 9944663.6224, TZonaUTM(31, 'M')), g, 0, 0, e)) << e.Texto();
  EXPECT_NEAR(g.y, -0.5, 1e-8);
  EXPECT_NEAR(g.x, 5.9, 1e-8);
  // Past about 89 degrees north the grid ends.
  EXPECT_FALSE(TM_a_Grados(TPuntoUTM(500000, 9886786, TZonaUTM(31, 'Z')), g, 0, 0, e));
  EXPECT_EQ(e, "utm.y superior a 9886785");
  // 89 degrees lies about 470 m below the limit, so the refusal one metre past it does not cut off
  // this latitude.
  EXPECT_TRUE(TM_a_Grados(TPuntoUTM(500000, 9886315.7557, TZonaUTM(31, 'Z')), g, 0, 0, e));
  EXPECT_NEAR(g.y, 89.0, 1e-8);
  // A northern band with a northing below the southern limit.
  EXPECT_FALSE(TM_a_Grados(TPuntoUTM(500000, -9886786, TZonaUTM(31, 'T')), g, 0, 0, e));
}

TEST(UTM_Conversion, DatumChangeAgreesWithIndependentValues) {
  Carga_Datums();
  int ed50 = Indice("European 1950");
  DString e;
  // Barcelona: WGS 84 degrees to European 1950 UTM (Molodensky then exact TM).
  TPuntoUTM u;
  // The change of datum moves the point about 93 m east and 201 m north of its WGS 84 position.
  // Doing it on degrees here and on grid coordinates below must end at the same place.
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(2.173403, 41.385064), u, 0, ed50, e));
  EXPECT_NEAR(u.x, 430980.3830, 0.003);
  EXPECT_NEAR(u.y, 4582034.7266, 0.003);
  TPuntoUTM w;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(2.173403, 41.385064), w, 0, 0, e));
  ASSERT_TRUE(UTM_Cambia_Datum(w, 0, ed50, e));
  EXPECT_NEAR(w.x, 430980.3830, 0.003);
  EXPECT_NEAR(w.y, 4582034.7266, 0.003);
  EXPECT_EQ(w.Zona.Numero, 31);
  EXPECT_EQ(w.Zona.Letra, 'T');
  TPuntoGrados g;
  ASSERT_TRUE(TM_a_Grados(w, g, ed50, 0, e));
  // The datum formula is approximate, so the way there and back is allowed 5 cm instead of a
  // millimetre.
  EXPECT_LT(Metros_Entre(41.385064, 2.173403, g.y, g.x), 0.05);
  TPuntoUTM igual = w;
  // Equal datums, and an index of -1 below, succeed without a conversion: the coordinates stay
  // exactly equal.
  ASSERT_TRUE(UTM_Cambia_Datum(igual, ed50, ed50, e));
  EXPECT_EQ(igual.x, w.x);
  ASSERT_TRUE(UTM_Cambia_Datum(igual, -1, 0, e));
  EXPECT_EQ(igual.y, w.y);
}

TEST(UTM_Conversion, ZoneChanges) {
  Carga_Datums();
  DString e;
  TPuntoUTM u;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(-0.001, 41.0), u, 0, 0, e));
  EXPECT_EQ(u.Zona.Numero, 30);
  EXPECT_NEAR(u.x, 752236.7301, 0.002);
  EXPECT_NEAR(u.y, 4543090.0627, 0.002);
  TPuntoUTM v = u;
  // The zone number is already 30, so nothing is converted, and the point keeps its T even though
  // S was passed.
  ASSERT_TRUE(UTM_Cambia_Zona(v, TZonaUTM(30, 'S'), e));
  EXPECT_EQ(v.x, u.x);
  EXPECT_EQ(v.Zona.Letra, 'T');
  // The point lies 0.001 degrees west of zone 31. It can still be expressed there, and going back
  // to 30 must return it within a millimetre.
  ASSERT_TRUE(v.Cambia_Zona(TZonaUTM(31, 'T')));
  EXPECT_EQ(v.Zona.Numero, 31);
  ASSERT_TRUE(UTM_Cambia_Zona(v, TZonaUTM(30, 'T'), e));
  EXPECT_LT(std::hypot(v.x - u.x, v.y - u.y), 0.001);
  // A point past the grid cannot move.
  TPuntoUTM fuera(500000, 9900000, TZonaUTM(31, 'Z'));
  EXPECT_FALSE(fuera.Cambia_Zona(TZonaUTM(30, 'Z')));
}

// ---------------------------------------------------------------- points

TEST(UTM_Punto, TypedPositionsValidated) {
  // In x, 60000 and 950000 pass while 40000 and 950000.5 do not. In y the limit counts from the
  // equator, so 9944664 is good with M but 9886786 is not with X. A reading that succeeds leaves
  // the error text empty.
  struct Caso {
    const char *x, *y, *zona;
    bool ok;
    const char* error;
  } casos[] = {
      {"430888", "4581834", "31T", true, ""},
      {"60000", "4581834", "31T", true, ""},
      {"950000", "4581834", "31", true, ""},
      {"40000", "4581834", "31T", false,
       "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000"},
      {"950000.5", "4581834", "31T", false,
       "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000"},
      {"430888", "-9886786", "31T", false, "Error in the Y Coordinate(-9886786.0)"},
      {"430888", "9886786", "31X", false, "Error in the Y Coordinate(9886786.0)"},
      // Southern bands near the equator carry the false northing.
      {"822824", "9944664", "31M", true, ""},
      {"822824", "9944664", "5m", true, ""},
      {"430888", "4581834", "61T", false, "Error in the UTM zome. It must be a value between 1 and 60"},
      {"430888", "4581834", "00T", false, "Error in the UTM zome. It must be a value between 1 and 60"},
      {"430888", "4581834", "31?", false, "Error in the UTM zome. It must be a value between 1 and 60"},
  };
  for (const Caso& c : casos) {
    TPuntoUTM u;
    DString e;
    EXPECT_EQ(u.Lee_Textos(c.x, c.y, c.zona, e), c.ok) << c.x << " " << c.y << " " << c.zona;
    EXPECT_EQ(e.A_AnsiString(), c.error);
  }
  TPuntoUTM u;
  DString e;
  ASSERT_TRUE(u.Lee_Textos("430887.777", "4581833.854", "31t", e));
  EXPECT_EQ(u.x, 430887.777);
  EXPECT_EQ(u.Zona.Letra, 'T');
  // The old text shows that the result replaces what the string held. With no configuration,
  // coordinates are written rounded to whole metres.
  DString tx, ty("old");
  u.Texto_X(tx);
  u.Texto_Y(ty);
  EXPECT_EQ(tx, "430888");
  EXPECT_EQ(ty, "4581834");
  EXPECT_TRUE(u.Asigna_Textos("500000.5", "123.25", 30, 'S'));
  EXPECT_EQ(u.x, 500000.5);
  EXPECT_EQ(u.y, 123.25);
  EXPECT_EQ(u.Zona.Numero, 30);
  // The 'S' passed above is a hemisphere and not a band, so it is stored as the southern letter G.
  EXPECT_EQ(u.Zona.Letra, 'G');
}

TEST(UTM_Punto, TwoDecimalsWhenConfigured) {
  test::Temp_Dir d;
  TConfig cfg(d.File("gps.ini").c_str());
  // The texts take their precision from the global configuration. The checks are EXPECT and not
  // ASSERT, so a failure still reaches the last line, which clears the pointer before cfg is
  // destroyed.
  config = &cfg;
  cfg.Precision_Display.Set_Valor(2);
  TPuntoUTM u(430887.777, 4581833.854, TZonaUTM(31, 'T'));
  DString tx, ty;
  u.Texto_X(tx);
  u.Texto_Y(ty);
  EXPECT_EQ(tx, "430887.78");
  EXPECT_EQ(ty, "4581833.85");
  config = nullptr;
}

TEST(UTM_Punto, OrderSumVectorAndDistance) {
  Carga_Datums();
  TPuntoUTM nuevo;
  EXPECT_EQ(nuevo.Altitud, -9999.0f);
  EXPECT_EQ(nuevo.x, 0);
  EXPECT_TRUE(nuevo.Zona.Texto().Es_Vacia());

  TPuntoUTM a(400000, 4500000, TZonaUTM(30, 'T'), 10), b(300000, 4600000, TZonaUTM(31, 'T'), 20);
  // The zone counts before x: 400000 in zone 30 comes before 300000 in zone 31.
  EXPECT_EQ(a.Compara(b), -1);
  EXPECT_EQ(b.Compara(a), 1);
  EXPECT_EQ(a.Compara(a), 0);
  EXPECT_EQ(a.Compara_Y(b), -1);
  // Only x and its zone come from the point that wins; y and altitude stay those of the first
  // argument. So mx has the x of b with the y of a, and mn the x of a with the y of b.
  TPuntoUTM mx = TPuntoUTM::Maximo_X(a, b), mn = TPuntoUTM::Minimo_X(b, a);
  EXPECT_EQ(mx.x, 300000);
  EXPECT_EQ(mx.Zona.Numero, 31);
  EXPECT_EQ(mx.y, 4500000);
  EXPECT_EQ(mx.Altitud, 10);
  EXPECT_EQ(mn.x, 400000);
  EXPECT_EQ(mn.Zona.Numero, 30);
  EXPECT_EQ(mn.y, 4600000);

  TPuntoUTM s = a;
  // The geographic point serves as a plain offset in metres here: its x, y and altitude are added
  // with no conversion.
  s.Suma(TPuntoGrados(5, -7, 2.5));
  EXPECT_EQ(s.x, 400005);
  EXPECT_EQ(s.y, 4499993);
  EXPECT_EQ(s.Altitud, 12.5f);
  // Setting x and y clears the altitude to 0 but keeps the zone.
  s.Asigna_XY(vector2D(1, 2));
  EXPECT_EQ(s.Altitud, 0);
  EXPECT_EQ(s.Zona.Numero, 30);

  // Two points 252.4056 m apart (geodesic) on both sides of the zone edge.
  DString e;
  TPuntoUTM p, q;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(-0.001, 41.0), p, 0, 0, e));
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(0.002, 41.0), q, 0, 0, e));
  ASSERT_EQ(q.Zona.Numero, 31);
  // The raw x values belong to different grids, so one point must be taken to the other's zone
  // before subtracting. The grid also has a scale of its own, hence the relative tolerance, about
  // 0.2 m here.
  EXPECT_NEAR(p.Distancia(q), 252.4056, 252.4056 * 8e-4);
  vector2D v;
  ASSERT_TRUE(p.Vector(q, v));
  EXPECT_NEAR(std::hypot(v.x, v.y), p.Distancia(q), 1e-9);
  // The sign tells the direction: the vector runs from p to q, eastwards.
  EXPECT_GT(v.x, 250);
  EXPECT_EQ(p.Distancia(p), 0);
  // Three zones apart: the great circle of the sphere.
  TPuntoUTM lejos;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(-15.5, 41.0), lejos, 0, 0, e));
  ASSERT_EQ(lejos.Zona.Numero, 28);
  TPuntoGrados g1, g2;
  ASSERT_TRUE(TM_a_Grados(q, g1, 0, 0, e));
  ASSERT_TRUE(TM_a_Grados(lejos, g2, 0, 0, e));
  // For distant zones the result must match the distance between the same points in degrees, not a
  // difference of grid coordinates.
  EXPECT_NEAR(q.Distancia(lejos), g1.Distancia(g2, 2), 1e-6);
  TPuntoUTM fuera(500000, 9900000, TZonaUTM(30, 'Z'));
  // -1 marks a distance that cannot be found, since 0 is a real answer for equal points. Vector
  // returns false and clears v, which still held the earlier result.
  EXPECT_EQ(q.Distancia(fuera), -1);
  EXPECT_FALSE(q.Vector(fuera, v));
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
}

TEST(UTM_Punto, BinaryRecordOf22Bytes) {
  test::Temp_Dir d;
  TPuntoUTM u(430887.777, 4581833.854, TZonaUTM(31, 'T'), 123.5f);
  {
    // The file is closed before the test reads it back as raw bytes.
    TFicheroQOR f;
    ASSERT_TRUE(f.Abre(d.File("u.bin").c_str(), MODO_ESCRIBIR | MODO_BINARIO));
    EXPECT_TRUE(u.Graba_Binario(f));
    f.Cierra();
  }
  float alt = 123.5f;
  // The order is x, y, altitude, zone number and letter: 8 + 8 + 4 + 1 + 1 = 22 bytes. Hexadecimal
  // 1F is zone 31, and the escape ends there because T is not a hexadecimal digit.
  std::string esperado = F64(430887.777) + F64(4581833.854) + std::string(reinterpret_cast<const char*>(&alt), 4) +
                         std::string("\x1FT", 2);
  EXPECT_EQ(test::Read_File(d.File("u.bin")), esperado);
  TFicheroQOR f;
  ASSERT_TRUE(f.Abre(d.File("u.bin").c_str(), MODO_LEER | MODO_BINARIO));
  TPuntoUTM v;
  EXPECT_TRUE(v.Lee_Binario(f));
  EXPECT_EQ(v.x, u.x);
  EXPECT_EQ(v.y, u.y);
  EXPECT_EQ(v.Altitud, u.Altitud);
  EXPECT_EQ(v.Zona.Numero, 31);
  EXPECT_EQ(v.Zona.Letra, 'T');
  // The single record has been used up, so a second reading must report failure.
  EXPECT_FALSE(v.Lee_Binario(f));
}

TEST(UTM_Series, MeridianArcAndRadii) {
  Carga_Datums();
  // WGS 84: the arc to 45 degrees is 4984944.378 m; N at 45 degrees.
  EXPECT_NEAR(Arco_Meridiano(M_PI / 4, 0), 4984944.378, 0.001);
  double N;
  ASSERT_TRUE(Radio_Normal(M_PI / 4, 0, N));
  EXPECT_NEAR(N, 6388838.290, 0.001);
  // The arc for 0.7 radians is turned into the rectifying latitude and back, so the two series are
  // tested as inverses of each other.
  double mu = Latitud_Rectificada(Arco_Meridiano(0.7, 0), 0);
  EXPECT_NEAR(Latitud_Pie(mu, 0), 0.7, 1e-10);
  ParametrosTM p;
  // The central meridian is 31 * 6 - 183 = 3. The letter decides the false northing alone: C is
  // southern and N, below, is not.
  Parametros_UTM(p, TZonaUTM(31, 'C'));
  EXPECT_EQ(p.Meridiano_Central, 3);
  EXPECT_EQ(p.Falso_Norte, 10000000);
  EXPECT_EQ(p.Falso_Este, 500000);
  EXPECT_EQ(p.Factor_Escala, 0.9996);
  Parametros_UTM(p, TZonaUTM(31, 'N'));
  EXPECT_EQ(p.Falso_Norte, 0);
  // A free transverse Mercator with a latitude of origin and scale 1.
  ParametrosTM tm;
  tm.Meridiano_Central = 3;
  tm.Latitud_Origen = 45;
  tm.Factor_Escala = 1;
  tm.Falso_Este = 100;
  tm.Falso_Norte = 200;
  double x, y;
  // At the origin itself both distances are zero, so just the false easting and northing remain.
  ASSERT_TRUE(Serie_TM_Directa(TPuntoGrados(3, 45), x, y, 0, tm));
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 200, 1e-6);
  TPuntoGrados g;
  // A point 1000 m east and north of the origin goes to degrees and back, which tests the latitude
  // of origin in both directions.
  ASSERT_TRUE(Serie_TM_Inversa(100 + 1000, 200 + 1000, g, 0, tm));
  ASSERT_TRUE(Serie_TM_Directa(g, x, y, 0, tm));
  // The arc series and its inverse agree to a fraction of a millimetre.
  EXPECT_NEAR(x, 1100, 1e-3);
  EXPECT_NEAR(y, 1200, 1e-3);
}
