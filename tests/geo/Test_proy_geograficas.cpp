/*
 * Checks the geographic projections by converting known points forward with Proyecta and back with
 * Inversa. TProyeccionLatLon copies degrees unchanged until Asigna_Metrico(1) switches it to
 * metres, scaled by the radius of the datum passed. TProyeccionECEF takes ellipsoid or sphere from
 * the number given to its constructor and pays no attention to the datum passed. The fixture loads
 * the datums before each test, because Indice and Lista_Datums depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Datums.h"
#include "Proy_geograficas.h"
#include "Proy_util.h"
#include "Punt_coords.h"

using namespace geo_test;

namespace {
class ProyGeo : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
};
}  // namespace

TEST_F(ProyGeo, DegreesPassThroughExactly) {
  TProyeccionLatLon p;
  EXPECT_EQ(p.Numero, 1);
  EXPECT_EQ(p.Metrico, 0);
  vector3D xyz = Proyecta(p, -3.7038123456789, 40.4168987654321, 0, 657.25);
  EXPECT_EQ(xyz.x, -3.7038123456789);
  EXPECT_EQ(xyz.y, 40.4168987654321);
  EXPECT_EQ(xyz.z, 657.25);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, 0, xyz.z);
  EXPECT_EQ(g.x, -3.7038123456789);
  EXPECT_EQ(g.y, 40.4168987654321);
  EXPECT_EQ(g.Altitud, 657.25);
  EXPECT_STREQ(p.Descripcion().Texto(), "Lat/Long degrees");
}

TEST_F(ProyGeo, MetresAlongTheEquatorOfTheDatumPassed) {
  TProyeccionLatLon p;
  p.Asigna_Metrico(1);
  // a·π/180 on WGS 84 (tools/projections/proj_reference.py).
  vector3D xyz = Proyecta(p, 1, 2, 0);
  EXPECT_DOUBLE_EQ(xyz.x, 111319.49079327358);
  // Latitude is scaled by the same equatorial factor as longitude, with no flattening, so 2
  // degrees give exactly twice the x of 1 degree.
  EXPECT_DOUBLE_EQ(xyz.y, 2 * 111319.49079327358);
  // Another datum, another radius.
  int bessel = Indice("CH-1903");
  ASSERT_GE(bessel, 0);
  xyz = Proyecta(p, 1, 0, bessel);
  EXPECT_DOUBLE_EQ(xyz.x, 6377397.155 * 3.141592653589793 / 180);
  TPuntoGrados g = Inversa(p, 5 * 111319.49079327358, -3 * 111319.49079327358, 0);
  EXPECT_NEAR(g.x, 5, 1e-12);
  EXPECT_NEAR(g.y, -3, 1e-12);
  EXPECT_STREQ(p.Descripcion().Texto(), "Lat/Long meters");
}

TEST_F(ProyGeo, ScaleFactorsParametersAndClones) {
  TProyeccionLatLon p;
  double fx, fy;
  p.Factores_Escala(TPuntoCoord(10, 60), fx, fy);
  // In degrees, fx is fy times the cosine of the latitude: 111323.87 * cos 60° = 55661.94. These
  // metres per degree are not the 111319.49 that the conversion uses on datum 0.
  EXPECT_NEAR(fx, 55661.93578484805, 1e-8);
  EXPECT_EQ(fy, 111323.87156969607);
  p.Asigna_Metrico(1);
  p.Factores_Escala(TPuntoCoord(10, 60), fx, fy);
  EXPECT_NEAR(fx, 0.5, 1e-15);
  EXPECT_EQ(fy, 1.0);

  TParamsProy mostrar, comparar;
  p.Parametros(mostrar, 1);
  p.Parametros(comparar, 0);
  EXPECT_EQ(mostrar.Num_Elems(), 0);
  ASSERT_EQ(comparar.Num_Elems(), 1);
  // The list holds a pointer into p itself, so p must outlive it.
  EXPECT_EQ(comparar.Elem(0).Valor_Byte, &p.Metrico);
  EXPECT_STREQ(comparar.Elem(0).Titulo.Texto(), "Meters");

  p.Datum = 7;
  auto c = Clon(p);
  EXPECT_EQ(c->Metrico, 1);
  EXPECT_EQ(c->Datum, 7);
  EXPECT_STREQ(c->Nombre_Corto(), "Lat/Long");

  TProyeccionLatLonGrados grados;
  EXPECT_EQ(grados.Numero, 1);
  EXPECT_EQ(grados.Metrico, 0);
}

TEST_F(ProyGeo, EarthCentredOnTheReferenceEllipsoidOrSphere) {
  const TDatum& w = Lista_Datums.Datum(0);
  TProyeccionECEF elip(23), esfera(24);
  EXPECT_EQ(elip.Esferica, 0);
  EXPECT_EQ(esfera.Esferica, 1);
  EXPECT_EQ(esfera.Numero, 24);
  vector3D xyz = Proyecta(elip, 0, 0, 0);
  EXPECT_NEAR(xyz.x, w.a, 1e-9);
  EXPECT_NEAR(xyz.y, 0, 1e-9);
  EXPECT_NEAR(xyz.z, 0, 1e-9);
  xyz = Proyecta(elip, 0, 90, 0);
  EXPECT_NEAR(xyz.x, 0, 1e-6);
  // The pole tells the two shapes apart: the ellipsoid reaches b there, the sphere still reaches
  // a.
  EXPECT_NEAR(xyz.z, w.b, 1e-6);
  xyz = Proyecta(esfera, 0, 90, 0);
  EXPECT_NEAR(xyz.z, w.a, 1e-6);

  // Exact values (tools/projections/proj_reference.py); the datum passed
  // does not matter.
  struct Caso {
    int esfera;
    double lon, lat, h, X, Y, Z;
  } casos[] = {{0, 2.173403, 41.385064, 120.0, 4789069.304799, 181751.132667, 4194682.638087},
               {0, -70.0, -33.45, 5000.0, 1823412.072847, -5009783.496509, -3498464.562037},
               {1, 135.0, 60.0, 0.0, -2255011.962018, 2255011.962018, 5523628.670817}};
  for (const Caso& c : casos) {
    const TProyeccionECEF& p = c.esfera ? esfera : elip;
    // Forward gets CH-1903 and the inverse gets datum 0, yet both must match the same table row.
    xyz = Proyecta(p, c.lon, c.lat, Indice("CH-1903"), c.h);
    EXPECT_NEAR(xyz.x, c.X, 1e-5);
    EXPECT_NEAR(xyz.y, c.Y, 1e-5);
    EXPECT_NEAR(xyz.z, c.Z, 1e-5);
    TPuntoGrados g = Inversa(p, c.X, c.Y, 0, c.Z);
    EXPECT_NEAR(g.x, c.lon, 1e-10);
    EXPECT_NEAR(g.y, c.lat, 1e-8);  // 0.0001 arc-second is 2.8e-8 degrees
    EXPECT_NEAR(g.Altitud, c.h, 0.005);
  }
  // On the axis the height still comes out right.
  TPuntoGrados polo = Inversa(elip, 0, 0, 0, w.b + 250);
  // With X and Y both zero the longitude is undefined, so just latitude and height are checked.
  EXPECT_NEAR(polo.y, 90, 1e-12);
  EXPECT_NEAR(polo.Altitud, 250, 1e-6);

  elip.Datum = 3;
  auto c = Clon(esfera);
  EXPECT_EQ(c->Numero, 24);
  EXPECT_EQ(static_cast<TProyeccionECEF*>(c.get())->Esferica, 1);
  EXPECT_STREQ(c->Nombre(), "Earth Centered Proyection, XYZ");
  EXPECT_EQ(Clon(elip)->Datum, 3);
}
