/*
 * Checks points tagged with a projection number and a UTM zone, the common behaviour of projection
 * objects, their parameter descriptors, and the list that finds projections by number or name.
 * Tests that convert fill the global Lista_Proyecciones through a local Lista_Prueba and then ask
 * a point to change projection by number. Numbers 0 (UTM) and 1 (degrees) convert without a list
 * entry. The plane grid used as a sample multiplies degrees by 1000, refuses latitude 82 and
 * throws at 86, which gives the tests both kinds of failure. The fixture loads the datums before
 * each test that uses it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Coord_util.h"
#include "Datums.h"
#include "Proyecciones.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Punt_utm.h"

using namespace geo_test;

namespace {

// Longitude comes first, then latitude and altitude. 12.5 has an exact float form, so the altitude
// checks can compare with equality.
const TPuntoCoord Barcelona(2.173403, 41.385064, 12.5f);

class ProyCoord : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums(); }
};

// Goes through Asigna_UTM, which sets projection 0 and takes the zone as given. Coordinates are
// not checked here, so tests can build points at the origin or past the northing limits.
TPuntoCoordProy Utm(double x, double y, int zona, char letra) {
  TPuntoCoordProy p;
  p.Asigna_UTM(TPuntoUTM(x, y, TZonaUTM(zona, letra), 0.0f));
  return p;
}

// A projection that brings its own test points (the first pair, or both).
class TProyeccionConTest : public TProyeccionPlana {
 public:
  // malos picks which test pair is bad: 1 the degrees, 2 the projected point, 0 none. Number 0
  // drops the choice and keeps both pairs good.
  TProyeccionConTest(int n, int malos) : TProyeccionPlana(n), malos_(n == 0 ? 0 : malos) {}
  bool Puntos_Test(VectorP<TPuntoGrados>& g, VectorP<vector3D>& xyz, int& datum) const override {
    datum = 0;
    g.Inserta(new TPuntoGrados(2, malos_ == 1 ? 82 : 41));
    // Both good pairs name one place, since 2 and 41 degrees times 1000 give 2000 and 41000. A y
    // of 90000 maps back to latitude 90, which the plane grid refuses.
    xyz.Inserta(new vector3D(2000, malos_ == 2 ? 90000 : 41000, 0));
    return true;
  }

 private:
  int malos_;
};

}  // namespace

// ---------------------------------------------------------------- projected points

TEST_F(ProyCoord, NewAndCopiedProjectedPoints) {
  TPuntoCoordProy p;
  // A new point is already labelled as degrees, but it has no zone and is not valid until it gets
  // coordinates.
  EXPECT_EQ(p.Proyeccion, 1);
  EXPECT_EQ(p.Zona.Numero, 0);
  EXPECT_EQ(p.Zona.Letra, 0);
  EXPECT_FALSE(p.Es_Valida());
  TPuntoCoordProy u = Utm(431000, 4581000, 31, 'T');
  u.Asigna_Altitud(7.5);
  TPuntoCoordProy c(u);
  // The original is changed after the copy, so 431000 in c proves that the copy has its own
  // coordinates.
  u.Pon_X(1);
  EXPECT_EQ(c.Proyeccion, 0);
  EXPECT_EQ(c.X(), 431000.0);
  EXPECT_EQ(c.Zona.Numero, 31);
  EXPECT_EQ(c.Altitud(), 7.5);
  // In UTM the exact origin counts as unset, while an easting of two millimetres is already
  // accepted.
  EXPECT_FALSE(Utm(0, 0, 31, 'T').Es_Valida());
  EXPECT_TRUE(Utm(0.002, 0, 31, 'T').Es_Valida());
}

// The limit of 9,886,784 applies to the distance from the equator, not to the stored northing.
// Letters below N store 10,000,000 minus that distance: 100,000 with C lies 9,900,000 south, so it
// is cut to 10,000,000 - 9,886,784 = 113,216.
TEST_F(ProyCoord, ClampsUtmOnTheDistanceFromTheEquator) {
  struct Caso {
    double norte;
    char letra;
    double esperado;
  } casos[] = {
      {9900000, 'X', 9886784},
      {-9900000, 'N', -9886784},
      {5000000, 'T', 5000000},
      {9990000, 'M', 9990000},    // 10 km south of the equator: no pole
      {9999999, 'M', 9999999},
      {100000, 'C', 113216},      // 9,900 km south
      {5000000, 'G', 5000000},
  };
  for (const Caso& c : casos) {
    TPuntoCoordProy p = Utm(500000, c.norte, 33, c.letra);
    p.Limita();
    EXPECT_DOUBLE_EQ(p.Y(), c.esperado) << c.norte << c.letra;
  }
  TPuntoCoordProy g(TPuntoCoord(10, 95));
  g.Limita();
  EXPECT_EQ(g.Y(), 90.0);
  TPuntoCoordProy o(TPuntoCoord(10, 95));
  // Passing false changes the label without converting, so 95 becomes a y of grid 5. Limita leaves
  // it alone because the latitude limit belongs to degrees.
  o.Cambia_Proyeccion(5, false, -1);
  o.Limita();
  EXPECT_EQ(o.Y(), 95.0);
}

TEST_F(ProyCoord, ChangesProjectionThroughTheList) {
  Lista_Prueba lista;
  lista.Anyade(new TProyeccionPlana(5));
  TPuntoCoordProy p(Barcelona);
  // The same point goes from degrees to UTM, to grid 5 and back to degrees. Each step starts from
  // the result of the one before, so the last check also covers the error gathered on the way.
  ASSERT_TRUE(p.Cambia_Proyeccion(0, true, -1));
  EXPECT_EQ(p.Proyeccion, 0);
  EXPECT_EQ(p.Zona.Numero, 31);
  EXPECT_NEAR(p.X(), 430887.777, 0.01);
  EXPECT_EQ(p.Altitud(), 12.5);
  ASSERT_TRUE(p.Cambia_Proyeccion(5, true, -1));
  EXPECT_NEAR(p.X(), 2173.403, 1e-6);
  EXPECT_NEAR(p.Y(), 41385.064, 1e-6);
  ASSERT_TRUE(p.Cambia_Proyeccion(1, true, -1));
  EXPECT_NEAR(p.X(), Barcelona.GetX(), 1e-9);
  EXPECT_NEAR(p.Y(), Barcelona.GetY(), 1e-9);

  TPuntoCoordProy m(Barcelona);
  // An unlisted number still returns true and takes the label, with both coordinates at zero. The
  // return value therefore does not tell a caller that the projection exists.
  ASSERT_TRUE(m.Cambia_Proyeccion(77, true, -1));  // not in the list
  EXPECT_EQ(m.Proyeccion, 77);
  EXPECT_EQ(m.X(), 0.0);
  EXPECT_EQ(m.Y(), 0.0);

  TPuntoCoordProy f(TPuntoCoord(10, 82));
  // A refused conversion leaves label and coordinates as they were, so the point never holds a mix
  // of two systems.
  EXPECT_FALSE(f.Cambia_Proyeccion(5, true, -1));
  EXPECT_EQ(f.Proyeccion, 1);
  EXPECT_EQ(f.Y(), 82.0);
  TPuntoCoordProy t(TPuntoCoord(10, 86));
  // The exception must stay inside Cambia_Proyeccion, which reports it as false just like a
  // refusal.
  EXPECT_FALSE(t.Cambia_Proyeccion(5, true, -1));  // the projection throws
  EXPECT_EQ(t.Proyeccion, 1);

  TPuntoCoordProy s(Barcelona);
  s.Cambia_Proyeccion(5, false, -1);  // only the label
  EXPECT_EQ(s.X(), Barcelona.GetX());
  TPuntoGrados g;
  EXPECT_TRUE(s.Calcula_Grados(g, -1));
  // The relabelled x of 2.173403 is now read as grid units, so the way back to degrees divides it
  // by 1000 and gives 0.002173403.
  EXPECT_NEAR(g.x, Barcelona.GetX() / 1000, 1e-12);
  EXPECT_EQ(g.Altitud, 12.5);
  s.Cambia_Proyeccion(77, false, -1);
  EXPECT_FALSE(s.Calcula_Grados(g, -1));
  TPuntoCoord c;
  s.Coord_Grados(c);  // unconverted when the conversion fails
  EXPECT_EQ(c.GetX(), Barcelona.GetX());
}

TEST_F(ProyCoord, ZonesAndUtmViews) {
  TPuntoCoordProy p(Barcelona);
  // Barcelona belongs to zone 31, but the given zone is forced. It lies about 5.17 degrees east of
  // zone 30's meridian at 3 W, some 430 km, which added to the false easting of 500,000 passes
  // 900,000.
  ASSERT_TRUE(p.Asigna_Zona(TZonaUTM(30, 'T'), true));
  EXPECT_EQ(p.Proyeccion, 0);
  EXPECT_EQ(p.Zona.Numero, 30);
  EXPECT_GT(p.X(), 900000);  // far east of zone 30's meridian
  TPuntoCoord c = p.Coord_Grados();
  EXPECT_NEAR(c.GetX(), Barcelona.GetX(), 1e-6);  // outside its own zone the series is good to cm
  EXPECT_NEAR(c.GetY(), Barcelona.GetY(), 1e-6);
  TPuntoUTM u;
  ASSERT_TRUE(p.A_UTM(u, -1));
  EXPECT_EQ(u.Zona.Numero, 30);
  EXPECT_EQ(u.x, p.X());

  TPuntoCoordProy q(Barcelona);
  // Without conversion the zone is only stored. The point stays in degrees, and A_UTM then ignores
  // the stored 30.
  q.Asigna_Zona(TZonaUTM(30, 'T'), false);
  EXPECT_EQ(q.Proyeccion, 1);
  EXPECT_EQ(q.Zona.Numero, 30);
  ASSERT_TRUE(q.A_UTM(u, -1));
  EXPECT_EQ(u.Zona.Numero, 31);  // from degrees: the zone of the longitude
}

TEST_F(ProyCoord, DatumChangeKeepsTheProjection) {
  int ed50 = Indice("European 1950");
  // The datum is looked up by name, and the test stops here if it is absent, before a negative
  // index can reach Cambia_Datum.
  ASSERT_GE(ed50, 0);
  TPuntoCoordProy p(Barcelona);
  p.Cambia_Proyeccion(0, true, -1);
  TPuntoCoordProy q(p);
  q.Cambia_Datum(0, ed50);
  EXPECT_EQ(q.Proyeccion, 0);
  EXPECT_GT(std::hypot(q.X() - p.X(), q.Y() - p.Y()), 50);  // ED50 grids are ~200 m off
  q.Cambia_Datum(ed50, 0);
  EXPECT_NEAR(q.X(), p.X(), 0.05);
  EXPECT_NEAR(q.Y(), p.Y(), 0.05);

  // Points this close to a pole are skipped by the datum change, hence the exact comparison.
  TPuntoCoordProy polo(TPuntoCoord(10, 89.95));
  polo.Cambia_Datum(0, ed50);
  EXPECT_EQ(polo.Y(), 89.95);
}

TEST_F(ProyCoord, ComparesAcrossZonesAndHemispheres) {
  TPuntoCoordProy a(TPuntoCoord(2.9, 41)), b(TPuntoCoord(3.1, 41));  // zones 31 and 31
  TPuntoCoordProy c(TPuntoCoord(-0.1, 41));                          // zone 30
  EXPECT_EQ(a.Compara_X(b), -1);
  EXPECT_EQ(b.Compara_X(a), 1);
  EXPECT_EQ(a.Compara_X(a), 0);
  TPuntoCoordProy ua(a), uc(c);
  ua.Cambia_Proyeccion(0, true, -1);
  uc.Cambia_Proyeccion(0, true, -1);
  // Eastings alone would give the opposite order: uc is 2.9 degrees east of its meridian, at about
  // 743,000, and ua is 0.1 degrees west of its own, at about 492,000.
  EXPECT_EQ(uc.Compara_X(ua), -1);  // zone first
  EXPECT_EQ(ua.Compara_X(uc), 1);
  EXPECT_EQ(ua.Compara_X(c), 1);    // geographic other point: longitudes
  EXPECT_EQ(c.Compara_X(ua), -1);   // UTM other point: zone then easting

  // North and south of the equator in UTM: the southern point is lower.
  TPuntoCoordProy s(TPuntoCoord(3, -0.01)), n(TPuntoCoord(3, 0.01));
  s.Cambia_Proyeccion(0, true, -1);
  n.Cambia_Proyeccion(0, true, -1);
  // The stored northings are about 9,998,895 for s and 1,105 for n, so Compara_Y has to take off
  // the southern offset before comparing.
  EXPECT_GT(s.Y(), n.Y());  // stored with the false northing
  EXPECT_EQ(s.Compara_Y(n), -1);
  EXPECT_EQ(n.Compara_Y(s), 1);
  // The result is expressed in the hemisphere of the first argument. With n first, the minimum is
  // about -1,105; with s first, the maximum below is about 10,001,105.
  EXPECT_EQ(TPuntoCoordProy::Minimo_Y(n, s), Norte_Verdadero(s.Y(), s.Zona));
  EXPECT_EQ(TPuntoCoordProy::Maximo_Y(s, n), n.Y() + 10000000);  // in s's hemisphere
  EXPECT_EQ(TPuntoCoordProy(TPuntoCoord(3, -0.01)).Compara_Y(TPuntoCoordProy(TPuntoCoord(3, 0.01))), -1);
}

TEST_F(ProyCoord, MinimaAndMaximaKeepTheFirstPointsNorthing) {
  TPuntoCoordProy p = Utm(700000, 4500000, 30, 'T');
  TPuntoCoordProy q = Utm(300000, 4700000, 31, 'T');
  p.Asigna_Altitud(5);
  // The result starts as p and takes only x and zone from the winner. When q wins, as in mx,
  // northing and altitude are still p's, so the point matches neither input.
  TPuntoCoordProy mn = TPuntoCoordProy::Minimo_X(p, q);
  TPuntoCoordProy mx = TPuntoCoordProy::Maximo_X(p, q);
  EXPECT_EQ(mn.X(), 700000.0);
  EXPECT_EQ(mn.Zona.Numero, 30);
  EXPECT_EQ(mx.X(), 300000.0);
  EXPECT_EQ(mx.Zona.Numero, 31);
  EXPECT_EQ(mx.Y(), 4500000.0);
  EXPECT_EQ(mx.Altitud(), 5.0);
  EXPECT_EQ(TPuntoCoordProy::Minimo_Y(p, q), 4500000.0);
  EXPECT_EQ(TPuntoCoordProy::Maximo_Y(p, q), 4700000.0);

  TPuntoCoordProy g1(TPuntoCoord(1, 2)), g2(TPuntoCoord(3, -4));
  EXPECT_EQ(TPuntoCoordProy::Minimo_X(g1, g2).X(), 1.0);
  EXPECT_EQ(TPuntoCoordProy::Maximo_X(g1, g2).X(), 3.0);
  EXPECT_EQ(TPuntoCoordProy::Minimo_Y(g1, g2), -4.0);
  // Different projections: q is converted into p's first.
  TPuntoCoordProy pg(TPuntoCoord(-3.5, 40)), qu(TPuntoCoord(3.5, 41));
  qu.Cambia_Proyeccion(0, true, -1);
  // The answer comes in p's projection, here degrees, although q was held in UTM. The small
  // tolerance covers that conversion.
  EXPECT_NEAR(TPuntoCoordProy::Maximo_X(pg, qu).X(), 3.5, 1e-8);
  EXPECT_NEAR(TPuntoCoordProy::Maximo_Y(pg, qu), 41, 1e-8);
}

// ---------------------------------------------------------------- projection base

TEST_F(ProyCoord, BaseBehaviourOfAProjection) {
  TProyeccionPlana p(5);
  EXPECT_EQ(p.Numero, 5);
  EXPECT_EQ(p.Datum, -1);
  EXPECT_EQ(p.Metrico, 1);
  EXPECT_EQ(p.Descripcion(), "Plane test grid meters");
  // Metrico only changes the unit word of the description here. The clone at the end must carry
  // this 0, not the initial 1.
  p.Metrico = 0;
  EXPECT_EQ(p.Descripcion(), "Plane test grid degrees");
  TZonaUTM z(31, 'T');
  // A projection without zones clears the zone it is handed, so 31 does not survive the call.
  p.Zona(z);
  EXPECT_EQ(z.Numero, 0);
  EXPECT_FALSE(p.Es_Predefinida());
  EXPECT_FALSE(p.Es_Seleccionable(0));
  EXPECT_FALSE(p.Tiene_Zona());
  EXPECT_FALSE(p.Es_UTM());
  EXPECT_EQ(p.Valor_Extra(), -1.0);
  double fx = 0, fy = 0;
  p.Factores_Escala(Barcelona, fx, fy);
  EXPECT_EQ(fx, 1.0);
  EXPECT_EQ(fy, 1.0);
  DString t("keep,");
  p.Escribe_Parametros(t);
  EXPECT_EQ(t, "keep,");
  TParamsProy params;
  p.Parametros(params, 1);
  EXPECT_EQ(params.Num_Elems(), 0);
  TPuntoProyZona z3;
  z3.z = 4;
  vector3D v(9, 9, 9);
  // The qualified name skips the override and calls the base version, which copies x and y only.
  // The input z of 3 is dropped and z3 keeps its 4, which Convierte_XYZ then passes on.
  EXPECT_TRUE(p.TProyeccionVirtual::Convierte_XY(vector3D(1, 2, 3), z3));
  EXPECT_EQ(z3.x, 1.0);
  EXPECT_EQ(z3.z, 4.0);
  EXPECT_TRUE(p.Convierte_XYZ(z3, v));
  EXPECT_EQ(v.z, 4.0);

  // The caller owns the clone, so it is held in a unique_ptr.
  std::unique_ptr<TProyeccionVirtual> c(p.Clona());
  EXPECT_EQ(c->Numero, 5);
  EXPECT_EQ(c->Metrico, 0);
}

TEST_F(ProyCoord, CoordinatesThroughAProjection) {
  Lista_Prueba lista;
  lista.Anyade(new TProyeccionPlana(5));
  // Number 6 is not in the list: a projection object converts by itself, and the list matters only
  // when a point is asked to find one by number.
  TProyeccionPlana p(6);
  vector3D xyz(0, 0, 0);
  TPuntoCoordProy u(Barcelona);
  u.Cambia_Proyeccion(0, true, -1);  // from the point's own projection
  ASSERT_TRUE(p.Coord_a_Proyeccion(u, xyz, -1));
  EXPECT_NEAR(xyz.x, 2173.403, 1e-4);
  EXPECT_EQ(xyz.z, 12.5);
  EXPECT_FALSE(p.Coord_a_Proyeccion(TPuntoCoordProy(TPuntoCoord(1, 82)), xyz, -1));
  EXPECT_FALSE(p.Coord_a_Proyeccion(TPuntoCoordProy(TPuntoCoord(1, 86)), xyz, -1));  // thrown
  // The point must first be turned into degrees through its own projection, and 77 cannot be
  // found, so p is never able to convert it.
  TPuntoCoordProy sin;
  sin.Cambia_Proyeccion(77, false, -1);
  EXPECT_FALSE(p.Coord_a_Proyeccion(sin, xyz, -1));

  TPuntoCoord c;
  ASSERT_TRUE(p.Proyeccion_a_Coord(vector3D(2000, 41000, 33), c, -1));
  EXPECT_EQ(c.GetX(), 2.0);
  EXPECT_EQ(c.GetY(), 41.0);
  EXPECT_EQ(c.GetAlt(), 33.0f);
  TPuntoCoord antes = c;
  EXPECT_FALSE(p.Proyeccion_a_Coord(vector3D(2000, 90000, 0), c, -1));
  EXPECT_EQ(c.GetY(), antes.GetY());
}

TEST_F(ProyCoord, SelfTest) {
  DString t;
  EXPECT_FALSE(TProyeccionPlana(5).Autotest(t));
  // The same text is passed to each run without clearing, so the exact matches show that Autotest
  // replaces it. Two good pairs yield four marks, and a bad pair leaves only the message of the
  // direction that failed.
  EXPECT_EQ(t, "Projection has no test points");
  EXPECT_TRUE(TProyeccionConTest(5, 0).Autotest(t));
  EXPECT_EQ(t, "!!!!");
  EXPECT_FALSE(TProyeccionConTest(5, 1).Autotest(t));
  EXPECT_EQ(t, "Error en Grados_a_Proyeccion ");
  EXPECT_FALSE(TProyeccionConTest(5, 2).Autotest(t));
  EXPECT_EQ(t, "Error en Proyeccion_a_Grados");
}

TEST(ProyParametros, EqualityOfDescriptors) {
  double a = 1.0, b = 1.0;
  int32_t i = 3, j = 3;
  uint8_t x = 1, y = 1;
  struct Caso {
    double db;
    bool igual;
  } reales[] = {{0.5e-6, true}, {1e-6, true}, {1.1e-6, false}, {-1.1e-6, false}, {0, true}};
  for (const Caso& c : reales) {
    b = a + c.db;
    TParamsProy p;
    p.Anyade_Real(&a, "a");
    p.Anyade_Real(&b, "b");
    EXPECT_EQ(p.Elem(0).Igual(p.Elem(1)), c.igual) << c.db;
  }
  b = a;
  TParamsProy p;
  // Each adder returns the index of the new descriptor, which the Elem calls below rely on.
  EXPECT_EQ(p.Anyade_Angulo(&a, "Longitude", 0), 0);
  EXPECT_EQ(p.Anyade_Angulo(&b, "Latitude", 1), 1);
  EXPECT_EQ(p.Anyade_Angulo(&b, "Longitude", 0), 2);
  EXPECT_EQ(p.Anyade_Real(&b, "Real"), 3);
  EXPECT_EQ(p.Anyade_Byte(&x, "Flag"), 4);
  EXPECT_EQ(p.Anyade_Byte(&y, "Flag"), 5);
  EXPECT_EQ(p.Anyade_Rango(&x, "Zone", 1, 60), 6);
  EXPECT_EQ(p.Anyade_Rango(&y, "Zone", 1, 60), 7);
  // Both point at values of 1.0, so equality must also look at what the descriptor stands for.
  EXPECT_FALSE(p.Elem(0).Igual(p.Elem(1)));  // longitude and latitude
  EXPECT_TRUE(p.Elem(0).Igual(p.Elem(2)));
  EXPECT_FALSE(p.Elem(0).Igual(p.Elem(3)));  // kinds differ
  EXPECT_TRUE(p.Elem(4).Igual(p.Elem(5)));
  EXPECT_TRUE(p.Elem(6).Igual(p.Elem(7)));
  EXPECT_FALSE(p.Elem(4).Igual(p.Elem(6)));
  EXPECT_EQ(p.Elem(6).Minimo, 1);
  EXPECT_EQ(p.Elem(6).Maximo, 60);
  EXPECT_EQ(p.Elem(4).Minimo, -9999);
  EXPECT_EQ(p.Elem(0).Titulo, "Longitude");
  // Descriptors keep the address of the variable, not its value. Changing y after it was added
  // alters the next comparison, so the variables must outlive the list.
  y = 2;
  EXPECT_FALSE(p.Elem(4).Igual(p.Elem(5)));
  EXPECT_FALSE(p.Elem(6).Igual(p.Elem(7)));

  // Integers have no adder; descriptors made by hand still compare.
  TParamProy e1, e2, nulo;
  e1.Tipo = e2.Tipo = nulo.Tipo = TParamProy::Entero;
  e1.Valor_Entero = &i;
  e2.Valor_Entero = &j;
  EXPECT_TRUE(e1.Igual(e2));
  j = 4;
  EXPECT_FALSE(e1.Igual(e2));
  EXPECT_FALSE(e1.Igual(nulo));  // a pointer missing
  TParamProy r1, r2;
  r1.Tipo = r2.Tipo = TParamProy::Real;
  r1.Valor_Real = &a;
  EXPECT_FALSE(r1.Igual(r2));
  TParamProy k1, k2;
  // An unknown kind has no value to compare, so even two identical descriptors are unequal.
  k1.Tipo = k2.Tipo = 9;
  EXPECT_FALSE(k1.Igual(k2));
}

// ---------------------------------------------------------------- list

TEST_F(ProyCoord, ListLookups) {
  Lista_Prueba lista;
  lista.Anyade(new TProyeccionPlana(19, "Automatic", "Automatic UTM"));
  lista.Anyade(new TProyeccionPlana(1, "Lat/Long", "Latitude/Longitude"));
  lista.Anyade(new TProyeccionPlana(4, "Lambert 2SP", "Lambert Conformal Conic"));
  // A second entry with number 4: lookups by number must return the earlier one, at index 2.
  lista.Anyade(new TProyeccionPlana(4, "Other", "Other"));
  TProyeccionVirtual* tm = lista.Anyade(new TProyeccionPlana(3, "Transversal Mercator", "Transversal Mercator"));
  EXPECT_EQ(Lista_Proyecciones.Num_Elems(), 5);
  EXPECT_STREQ(Lista_Proyecciones.Nombre(2), "Lambert Conformal Conic");
  EXPECT_EQ(Lista_Proyecciones.Numero(0), 19);
  EXPECT_FALSE(Lista_Proyecciones.Es_Predefinida(1));
  EXPECT_FALSE(Lista_Proyecciones.Es_Seleccionable(1, 1));
  EXPECT_EQ(Lista_Proyecciones.Busca_Numero(4), &Lista_Proyecciones.Prototipos.Elem(2));
  EXPECT_EQ(Lista_Proyecciones.Busca_Id(3), tm);
  for (int n : {17, 23, 24}) EXPECT_EQ(Lista_Proyecciones.Busca_Numero(n), nullptr);
  // Names match without regard to case, against either the short or the long name, but only in
  // full: "Lambert" alone finds nothing.
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre("lat/long"), &Lista_Proyecciones.Prototipos.Elem(1));
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre("Lambert Conformal Conic"), &Lista_Proyecciones.Prototipos.Elem(2));
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre("TRANSVERSAL MERCATOR"), tm);
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre("Lambert"), nullptr);
  EXPECT_EQ(Lista_Proyecciones.Busca_Nombre(nullptr), nullptr);
  // The error code has to be read from the exception, which EXPECT_THROW does not offer. Index 5
  // is the first one past five entries.
  try {
    Lista_Proyecciones.Numero(5);
    ADD_FAILURE() << "no error outside the list";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 9);
  }
  EXPECT_THROW(Lista_Proyecciones.Nombre(-1), TXErrorVectoresDG);

  EXPECT_EQ(Lista_Proyecciones.Proyeccion_Configurada(), &Lista_Proyecciones.Prototipos.Elem(1));  // default 1
  {
    // The settings last until the closing brace. Set_Valor takes effect on the next call, and
    // number 0 has no entry in this list, hence the null result.
    Config_Prueba cfg(3);
    EXPECT_EQ(Lista_Proyecciones.Proyeccion_Configurada(), tm);
    cfg->Sistema.Set_Valor(0);
    EXPECT_EQ(Lista_Proyecciones.Proyeccion_Configurada(), nullptr);
  }
}
