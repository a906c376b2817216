/*
 * Exercises a box of coordinates kept as two corners, one for the minima and one for the maxima,
 * and its lighter float counterpart. A box starts invalid and takes its shape from the points,
 * boxes and margins added to it. Without a margin the corners stay in degrees, while a margin in
 * metres on an empty box puts them in UTM, so much of the checking is about mixing both kinds,
 * about two zones and about the equator. Exact comparisons are used where values are merely
 * copied, and tolerances where a projection or datum change lies in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Coord_util.h"
#include "Datums.h"
#include "Punt_coords.h"
#include "Punt_utm.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {

class RectCoord : public ::testing::Test {
 protected:
  // Runs before each test of the fixture: the expected widths take the ellipsoid radius from this
  // table. The float box test is a plain TEST and does without it.
  void SetUp() override { Carga_Datums(); }
};

// Longitude, latitude and altitude, in that order.
const TPuntoCoord Barcelona(2.173403, 41.385064, 12.5f);

}  // namespace

TEST_F(RectCoord, OnePointWithoutMarginIsATinyBox) {
  // An empty box answers without failing: its width is -1, which no real box can have, and it has
  // no centre and contains nothing.
  TRectCoord r;
  EXPECT_FALSE(r.Valido);
  EXPECT_FALSE(r.Es_Diminuto());
  EXPECT_EQ(r.Ancho_Metros(), -1.0);
  TPuntoCoord c;
  EXPECT_FALSE(r.Centro(c));
  EXPECT_FALSE(r.Contiene(Barcelona));

  r.Anyade_Punto(Barcelona, 0, true);
  ASSERT_TRUE(r.Valido);
  // Projection 1 means corners in degrees, and 0 further down means UTM. No conversion took place,
  // so the coordinates are equal to the last bit.
  EXPECT_EQ(r.Esquina1.Proyeccion, 1);
  EXPECT_EQ(r.Esquina1.X(), Barcelona.GetX());
  EXPECT_EQ(r.Esquina2.Y(), Barcelona.GetY());
  EXPECT_TRUE(r.Es_Diminuto());
  EXPECT_EQ(r.Ancho_Metros(), 0.0);
  // Height goes through UTM, so it may leave a rounding residue where the width is exactly 0.
  EXPECT_NEAR(r.Alto_Metros(), 0.0, 1e-6);
  EXPECT_TRUE(r.Contiene(Barcelona));
  ASSERT_TRUE(r.Centro(c));
  EXPECT_EQ(c.GetX(), Barcelona.GetX());

  // Undefined or null positions are ignored with the check flag.
  r.Anyade_Punto(TPuntoCoord(), 0, true);
  r.Anyade_Punto(TPuntoCoord(0, 0), 0, true);
  EXPECT_TRUE(r.Es_Diminuto());
}

TEST_F(RectCoord, GrowsWithPointsAndKeepsTheAltitudeRange) {
  TRectCoord r;
  // The three points set the limits independently: the western edge comes from the third point and
  // the southern one from the second. Altitudes are gathered the same way, giving 300 - 50 = 250,
  // so a corner need not match a point that was added.
  r.Anyade_Punto(TPuntoCoord(2, 41, 100), 0, true);
  r.Anyade_Punto(TPuntoCoord(2.5, 40.5, 50), 0, true);
  r.Anyade_Punto(TPuntoCoord(1.5, 41.2, 300), 0, true);
  EXPECT_EQ(r.Esquina1.X(), 1.5);
  EXPECT_EQ(r.Esquina1.Y(), 40.5);
  EXPECT_EQ(r.Esquina2.X(), 2.5);
  EXPECT_EQ(r.Esquina2.Y(), 41.2);
  EXPECT_EQ(r.Esquina1.Altitud(), 50.0);
  EXPECT_EQ(r.Esquina2.Altitud(), 300.0);
  EXPECT_EQ(r.Rango_Altitud(), 250.0);
  EXPECT_TRUE(r.Contiene(TPuntoCoord(2, 41)));
  EXPECT_TRUE(r.Contiene(TPuntoCoord(1.5, 40.5)));  // edges inclusive
  EXPECT_FALSE(r.Contiene(TPuntoCoord(1.49, 41)));
  EXPECT_FALSE(r.Contiene(TPuntoCoord(2, 41.21)));
  EXPECT_FALSE(r.Es_Diminuto());

  // Width at the latitude nearer the equator, height through UTM.
  double a = Lista_Datums.Datum(0).a;
  // The box is one degree wide, and a degree at latitude 40.5 is cos(40.5) * 111.3 km, about 84.6
  // km. At the northern edge it would be shorter.
  EXPECT_NEAR(r.Ancho_Metros(), std::cos(40.5 * M_PI / 180) * a * M_PI / 180, 1e-6);
  EXPECT_NEAR(r.Alto_Metros(), 0.7 * 111000, 1000);
  EXPECT_EQ(r.Tamanyo_Maximo(), std::fmax(r.Ancho_Metros(), r.Alto_Metros()));
  TPuntoCoord c;
  ASSERT_TRUE(r.Centro(c));
  EXPECT_DOUBLE_EQ(c.GetX(), 2.0);
  EXPECT_DOUBLE_EQ(c.GetY(), 40.85);
}

TEST_F(RectCoord, MarginBelowATenthIsNoneAndAHundredMetresGivesUtmCorners) {
  TRectCoord a;
  // 5 cm is under the threshold of 0.1, so the corners stay in degrees and the box keeps no size.
  a.Anyade_Punto(Barcelona, 0.05, true);
  EXPECT_EQ(a.Esquina1.Proyeccion, 1);
  EXPECT_TRUE(a.Es_Diminuto());

  TRectCoord b;
  b.Anyade_Punto(Barcelona, 100, true);
  // Asserted, not just expected: the comparisons below are in metres and would make no sense
  // against corners in degrees.
  ASSERT_EQ(b.Esquina1.Proyeccion, 0);
  ASSERT_EQ(b.Esquina2.Proyeccion, 0);
  TPuntoUTM u;
  ASSERT_TRUE(Barcelona.A_UTM(u));
  EXPECT_EQ(b.Esquina1.Zona.Numero, 31);
  EXPECT_NEAR(b.Esquina1.X(), u.x - 100, 1e-6);
  EXPECT_NEAR(b.Esquina1.Y(), u.y - 100, 1e-6);
  EXPECT_NEAR(b.Esquina2.X(), u.x + 100, 1e-6);
  EXPECT_NEAR(b.Esquina2.Y(), u.y + 100, 1e-6);
  // The margin goes on both sides, so 2 * 100 = 200.
  EXPECT_NEAR(b.Ancho_Metros(), 200, 1e-6);
  EXPECT_NEAR(b.Alto_Metros(), 200, 1e-6);
  EXPECT_TRUE(b.Contiene(Barcelona));
  TPuntoCoord c;
  ASSERT_TRUE(b.Centro(c));
  // The centre is found in the grid and turned back into degrees, hence the small tolerance. It
  // carries no altitude, although the point had 12.5.
  EXPECT_NEAR(c.GetX(), Barcelona.GetX(), 1e-8);
  EXPECT_NEAR(c.GetY(), Barcelona.GetY(), 1e-8);
  EXPECT_EQ(c.GetAlt(), 0.0f);
}

TEST_F(RectCoord, BoxAcrossTwoUtmZones) {
  // The Greenwich meridian separates the two zones. Each corner keeps its own zone, so their
  // eastings have different origins and cannot be compared directly.
  TPuntoCoord z30(-0.2, 41.0), z31(0.2, 41.3);    // zones 30 and 31
  TRectCoord r;
  r.Anyade_Punto(z30, 100, true);
  r.Anyade_Punto(z31, 100, true);
  ASSERT_EQ(r.Esquina1.Proyeccion, 0);
  EXPECT_EQ(r.Esquina1.Zona.Numero, 30);
  EXPECT_EQ(r.Esquina2.Zona.Numero, 31);
  // Inside points are taken on the boundary, in zone 30 and in zone 31, then one is tried beyond
  // the west, east and north sides, so both zones take part in the tests.
  EXPECT_TRUE(r.Contiene(TPuntoCoord(0.0, 41.1)));
  EXPECT_TRUE(r.Contiene(TPuntoCoord(-0.15, 41.1)));
  EXPECT_TRUE(r.Contiene(TPuntoCoord(0.19, 41.29)));
  EXPECT_FALSE(r.Contiene(TPuntoCoord(-0.3, 41.1)));
  EXPECT_FALSE(r.Contiene(TPuntoCoord(0.3, 41.1)));
  EXPECT_FALSE(r.Contiene(TPuntoCoord(0.0, 41.4)));
  // Width measured in zone 30 (grid lines there bend against the meridians).
  EXPECT_NEAR(r.Ancho_Metros(), 0.4 * std::cos(41 * M_PI / 180) * 111320, 1500);
  EXPECT_NEAR(r.Alto_Metros(), 0.3 * 111000 + 200, 500);
  TPuntoCoord c;
  ASSERT_TRUE(r.Centro(c));
  EXPECT_NEAR(c.GetX(), 0.0, 0.01);
  EXPECT_NEAR(c.GetY(), 41.15, 0.01);

  TRectCoord g;  // without a margin the corners stay geographic
  g.Anyade_Punto(z30, 0, true);
  g.Anyade_Punto(z31, 0, true);
  EXPECT_EQ(g.Esquina1.Proyeccion, 1);
  EXPECT_EQ(g.Esquina1.X(), -0.2);
  EXPECT_EQ(g.Esquina2.X(), 0.2);
  EXPECT_TRUE(g.Contiene(TPuntoCoord(0.0, 41.1)));
  // One box is in degrees and the other in UTM, and the answer must not depend on which of them is
  // asked.
  EXPECT_TRUE(g.Interseca(r));
  EXPECT_TRUE(r.Interseca(g));
}

TEST_F(RectCoord, IntersectionsTouchingAndApart) {
  // Touching counts as intersecting: a and b share only the line x = 2, and c starts 0.01 degrees
  // further east and misses. An empty box intersects nothing, whichever side it is on.
  TRectCoord a(TPuntoCoord(1, 40), TPuntoCoord(2, 41));
  TRectCoord b(TPuntoCoord(2, 40.5), TPuntoCoord(3, 42));  // shares the edge x = 2
  TRectCoord c(TPuntoCoord(2.01, 40.5), TPuntoCoord(3, 42));
  TRectCoord d(TPuntoCoord(1.2, 41), TPuntoCoord(1.5, 41.5));  // shares y = 41
  TRectCoord vacio;
  EXPECT_TRUE(a.Interseca(b));
  EXPECT_TRUE(b.Interseca(a));
  EXPECT_FALSE(a.Interseca(c));
  EXPECT_TRUE(a.Interseca(d));
  EXPECT_FALSE(a.Interseca(vacio));
  EXPECT_FALSE(vacio.Interseca(a));
  // Intersecting is not containing: d reaches up to latitude 41.5, beyond the 41 of a.
  EXPECT_FALSE(a.Contiene_Rect(d));
  EXPECT_FALSE(a.Test_Esquinas());

  // A UTM box against a geographic one.
  TRectCoord u;
  u.Anyade_Punto(TPuntoCoord(1.5, 40.5), 100, true);
  EXPECT_TRUE(u.Interseca(a));
  EXPECT_TRUE(a.Interseca(u));
  EXPECT_FALSE(u.Interseca(c));

  TRectCoordf f;
  EXPECT_FALSE(a.Interseca_Caja(f));
  // After both points f spans 1.9 to 2.5 by 40.9 to 43, which overlaps a from 1.9 to 2 and from
  // 40.9 to 41. While f was empty it intersected nothing.
  f.Amplia_Punto(TPuntoCoord(1.9, 40.9));
  f.Amplia_Punto(TPuntoCoord(2.5, 43));
  EXPECT_TRUE(a.Interseca_Caja(f));
}

TEST_F(RectCoord, BoxAcrossTheEquator) {
  TRectCoord r;
  r.Anyade_Punto(TPuntoCoord(10, -1), 0, true);
  r.Anyade_Punto(TPuntoCoord(11, 2), 0, true);
  double a = Lista_Datums.Datum(0).a;
  EXPECT_NEAR(r.Ancho_Metros(), a * M_PI / 180, 1e-6);  // measured at latitude 0
  EXPECT_NEAR(r.Alto_Metros(), 3 * 110600, 1500);

  // In UTM the southern corner's stored northing is larger; sizes and tests
  // still use the distance from the equator.
  TRectCoord u;
  // UTM northings south of the equator count from 10,000,000, so this corner lies just below that
  // number while the northern one is only some 211 m. Each corner is about 111 m plus a margin of
  // 100 m from the equator, which makes 421 m in height. Plain subtraction of the stored values
  // would give nearly ten million.
  u.Anyade_Punto(TPuntoCoord(9.5, -0.001), 100, true);
  u.Anyade_Punto(TPuntoCoord(9.6, 0.001), 100, true);
  ASSERT_EQ(u.Esquina1.Proyeccion, 0);
  EXPECT_NEAR(u.Alto_Metros(), 221 + 200, 2);
  EXPECT_TRUE(u.Contiene(TPuntoCoord(9.55, 0)));
  EXPECT_TRUE(u.Contiene(TPuntoCoord(9.55, -0.0005)));
  // The margin adds only about 0.0009 degrees, so the box ends near 0.0019 on either side and 0.01
  // lies outside.
  EXPECT_FALSE(u.Contiene(TPuntoCoord(9.55, 0.01)));
  EXPECT_FALSE(u.Contiene(TPuntoCoord(9.55, -0.01)));
  u.Limita();  // no corner near the equator is clamped
  EXPECT_NEAR(u.Alto_Metros(), 221 + 200, 2);
  TPuntoCoord c;
  ASSERT_TRUE(u.Centro(c));
  EXPECT_NEAR(c.GetY(), 0.0, 1e-5);
}

TEST_F(RectCoord, MarginsNormalisingAndClamps) {
  // The constructor takes the corners as given, here reversed; Normaliza then orders each axis.
  TRectCoord r(TPuntoCoord(3, 42), TPuntoCoord(2, 41));
  r.Normaliza();
  EXPECT_EQ(r.Esquina1.X(), 2.0);
  EXPECT_EQ(r.Esquina1.Y(), 41.0);
  EXPECT_EQ(r.Esquina2.X(), 3.0);
  EXPECT_EQ(r.Esquina2.Y(), 42.0);
  // A margin in metres becomes an angle by dividing by a radius of 6300000 m, so this one is
  // exactly one degree on each side.
  r.Amplia(6300000 * M_PI / 180);  // one degree of margin in degrees
  EXPECT_NEAR(r.Esquina1.X(), 1.0, 1e-12);
  EXPECT_NEAR(r.Esquina2.Y(), 43.0, 1e-12);
  // The second margin acts on y: 43 + 50 = 93 is cut to 90, while 40 - 50 = -10 is within range
  // and stays.
  r.Amplia_Max(0, 6300000 * M_PI / 180 * 50);
  EXPECT_EQ(r.Esquina2.Y(), 90.0);  // clamped
  EXPECT_NEAR(r.Esquina1.Y(), -10.0, 1e-12);

  TRectCoord u;
  u.Anyade_Punto(Barcelona, 100, true);
  double x1 = u.Esquina1.X();
  // With UTM corners the margin is added as metres, so the width grows from 200 to 300.
  u.Amplia(50);
  EXPECT_NEAR(u.Esquina1.X(), x1 - 50, 1e-9);
  EXPECT_NEAR(u.Ancho_Metros(), 300, 1e-6);
  // Ordering must work for UTM corners too, and it must not undo the margin just added.
  std::swap(u.Esquina1, u.Esquina2);
  u.Normaliza();
  EXPECT_NEAR(u.Esquina1.X(), x1 - 50, 1e-9);

  TRectCoord l(TPuntoCoord(-10, -50), TPuntoCoord(10, 50));
  // The limits only cut: an edge already inside them stays, as the eastern 10 does against 100
  // below.
  ASSERT_TRUE(l.Limita_Latitud(-40, 45));
  EXPECT_EQ(l.Esquina1.Y(), -40.0);
  EXPECT_EQ(l.Esquina2.Y(), 45.0);
  ASSERT_TRUE(l.Limita_Longitud(-5, 100));
  EXPECT_EQ(l.Esquina1.X(), -5.0);
  EXPECT_EQ(l.Esquina2.X(), 10.0);
}

TEST_F(RectCoord, CornersAndDegreeLimits) {
  TRectCoord r(TPuntoCoord(1, 40), TPuntoCoord(2, 41));
  TPuntoCoord e[4];
  r.Esquinas(e);
  // The order runs counterclockwise from the south-west corner, so the four points can be joined
  // as an outline.
  double esperado[4][2] = {{1, 40}, {2, 40}, {2, 41}, {1, 41}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e[i].GetX(), esperado[i][0]) << i;
    EXPECT_EQ(e[i].GetY(), esperado[i][1]) << i;
  }
  TPuntoCoord si, id;
  r.Esquina_Sup_Izq(si);
  r.Esquina_Inf_Der(id);
  EXPECT_EQ(si.GetX(), 1.0);
  EXPECT_EQ(si.GetY(), 41.0);
  EXPECT_EQ(id.GetX(), 2.0);
  EXPECT_EQ(id.GetY(), 40.0);
  TRectangulo2D g;
  r.Rect_Grados(g);
  EXPECT_EQ(g.xIzq, 1.0);
  EXPECT_EQ(g.xDer, 2.0);
  EXPECT_EQ(g.ySup, 41.0);
  EXPECT_EQ(g.yInf, 40.0);
  TRectangulo2D xy = r.Rectangulo_XY();
  EXPECT_EQ(xy.ySup, 41.0);
  EXPECT_EQ(xy.xIzq, 1.0);

  // UTM corners: the mixed corners are formed in the grid, then converted.
  TRectCoord u;
  u.Anyade_Punto(Barcelona, 1000, true);
  u.Esquina_Sup_Izq(si);
  u.Esquina_Inf_Der(id);
  // Only the side is checked, because the grid is slightly turned against the meridians and the
  // exact degrees differ from corner to corner.
  EXPECT_LT(si.GetX(), Barcelona.GetX());
  EXPECT_GT(si.GetY(), Barcelona.GetY());
  EXPECT_GT(id.GetX(), Barcelona.GetX());
  EXPECT_LT(id.GetY(), Barcelona.GetY());

  // Datum 0 limits with the configured datum as it is.
  double lim[4];
  // The array is ordered west, east, north, south, unlike Limites_Grados below, which gives
  // longitude and latitude of one corner and then of the other.
  r.Limites_Grados_Array(lim);
  EXPECT_EQ(lim[0], 1.0);
  EXPECT_EQ(lim[1], 2.0);
  EXPECT_EQ(lim[2], 41.0);
  EXPECT_EQ(lim[3], 40.0);
  {
    int ed50 = Indice("European 1950");
    ASSERT_GE(ed50, 0);
    // Makes the European datum the configured one. The degrees passed to Asigna_Grados are in
    // datum 0 and are shifted on storing, so the stored x is no longer 1; Limites_Grados shifts
    // them back.
    Config_Prueba cfg(1, ed50);
    TRectCoord a;
    a.Asigna_Grados(1, 40, 2, 41);
    EXPECT_NE(a.Esquina1.X(), 1.0);  // now in ED50
    double lon1, lat1, lon2, lat2;
    a.Limites_Grados(lon1, lat1, lon2, lat2);
    // 1e-6 degrees is about 0.1 m, room for the shift there and back.
    EXPECT_NEAR(lon1, 1.0, 1e-6);
    EXPECT_NEAR(lat1, 40.0, 1e-6);
    EXPECT_NEAR(lon2, 2.0, 1e-6);
    EXPECT_NEAR(lat2, 41.0, 1e-6);
    a.Cambia_Datum(-1, 0);
    EXPECT_NEAR(a.Esquina1.X(), 1.0, 1e-6);
  }
}

TEST_F(RectCoord, TakesInOtherBoxesPointsAndFloatBoxes) {
  TRectCoord r, vacio;
  EXPECT_FALSE(r.Anyade_Rect(vacio));
  EXPECT_FALSE(r.Valido);
  TRectCoord u;
  u.Anyade_Punto(Barcelona, 100, true);
  // The empty box takes its projection as degrees, not the UTM of the box it receives.
  EXPECT_TRUE(r.Anyade_Rect(u));
  EXPECT_EQ(r.Esquina1.Proyeccion, 1);
  // The grid square is slightly turned against the meridians, so its corners read as degrees give
  // a width a little off 200.
  EXPECT_NEAR(r.Ancho_Metros(), 200, 3);  // grid corners taken as degrees

  TPuntoUTM p;
  ASSERT_TRUE(TPuntoCoord(2.3, 41.5).A_UTM(p));
  r.Anyade_Punto_UTM(p);
  // The point lies north-east of the box and so becomes its new upper corner, after a conversion
  // from UTM that costs some rounding.
  EXPECT_NEAR(r.Esquina2.X(), 2.3, 1e-8);
  EXPECT_NEAR(r.Esquina2.Y(), 41.5, 1e-8);

  TRectCoordf f;
  EXPECT_FALSE(r.Anyade_Caja(f));
  // One point is enough to make a float box valid. Both 1.0 and 40.0 are exact as floats, so the
  // edges below can be compared without tolerance.
  f.Amplia_Punto(TPuntoCoord(1.0, 40.0));
  EXPECT_TRUE(r.Anyade_Caja(f));
  EXPECT_EQ(r.Esquina1.X(), 1.0);
  EXPECT_EQ(r.Esquina1.Y(), 40.0);
}

TEST(RectCoordf, FloatBoxes) {
  TRectCoordf f;
  EXPECT_FALSE(f.Es_Valida());
  // -1000 lies outside any longitude or latitude and marks the box as empty.
  EXPECT_EQ(f.Min_X, -1000.0f);
  TPuntoCoord c;
  EXPECT_FALSE(f.Centro(c));
  TRectCoord r;
  r.Anyade_Punto(TPuntoCoord(5, 5), 0, true);
  // An empty float box invalidates the target, even one that was valid before.
  f.A_Rect(r);
  EXPECT_FALSE(r.Valido);

  f.Amplia_Punto(TPuntoCoord());  // undefined: ignored
  EXPECT_FALSE(f.Es_Valida());
  // The first point sets all four limits. Halves are exact in a float, which is why the test uses
  // them.
  f.Amplia_Punto(TPuntoCoord(2.5, 41.5));
  ASSERT_TRUE(f.Es_Valida());
  EXPECT_EQ(f.Min_X, 2.5f);
  EXPECT_EQ(f.Max_X, 2.5f);
  EXPECT_EQ(f.Min_Y, 41.5f);
  EXPECT_EQ(f.Max_Y, 41.5f);
  // With strict limits a box of one point contains nothing, not even that point, unless a margin
  // is given.
  EXPECT_FALSE(f.Contiene(TPuntoCoord(2.5, 41.5)));  // strict
  EXPECT_TRUE(f.Contiene(TPuntoCoord(2.5, 41.5), 0.01));
  f.Amplia_Punto(TPuntoCoord(1.5, 42.5));
  f.Amplia_Punto(TPuntoCoord(2.0, 40.5));
  EXPECT_EQ(f.Min_X, 1.5f);
  EXPECT_EQ(f.Max_Y, 42.5f);
  EXPECT_TRUE(f.Contiene(TPuntoCoord(2, 41)));
  EXPECT_FALSE(f.Contiene(TPuntoCoord(1.5, 41)));
  ASSERT_TRUE(f.Centro(c));
  EXPECT_EQ(c.GetX(), 2.0);
  EXPECT_EQ(c.GetY(), 41.5);
  f.Maximo(c);
  EXPECT_EQ(c.GetX(), 2.5);

  TRectCoordf g;
  // Unlike Contiene, overlap includes the limits: both boxes share only the point 2.5, 42.5. The
  // box h starts at 2.6 and stays apart.
  g.Amplia_Punto(TPuntoCoord(2.5, 42.5));  // touches the corner
  g.Amplia_Punto(TPuntoCoord(3, 43));
  EXPECT_TRUE(f.Solapa(g));
  EXPECT_TRUE(g.Solapa(f));
  TRectCoordf h;
  h.Amplia_Punto(TPuntoCoord(2.6, 41));
  h.Amplia_Punto(TPuntoCoord(3, 43));
  EXPECT_FALSE(f.Solapa(h));

  f.A_Rect(r);
  ASSERT_TRUE(r.Valido);
  EXPECT_EQ(r.Esquina1.Proyeccion, 1);
  EXPECT_EQ(r.Esquina1.X(), 1.5);
  EXPECT_EQ(r.Esquina2.Y(), 42.5);
  f.Vacia();
  EXPECT_FALSE(f.Es_Valida());
}

TEST_F(RectCoord, MarginsInAMetricProjectionAreMetres) {
  Lista_Prueba lista;
  // This plane maps a degree to 1000 units, so the corners become 1000, 40000 and 2000, 41000.
  TProyeccionVirtual* metros = lista.Anyade(new TProyeccionPlana(5));
  TRectCoord r(TPuntoCoord(1, 40), TPuntoCoord(2, 41));
  // Both corners are moved, since the box works with them in one projection.
  ASSERT_TRUE(r.Esquina1.Cambia_Proyeccion(5, true, -1));
  ASSERT_TRUE(r.Esquina2.Cambia_Proyeccion(5, true, -1));
  r.Amplia(100);
  EXPECT_NEAR(r.Esquina1.X(), 900, 1e-9);
  EXPECT_NEAR(r.Esquina2.Y(), 41100, 1e-9);
  metros->Metrico = 0;  // a projection in degrees takes the margin as an angle
  // The margin now becomes one unit: 900 - 1 = 899.
  r.Amplia(6300000 * M_PI / 180);
  EXPECT_NEAR(r.Esquina1.X(), 899, 1e-9);
  // Points taken into a box whose corners are in that projection.
  r.Anyade_Punto(TPuntoCoord(3, 39), 0, true);
  EXPECT_NEAR(r.Esquina2.X(), 3000, 1e-9);
  EXPECT_NEAR(r.Esquina1.Y(), 39000, 1e-9);
  EXPECT_TRUE(r.Contiene(TPuntoCoord(2.5, 40)));
}
