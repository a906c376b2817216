/*
 * Checks the spherical Mercator and the polyconic projection against exact values, both ways,
 * together with their limits, parameters and clones. Both pass the altitude through unchanged. The
 * polyconic adds a fixed offset of pi times the semi-major axis to y, and its central meridian can
 * come from a projection text, an OziExplorer line or the parameter list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Datums.h"
#include "Proy_mercator.h"
#include "Proy_util.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {
constexpr double Pi = 3.141592653589793;
// Semi-major axis of WGS 84, the datum at index 0, which most conversions below pass.
const double A = 6378137;

class ProyMercator : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
};
}  // namespace

TEST_F(ProyMercator, MercatorOnTheSphereOfTheDatum) {
  TProyeccionMercator m;
  EXPECT_EQ(m.Numero, 2);
  // Exact values (tools/projections/proj_reference.py).
  struct Caso {
    // The first row is the corner of the square world: at latitude 85.0511 y equals the x of
    // longitude 180, both pi * A = 20037508.34.
    double lon, lat, x, y;
  } casos[] = {{180.0, 85.05112877980659, 20037508.342789, 20037508.342789},
               {2.173403, 41.385064, 241942.115249, 5069305.503774},
               {-70.0, -33.45, -7792364.355529, -3955187.399355}};
  for (const Caso& c : casos) {
    vector3D xyz = Proyecta(m, c.lon, c.lat, 0, 321);
    EXPECT_NEAR(xyz.x, c.x, 1e-6);
    EXPECT_NEAR(xyz.y, c.y, 1e-6);
    EXPECT_EQ(xyz.z, 321);
    TPuntoGrados g = Inversa(m, c.x, c.y, 0, 12);
    EXPECT_NEAR(g.x, c.lon, 1e-11);
    EXPECT_NEAR(g.y, c.lat, 1e-11);
    EXPECT_EQ(g.Altitud, 12);
  }
  // The radius is the semi-major axis of the datum passed.
  int bessel = Indice("CH-1903");
  EXPECT_NEAR(Proyecta(m, 1, 0, bessel).x, 6377397.155 * Pi / 180, 1e-8);

  vector3D xyz;
  ASSERT_TRUE(m.Grados_a_Proyeccion(TPuntoGrados(0, 90), xyz, 0));
  EXPECT_TRUE(std::isfinite(xyz.y));
  // The poles are not treated alike: +90 converts to a finite y of more than 31 radii, while -90
  // is refused.
  EXPECT_GT(xyz.y, 2e8);
  EXPECT_FALSE(m.Grados_a_Proyeccion(TPuntoGrados(0, -90), xyz, 0));
  TPuntoGrados g;
  // The inverse refuses a y of 1001 radii on either side of the equator and still accepts 999.
  EXPECT_FALSE(m.Proyeccion_a_Grados(vector3D(0, 1001 * A, 0), g, 0));
  EXPECT_FALSE(m.Proyeccion_a_Grados(vector3D(0, -1001 * A, 0), g, 0));
  EXPECT_TRUE(m.Proyeccion_a_Grados(vector3D(0, 999 * A, 0), g, 0));

  double fx, fy;
  m.Factores_Escala(TPuntoCoord(0, 60), fx, fy);
  EXPECT_NEAR(fx, 0.5, 1e-15);
  // Mercator is conformal, so both factors are the cosine of the latitude, 0.5 at 60 degrees.
  EXPECT_EQ(fx, fy);
  auto c = Clon(m);
  EXPECT_EQ(c->Numero, 2);
  EXPECT_STREQ(c->Nombre_Corto(), "Mercator");
  EXPECT_STREQ(c->Nombre(), "Mercator");
  EXPECT_FALSE(m.Es_Predefinida());
  DString t;
  m.Escribe_Parametros(t);
  EXPECT_TRUE(t.Es_Vacia());
}

TEST_F(ProyMercator, PolyconicAddsPiTimesAToEveryY) {
  struct Caso {
    double lon0, lon, lat, x, y;
  } casos[] = {{0.0, 10.0, 0.0, 1113194.907933, 20037508.342789},
               {-96.0, -75.0, 40.0, 1774268.989964, 24700263.622626},
               {10.0, 2.0, -35.0, -728721.142313, 16112130.239901}};
  for (const Caso& c : casos) {
    TProyeccionPolyconic p;
    p.Meridiano_Central = c.lon0;
    p.Precalcula();
    vector3D xyz = Proyecta(p, c.lon, c.lat, 0, 77);
    EXPECT_NEAR(xyz.x, c.x, 1e-6);
    EXPECT_NEAR(xyz.y, c.y, 1e-6);
    EXPECT_EQ(xyz.z, 77);
    TPuntoGrados g = Inversa(p, c.x, c.y, 0, 5);
    EXPECT_NEAR(g.x, c.lon, 1e-9);
    EXPECT_NEAR(g.y, c.lat, 1e-9);
    EXPECT_EQ(g.Altitud, 5);
  }
  TProyeccionPolyconic p;
  vector3D xyz = Proyecta(p, 7.5, 0, 0);
  // On the equator y is the bare offset and x is the radius times the longitude difference in
  // radians.
  EXPECT_EQ(xyz.y, A * Pi);
  EXPECT_NEAR(xyz.x, A * 7.5 * Pi / 180, 1e-9);
  // Beyond the projected world there is no position.
  TPuntoGrados g;
  // Taking off the offset leaves y = pi * A, which is pi radians of latitude.
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(4 * A, 2 * A * Pi, 0), g, 0));  // latitude 180
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(3 * A, A * (Pi + 0.5), 0), g, 0));  // no convergence
}

TEST_F(ProyMercator, PolyconicParameters) {
  TProyeccionPolyconic p;
  ASSERT_TRUE(p.Lee_Parametros(Campos("Polyconic,-96.5")));
  EXPECT_EQ(p.Meridiano_Central, -96.5);
  EXPECT_NEAR(p.Meridiano_Central_Rad, -96.5 * Pi / 180, 1e-15);
  // What was read is what converts.
  EXPECT_NEAR(Proyecta(p, -96.5, 30, 0).x, 0, 1e-9);
  EXPECT_FALSE(p.Lee_Parametros(Campos("Polyconic")));
  // The meridian is the second number of the line; the latitude before it is not used.
  ASSERT_TRUE(p.Lee_Parametros_Ozi(Campos("Projection Setup,0.0,-54.0,,,,", true)));
  EXPECT_EQ(p.Meridiano_Central, -54.0);
  EXPECT_FALSE(p.Lee_Parametros_Ozi(Campos("Projection Setup,0.0")));

  DString t("18,Polyconic,");
  // The caller sets the decimals on the string, and Escribe_Parametros appends to what it already
  // holds.
  t.Pon_Decimales(8);
  p.Escribe_Parametros(t);
  EXPECT_STREQ(t.Texto(), "18,Polyconic,-54.00000000,");

  TParamsProy params;
  p.Parametros(params, 1);
  ASSERT_EQ(params.Num_Elems(), 1);
  EXPECT_EQ(params.Elem(0).Tipo, TParamProy::Angulo);
  EXPECT_EQ(params.Elem(0).Tipo_Angulo, 0);
  EXPECT_STREQ(params.Elem(0).Titulo.Texto(), "Lon Origin");
  // A value edited through the frame converts at once.
  *params.Elem(0).Valor_Real = 20;
  EXPECT_NEAR(Proyecta(p, 20, 30, 0).x, 0, 1e-9);

  auto c = Clon(p);
  EXPECT_EQ(static_cast<TProyeccionPolyconic*>(c.get())->Meridiano_Central, 20);
  EXPECT_EQ(c->Numero, 18);

  TRectCoord r(TPuntoCoord(-170, 10), TPuntoCoord(170, 20));
  p.Dentro_de_Rango(r);
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  // The rectangle is cut to 90.5 degrees each side of the central meridian, now 20: 20 - 90.5 =
  // -70.5 and 20 + 90.5 = 110.5.
  EXPECT_NEAR(a.Longitud, -70.5, 1e-9);
  EXPECT_NEAR(b.Longitud, 110.5, 1e-9);
}
