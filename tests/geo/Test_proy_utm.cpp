/*
 * Checks the UTM projection, and the automatic projection that also carries a zone, against
 * reference coordinates in both directions. Each test sets a zone and hemisphere by constructor,
 * parameter text, editable rows or Asigna_Zona, then looks at what comes back through Zona, the
 * conversions or the written text. Much of it turns on the zone letter and the north flag, since
 * the hemisphere decides the 10,000,000 m false northing. The fixture loads the datums and the
 * language before each test body, so the conversions have their ellipsoids.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Elipsoide.h"
#include "Proy_util.h"
#include "Proy_utm.h"
#include "Punt_coords.h"
#include "Punt_utm.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {

class ProyUTM : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
  Config_Prueba cfg{0, 0};
};

TPuntoCoordProy Utm(double x, double y, int zona, char letra) {
  TPuntoCoordProy p;
  p.Asigna_UTM(TPuntoUTM(x, y, TZonaUTM(zona, letra), 0.0f));
  return p;
}

}  // namespace

TEST_F(ProyUTM, ConvertsBothWaysInItsZone) {
  // Exact transverse Mercator (tools/projections/proj_reference.py).
  struct Caso {
    int zona;
    bool norte;
    double lon, lat, x, y;
  } casos[] = {{31, true, 0.5, 45.0, 302961.6718, 4985991.0174},
               {30, false, -3.5, -12.25, 445620.4952, 8645751.2604},
               {31, true, 2.173403, 41.385064, 430887.7770, 4581833.8543}};
  for (const Caso& c : casos) {
    TProyeccionUTM p(c.zona, c.norte);
    vector3D xyz = Proyecta(p, c.lon, c.lat, 0, 55);
    // The forward tolerance is 2 mm. The inverse one, 1e-8 degrees, is about 1 mm on the ground,
    // so both directions are held to much the same precision.
    EXPECT_NEAR(xyz.x, c.x, 0.002);
    EXPECT_NEAR(xyz.y, c.y, 0.002);
    EXPECT_EQ(xyz.z, -12345);  // z is not the projection's business
    TPuntoGrados g = Inversa(p, c.x, c.y, 0, 250);
    EXPECT_EQ(g.Altitud, 250);
    EXPECT_NEAR(g.x, c.lon, 1e-8);
    EXPECT_NEAR(g.y, c.lat, 1e-8);

    TPuntoCoord coord;
    ASSERT_TRUE(p.Proyeccion_a_Coord(vector3D(c.x, c.y, 812), coord, -1));
    EXPECT_NEAR(coord.Longitud, c.lon, 1e-8);
    EXPECT_NEAR(coord.Latitud, c.lat, 1e-8);
    EXPECT_EQ(coord.Altitud, 812.0f);
  }
  // The prototype's zone 0 projects on the meridian -183.
  TProyeccionUTM cero;
  // A zone's central meridian is 6 * zone - 183, so zone 0 gives -183 and zone 31 gives 3. On that
  // meridian the easting is the false easting of 500000 at any latitude.
  vector3D xyz = Proyecta(cero, -183, 10, 0);
  EXPECT_NEAR(xyz.x, 500000, 1e-6);
  // Nowhere: the inverse must not give a position.
  TPuntoCoord coord;
  // UTM zones end at 84 degrees north, a northing of roughly 9.33 million metres, so this one must
  // be refused.
  EXPECT_FALSE(TProyeccionUTM(31, true).Proyeccion_a_Coord(vector3D(500000, 9990000, 0), coord, -1));
}

TEST_F(ProyUTM, TakesUtmPointsDirectlyOrThroughTheirZone) {
  TProyeccionUTM p31(31, true);
  vector3D xyz;
  // Same zone: the easting and northing themselves.
  ASSERT_TRUE(p31.Coord_a_Proyeccion(Utm(431000.25, 4581000.5, 31, 'T'), xyz, -1));
  // Compared exactly: a detour through degrees and back would leave rounding in the last digits.
  EXPECT_EQ(xyz.x, 431000.25);
  EXPECT_EQ(xyz.y, 4581000.5);
  // A point of zone 30 lands on the zone-31 values of the same place.
  TPuntoUTM u;
  DString error;
  TZonaUTM z30(30, 'T');
  // Passing z30 forces the neighbouring zone. 0.5 E belongs to zone 31, and here it is measured
  // from the meridian -3, 3.5 degrees away.
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(0.5, 45.0), u, 0, 0, error, &z30));
  ASSERT_TRUE(p31.Coord_a_Proyeccion(Utm(u.x, u.y, 30, 'T'), xyz, -1));
  EXPECT_NEAR(xyz.x, 302961.6718, 0.01);
  EXPECT_NEAR(xyz.y, 4985991.0174, 0.01);
  // Zone 0 refuses a UTM point; a geographic point goes through degrees.
  TProyeccionUTM cero;
  EXPECT_FALSE(cero.Coord_a_Proyeccion(Utm(431000, 4581000, 31, 'T'), xyz, -1));
  TPuntoCoordProy geo;
  geo.Asigna_Grados(TPuntoCoord(0.5, 45.0, 30.0f));
  ASSERT_TRUE(p31.Coord_a_Proyeccion(geo, xyz, -1));
  EXPECT_NEAR(xyz.x, 302961.6718, 0.01);
  // By this route the altitude does reach z, unlike in the conversion by degrees of the first
  // test.
  EXPECT_EQ(xyz.z, 30.0);
}

TEST_F(ProyUTM, ZoneLetterFollowsTheHemisphereReadOrEdited) {
  // PROJ: 15 E 30 S is 500000.0000, 6681214.6474 in zone 33 south.
  auto norte = [](const TProyeccionUTM& p, double lat) { return Proyecta(p, 15, lat, 0).y; };
  auto vuelta = [](const TProyeccionUTM& p, double y) { return Inversa(p, 500000, y, 0).y; };
  // Read from a text into the list's prototype (north, letter T).
  TProyeccionUTM p(0, true);
  ASSERT_TRUE(p.Lee_Parametros(Campos("UTM,33,S")));
  EXPECT_EQ(p.Letra_Zona, 'D');
  EXPECT_NEAR(norte(p, -30), 6681214.6474, 0.0005);
  EXPECT_NEAR(vuelta(p, 6681214.6474), -30, 1e-9);
  // Edited through the frame's parameter rows, which then call Precalcula.
  TProyeccionUTM q(33, true);
  TParamsProy params;
  q.Parametros(params, 1);
  *params.Elem(1).Valor_Byte = 0;
  // The row writes straight into q.Norte, so the letter is out of step with the flag until
  // Precalcula runs.
  ASSERT_TRUE(q.Precalcula());
  TZonaUTM z;
  q.Zona(z);
  EXPECT_TRUE(z.Es_Sur());
  EXPECT_NEAR(norte(q, -30), 6681214.6474, 0.0005);
  EXPECT_NEAR(vuelta(q, 6681214.6474), -30, 1e-9);
  *params.Elem(1).Valor_Byte = 1;
  ASSERT_TRUE(q.Precalcula());
  EXPECT_EQ(q.Letra_Zona, 'T');
  // 30 N mirrors 30 S across the equator: 10000000 - 6681214.6474 = 3318785.3526, with no false
  // northing added.
  EXPECT_NEAR(norte(q, 30), 10000000 - 6681214.6474, 0.0005);
  EXPECT_NEAR(vuelta(q, 10000000 - 6681214.6474), 30, 1e-9);
  // A band letter of the flag's own hemisphere is kept; a letter set through
  // Asigna_Zona stays while the flag is not touched.
  ASSERT_TRUE(p.Lee_Parametros(Campos("UTM,33,S")));
  // Bands C to M lie south of the equator and N to X north. H therefore agrees with the S read
  // next and must not fall back to the default D.
  p.Asigna_Zona(TZonaUTM(33, 'H'));
  ASSERT_TRUE(p.Lee_Parametros(Campos("UTM,33,S")));
  EXPECT_EQ(p.Letra_Zona, 'H');
  q.Asigna_Zona(TZonaUTM(33, 'C'));
  ASSERT_TRUE(q.Precalcula());
  EXPECT_EQ(q.Letra_Zona, 'C');
  // Read as north, the southern letter goes.
  ASSERT_TRUE(q.Lee_Parametros(Campos("UTM,33,N")));
  EXPECT_EQ(q.Letra_Zona, 'T');
  EXPECT_NEAR(norte(q, 30), 10000000 - 6681214.6474, 0.0005);
}

TEST_F(ProyUTM, ParametersAsTextAndInTheFrame) {
  TProyeccionUTM p(12, true);
  EXPECT_TRUE(p.Lee_Parametros(Campos("UTM,31,S")));
  EXPECT_EQ(p.Numero_Zona, 31);
  EXPECT_EQ(p.Norte, 0);
  EXPECT_TRUE(p.Lee_Parametros(Campos("UTM,32")));
  EXPECT_EQ(p.Numero_Zona, 32);
  EXPECT_EQ(p.Norte, 0);  // the hemisphere it had
  EXPECT_TRUE(p.Lee_Parametros(Campos("UTM,33,n")));
  EXPECT_EQ(p.Norte, 1);
  EXPECT_FALSE(p.Lee_Parametros(Campos("UTM")));
  EXPECT_FALSE(p.Lee_Parametros(Campos("UTM,75,N")));
  // Zone 75 is outside 1 to 60. The refused text must leave the zone of the last good read in
  // place.
  EXPECT_EQ(p.Numero_Zona, 33);

  DString t;
  TProyeccionUTM(31, true).Escribe_Parametros(t);
  EXPECT_STREQ(t.Texto(), "31,N,");
  t.Vacia();
  TProyeccionUTM(5, false).Escribe_Parametros(t);
  EXPECT_STREQ(t.Texto(), "5,S,");

  TParamsProy params;
  p.Parametros(params, 1);
  ASSERT_EQ(params.Num_Elems(), 2);
  EXPECT_EQ(params.Elem(0).Tipo, TParamProy::Byte_Rango);
  // The row must hold the address of the member and not of a copy, or an edit would not reach the
  // projection.
  EXPECT_EQ(params.Elem(0).Valor_Byte_Rango, &p.Numero_Zona);
  EXPECT_EQ(params.Elem(0).Minimo, 1);
  EXPECT_EQ(params.Elem(0).Maximo, 60);
  EXPECT_STREQ(params.Elem(0).Titulo.Texto(), "&Zone");
  EXPECT_EQ(params.Elem(1).Tipo, TParamProy::Byte);
  EXPECT_EQ(params.Elem(1).Valor_Byte, &p.Norte);
  EXPECT_STREQ(params.Elem(1).Titulo.Texto(), "Hemisphere");
}

TEST_F(ProyUTM, ZonesNamesAndClones) {
  TProyeccionUTM p(23, false);
  EXPECT_STREQ(p.Descripcion().Texto(), "UTM Zone 23 South");
  EXPECT_STREQ(TProyeccionUTM(23, true).Descripcion().Texto(), "UTM Zone 23");
  EXPECT_STREQ(p.Nombre(), "UTM");

  TZonaUTM z;
  p.Zona(z);
  EXPECT_EQ(z.Numero, 23);
  EXPECT_EQ(z.Letra, 'D');
  TProyeccionUTM n(31, true);
  n.Asigna_Zona(TZonaUTM(30, 'M'));
  n.Zona(z);
  EXPECT_EQ(z.Numero, 30);
  EXPECT_EQ(z.Letra, 'M');
  auto c = Clon(n);
  c->Zona(z);
  EXPECT_EQ(z.Numero, 30);
  EXPECT_EQ(z.Letra, 'T');  // the clone knows only the north flag
  // This Numero is the projection's number in the list, 0 for UTM, and not the zone number.
  EXPECT_EQ(c->Numero, 0);

  EXPECT_STREQ(p.Nombre_Corto(), "UTM");
  EXPECT_TRUE(p.Es_UTM() && p.Tiene_Zona() && p.Es_Predefinida() && p.Es_Seleccionable(1));
}

TEST_F(ProyUTM, AutomaticProjection) {
  TProyeccionDefault a;
  EXPECT_EQ(a.Numero, 19);
  EXPECT_STREQ(a.Nombre_Corto(), "Automatic");
  EXPECT_STREQ(a.Nombre(), "Automatic");
  EXPECT_FALSE(a.Es_Predefinida());
  EXPECT_TRUE(a.Es_Seleccionable(0));
  EXPECT_FALSE(a.Es_Seleccionable(1));
  TParamsProy mostrar, comparar;
  a.Parametros(mostrar, 1);
  a.Parametros(comparar, 0);
  EXPECT_EQ(mostrar.Num_Elems(), 0);
  // With 1 the automatic projection offers no rows to show. With 0 its two parameters still come
  // out.
  EXPECT_EQ(comparar.Num_Elems(), 2);

  a.Asigna_Zona(TZonaUTM(33, 'C'));
  auto c = Clon(a);
  // A clone cut down to plain UTM would still convert correctly, so the class itself is checked as
  // well as the number 19.
  EXPECT_NE(dynamic_cast<TProyeccionDefault*>(c.get()), nullptr);
  EXPECT_EQ(c->Numero, 19);
  TZonaUTM z;
  c->Zona(z);
  EXPECT_EQ(z.Numero, 33);
  EXPECT_EQ(z.Letra, 'T');
  vector3D xyz = Proyecta(*c, 15, 10, 0);
  EXPECT_NEAR(xyz.x, 500000, 1e-6);
}

TEST_F(ProyUTM, NarrowsRectanglesAroundItsZone) {
  TRectCoord r(TPuntoCoord(-170, 10), TPuntoCoord(170, 20));
  TProyeccionUTM(31, true).Dentro_de_Rango(r);
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  // The box is cut to 90.5 degrees either side of the meridian 3, so -170..170 becomes
  // -87.5..93.5.
  EXPECT_NEAR(a.Longitud, 3 - 90.5, 1e-9);
  EXPECT_NEAR(b.Longitud, 3 + 90.5, 1e-9);
}
