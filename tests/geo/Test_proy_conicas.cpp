// Lambert conformal conic (one and two standard parallels, the French and
// Alpine zones) and Albers equal-area conic. Reference values come from
// tools/projections/conic_reference.py.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "Proy_albers.h"
#include "Proy_lambert.h"
#include "Coord_util.h"
#include "Proy_util.h"
#include "Rect_coord.h"

using namespace geo_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Looks up the datums by name before each test and sets the 1927 one as configured. Tests that
// pass -1 as the datum get the configured one, so Configura changes what those conversions use.
class ProyConicas : public ::testing::Test {
 protected:
  void SetUp() override {
    Carga_Datums();
    nad27 = Indice("North American 1927 CONUS");
    ntf = Indice("NTF France");
    // A name that is not found must stop here: its -1 would otherwise be taken as a request for
    // the configured datum. A fatal failure in SetUp keeps the test body from running.
    ASSERT_GE(nad27, 0);
    ASSERT_GE(ntf, 0);
    cfg = std::make_unique<Config_Prueba>(1, nad27);
  }
  // Configures the datum (and keeps the configuration for the test).
  void Configura(int datum) { (*cfg)->Datum.Set_Valor(datum); }

  // The south Texas example: 28°23', 30°17', origin 27°50'N 99°W.
  static void Texas(TProyeccionLambert_2SP& p) {
    // The minutes are written as 23.0 because 23 / 60 in integers would be 0; the parallel is
    // 28.3833 degrees.
    p.Paralelo_1 = 28 + 23.0 / 60;
    p.Paralelo_2 = 30 + 17.0 / 60;
    p.Latitud_Origen = 27 + 50.0 / 60;
    p.Longitud_Origen = -99;
    p.Falso_Este = 609601.2192;
    p.Falso_Norte = 0;
    // A fatal assertion in a helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(p.Precalcula());
  }

  int nad27 = -1, ntf = -1;
  // Held by pointer because its constructor needs the datum index, which is known only once SetUp
  // has loaded the datums. It lives until the fixture is destroyed, after the test body.
  std::unique_ptr<Config_Prueba> cfg;
};

TEST_F(ProyConicas, Lambert2SPForwardAndInverseOnClarke1866) {
  TProyeccionLambert_2SP p;
  Texas(p);
  // Arguments are longitude, latitude, datum and altitude.
  vector3D xyz = Proyecta(p, -96, 28.5, -1, 7);
  EXPECT_NEAR(xyz.x, 903277.7992, 0.001);
  EXPECT_NEAR(xyz.y, 77650.9425, 0.001);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, -1, 123);
  EXPECT_NEAR(g.x, -96, 1e-7);
  EXPECT_NEAR(g.y, 28.5, 1e-7);
  EXPECT_DOUBLE_EQ(g.Altitud, 123);  // the 2SP carries z into the altitude
  // The cone follows the datum the conversion is given, not the one of Precalcula.
  xyz = Proyecta(p, -96, 28.5, 0);
  // The same point moves by about 5.7 m in x and 2.8 m in y on datum 0, far beyond the tolerance,
  // so constants kept from the configured datum would show.
  EXPECT_NEAR(xyz.x, 903272.1162, 0.001);
  EXPECT_NEAR(xyz.y, 77653.7542, 0.001);
  g = Inversa(p, xyz.x, xyz.y, 0);
  EXPECT_NEAR(g.y, 28.5, 1e-7);
}

// A parameter changed after Precalcula is used at once, as by a fresh projection.
TEST_F(ProyConicas, LambertParametersChangedAfterPrecalculaAreUsed) {
  TProyeccionLambert_2SP p, fresca;
  Texas(p);
  // No Precalcula follows this change on purpose: a conversion that relied on the stored constants
  // would still answer for the parallel at 30°17'.
  p.Paralelo_2 = 31;
  Texas(fresca);
  fresca.Paralelo_2 = 31;
  ASSERT_TRUE(fresca.Precalcula());
  const vector3D a = Proyecta(p, -96, 28.5, -1), b = Proyecta(fresca, -96, 28.5, -1);
  EXPECT_DOUBLE_EQ(a.x, b.x);
  EXPECT_DOUBLE_EQ(a.y, b.y);
}

TEST_F(ProyConicas, Lambert2SPSouthernCone) {
  Configura(0);
  TProyeccionLambert_2SP p;
  p.Paralelo_1 = -70;
  p.Paralelo_2 = -60;
  p.Latitud_Origen = -65;
  p.Longitud_Origen = 20;
  ASSERT_TRUE(p.Precalcula());
  // With both parallels in the south the cone constant is negative, so the sign has to be carried
  // through the forward and inverse formulas for latitude -50 to come back.
  EXPECT_LT(p.n, 0);
  vector3D xyz = Proyecta(p, 30, -50, -1);
  EXPECT_NEAR(xyz.x, 733261.1957, 0.001);
  EXPECT_NEAR(xyz.y, 1623656.1435, 0.001);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, -1);
  EXPECT_NEAR(g.x, 30, 1e-7);
  EXPECT_NEAR(g.y, -50, 1e-7);
  // The pole of the cone's other side cannot be projected.
  vector3D v(1, 2, 3);
  EXPECT_FALSE(p.Grados_a_Proyeccion(TPuntoGrados(30, 90), v, -1));
}

TEST_F(ProyConicas, Lambert2SPPolesAndFailures) {
  TProyeccionLambert_2SP p;
  Texas(p);
  vector3D v(1, 2, 3);
  EXPECT_FALSE(p.Grados_a_Proyeccion(TPuntoGrados(-96, -90), v, -1));
  // A refused conversion leaves its output alone: x still holds the 1 it started with.
  EXPECT_EQ(v.x, 1);
  // The pole on the cone's own side is its apex, at distance 0 from itself. So x is the false
  // easting and y lies rho0 above the false northing, whatever the longitude.
  vector3D polo = Proyecta(p, -96, 90, -1);
  EXPECT_NEAR(polo.x, p.Falso_Este, 1e-6);
  EXPECT_NEAR(polo.y, p.Falso_Norte + p.rho0, 1e-6);
  // A NaN no longer loops for ever in the inverse latitude.
  TPuntoGrados g(5, 6);
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(kNaN, 0, 0), g, -1));
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(0, kNaN, 0), g, -1));
  EXPECT_EQ(g.x, 5);
  // Equal standard parallels make no cone: refused, and no conversion.
  p.Paralelo_2 = p.Paralelo_1;
  // The object held good constants from Texas until now; the refusals below show that they are not
  // used once the parameters make no cone.
  EXPECT_FALSE(p.Precalcula());
  EXPECT_FALSE(p.Grados_a_Proyeccion(TPuntoGrados(-96, 28.5), v, -1));
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(900000, 70000, 0), g, -1));
}

TEST_F(ProyConicas, Lambert1SP) {
  TProyeccionLambert_1SP p;
  ASSERT_TRUE(p.Precalcula());
  vector3D xyz = Proyecta(p, -76.9436833, 17.9321667, -1);
  EXPECT_NEAR(xyz.x, 255966.5854, 0.001);
  EXPECT_NEAR(xyz.y, 142493.5147, 0.001);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, -1);
  EXPECT_NEAR(g.x, -76.9436833, 1e-7);
  EXPECT_NEAR(g.y, 17.9321667, 1e-7);

  // Other scale factors are checked by round trip only. The clone must match exactly, since it
  // does the same arithmetic on the same parameters.
  for (double k : {0.9, 0.9996}) {
    p.k0 = k;
    ASSERT_TRUE(p.Precalcula());
    xyz = Proyecta(p, -76.5, 18.4, -1);
    g = Inversa(p, xyz.x, xyz.y, -1);
    EXPECT_NEAR(g.x, -76.5, 1e-7);
    EXPECT_NEAR(g.y, 18.4, 1e-7);
    auto c = Clon(p);
    vector3D cx = Proyecta(*c, -76.5, 18.4, -1);
    EXPECT_EQ(cx.x, xyz.x);
    EXPECT_EQ(cx.y, xyz.y);
  }
  // An origin on the equator gives no cone.
  p.Latitud_Origen = 0;
  // At latitude 0 the cone constant, the sine of the origin latitude, is 0, and the formulas
  // divide by it.
  EXPECT_FALSE(p.Precalcula());
  EXPECT_FALSE(p.Es_Seleccionable(1));  // only under a debugger
}

TEST_F(ProyConicas, LambertParameterTexts) {
  TProyeccionLambert_2SP p;
  // Field 0 is the name, so this text has one number too few. It is refused before anything is
  // stored: Paralelo_1 keeps its initial 10.
  EXPECT_FALSE(p.Lee_Parametros(Campos("Lambert 2SP,1,2,3,4,5")));
  EXPECT_EQ(p.Paralelo_1, 10);
  ASSERT_TRUE(p.Lee_Parametros(Campos("Lambert 2SP,28.5,30.25,27.75,-99,609601.2192,12.5,")));
  DString t;
  t.Pon_Decimales(8);
  p.Escribe_Parametros(t);
  EXPECT_STREQ(t.Texto(), "28.50000000,30.25000000,27.75000000,-99.00000000,609601.21920000,12.50000000,");
  EXPECT_NE(p.n, 0);  // read parameters are precomputed

  // Ozi: field 2 longitude, 4 and 5 false easting and northing, 6 and 7 the parallels.
  ASSERT_TRUE(p.Lee_Parametros_Ozi(Campos("Projection Setup,99,-100,7,500000,100000,40,50,,,", true)));
  EXPECT_EQ(p.Longitud_Origen, -100);
  EXPECT_EQ(p.Falso_Este, 500000);
  EXPECT_EQ(p.Falso_Norte, 100000);
  // The origin latitude is the mean of the two parallels, (40 + 50) / 2, and not the 99 in field 1
  // or the 7 in field 3.
  EXPECT_EQ(p.Latitud_Origen, 45);
  // Seven fields end at index 6, so the second parallel is lacking.
  EXPECT_FALSE(p.Lee_Parametros_Ozi(Campos("Projection Setup,1,2,3,4,5,6")));

  TParamsProy params;
  p.Parametros(params, 0);
  const char* titulos[] = {"Lat Standard 1", "Lat Standard 2", "Origin Lat:", "Origin Lon:", "False Easting",
                           "False Northing"};
  ASSERT_EQ(params.Num_Elems(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(params.Elem(i).Titulo.Texto(), titulos[i]);
  EXPECT_EQ(params.Elem(3).Tipo_Angulo, 0);
  // The entry points at the projection's own member, so writing through it changes the projection,
  // and the list must not be used after the projection is gone.
  EXPECT_EQ(params.Elem(0).Valor_Real, &p.Paralelo_1);

  TProyeccionLambert_1SP q;
  ASSERT_TRUE(q.Lee_Parametros(Campos("Lambert 1SP,18,-77,250000,150000,0.9996,")));
  t = "";
  t.Pon_Decimales(3);
  q.Escribe_Parametros(t);
  // The number of decimals applies to the scale factor too: with three, 0.9996 is written as
  // 1.000, and reading that text back would lose it. Store parameters with enough decimals.
  EXPECT_STREQ(t.Texto(), "18.000,-77.000,250000.000,150000.000,1.000,");
  EXPECT_FALSE(q.Lee_Parametros(Campos("Lambert 1SP,18,-77,250000,150000")));
  EXPECT_FALSE(p.Lee_ECW("LM2", "lamcon2", "x", t));
}

TEST_F(ProyConicas, RangeFollowsTheMeanParallel) {
  struct Caso {
    double std1, std2, bajo, alto;
  } casos[] = {{-70, -60, -90, -20}, {10, 20, -30, 60}};
  // The range is 45 degrees either side of the mean parallel, cut at the pole. Parallels 10 and 20
  // have mean 15 and give -30 to 60; -70 and -60 have mean -65 and give -110, cut to -90, up to
  // -20.
  for (const Caso& k : casos) {
    TProyeccionLambert_2SP p;
    TProyeccionAlbers a;
    p.Paralelo_1 = a.Paralelo_1 = k.std1;
    p.Paralelo_2 = a.Paralelo_2 = k.std2;
    for (TProyeccionVirtual* proy : {static_cast<TProyeccionVirtual*>(&p), static_cast<TProyeccionVirtual*>(&a)}) {
      TRectCoord r(TPuntoCoord(-10, -89), TPuntoCoord(10, 89));
      // Clips the rectangle in place, and needs just the parallels: Precalcula has not been
      // called.
      proy->Dentro_de_Rango(r);
      TPuntoGrados g1, g2;
      ASSERT_TRUE(r.Esquina1.Calcula_Grados(g1, -1));
      ASSERT_TRUE(r.Esquina2.Calcula_Grados(g2, -1));
      // The rectangle starts at 89 degrees, and clipping must not enlarge it, so a limit of -90
      // leaves -89.
      EXPECT_NEAR(g1.y, std::max(k.bajo, -89.0), 1e-9) << k.std1;
      EXPECT_NEAR(g2.y, std::min(k.alto, 89.0), 1e-9) << k.std1;
    }
  }
}

TEST_F(ProyConicas, FrenchZones) {
  // The conversions below ask for datum -1, so the configured datum must be the one these zones
  // are defined on.
  Configura(ntf);
  struct Caso {
    TProyeccionLambert_2SP* p;
    int numero;
    const char* nombre;
    double x, y;  // Paris, 2.3488E 48.8534N
  } casos[] = {
      {new TProyeccionLambert_I, 8, "France Lambert I", 600849.1315, 1128096.8095},
      {new TProyeccionLambert_II, 9, "France Lambert II", 600849.6289, 2428332.0879},
      {new TProyeccionLambert_III, 10, "France Lambert III", 600852.0828, 3728941.0999},
      {new TProyeccionLambert_IV, 11, "France Lambert IV", 1089.5170, 4930910.8945},
      {new TProyeccionLambert_II_etendu, 12, "France Lambert II \xC3\xA9tendu", 600849.6289, 2428332.0879},
      {new TProyeccionLambert_Alps, 21, "Lambert ALPS", 293106.3854, 2471786.8243},
  };
  for (Caso& k : casos) {
    // Takes over the raw pointer from the table, so each projection is deleted at the end of its
    // turn.
    std::unique_ptr<TProyeccionLambert_2SP> p(k.p);
    SCOPED_TRACE(k.nombre);
    EXPECT_EQ(p->Numero, k.numero);
    EXPECT_STREQ(p->Nombre_Corto(), k.nombre);
    EXPECT_STREQ(p->Nombre(), k.nombre);
    EXPECT_EQ(p->Datum, ntf);
    EXPECT_TRUE(p->Es_Predefinida());
    vector3D xyz = Proyecta(*p, 2.3488, 48.8534, -1);
    EXPECT_NEAR(xyz.x, k.x, 0.001);
    EXPECT_NEAR(xyz.y, k.y, 0.001);
    // The origin always lands on the false easting and northing, which checks each zone's
    // constants without a reference value.
    vector3D o = Proyecta(*p, p->Longitud_Origen, p->Latitud_Origen, -1);
    EXPECT_NEAR(o.x, p->Falso_Este, 1e-6);
    EXPECT_NEAR(o.y, p->Falso_Norte, 1e-6);
    TPuntoGrados g = Inversa(*p, xyz.x, xyz.y, -1);
    EXPECT_NEAR(g.x, 2.3488, 1e-7);
    EXPECT_NEAR(g.y, 48.8534, 1e-7);

    // Fixed parameters: nothing written, nothing read, nothing to edit.
    DString t("x");
    p->Escribe_Parametros(t);
    EXPECT_STREQ(t.Texto(), "x");
    double std1 = p->Paralelo_1;
    // Reading reports success even for an empty field list, so a caller cannot take true to mean
    // that parameters were present.
    EXPECT_TRUE(p->Lee_Parametros(Campos("")));
    EXPECT_TRUE(p->Lee_Parametros(Campos("name,1,2,3,4,5,6,")));
    EXPECT_TRUE(p->Lee_Parametros_Ozi(Campos("a,1,2,3,4,5,6,7,8")));
    EXPECT_EQ(p->Paralelo_1, std1);
    TParamsProy params;
    p->Parametros(params, 1);
    EXPECT_EQ(params.Num_Elems(), 0);
    auto c = Clon(*p);
    // On a dereferenced polymorphic object typeid gives the dynamic type, so a clone reduced to
    // the common 2SP base would fail here.
    EXPECT_EQ(typeid(*c), typeid(*p));
    vector3D cx = Proyecta(*c, 2.3488, 48.8534, -1);
    EXPECT_EQ(cx.x, xyz.x);
    EXPECT_EQ(cx.y, xyz.y);
  }
}

TEST_F(ProyConicas, AlbersOnClarke1866) {
  TProyeccionAlbers p;
  // Indice_Datum is checked again after conversions on two datums: still -2 means that they did
  // not record their datum in the object.
  EXPECT_EQ(p.Indice_Datum, -2);
  p.Paralelo_1 = 29.5;
  p.Paralelo_2 = 45.5;
  p.Latitud_Origen = 23;
  p.Longitud_Origen = -96;
  ASSERT_TRUE(p.Precalcula());
  vector3D xyz = Proyecta(p, -75, 35, -1);
  EXPECT_NEAR(xyz.x, 1885472.7258, 0.001);
  EXPECT_NEAR(xyz.y, 1535925.0050, 0.001);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, -1);
  EXPECT_NEAR(g.x, -75, 1e-8);
  EXPECT_NEAR(g.y, 35, 1e-8);
  vector3D o = Proyecta(p, -96, 23, -1);
  EXPECT_NEAR(o.x, 0, 1e-6);
  EXPECT_NEAR(o.y, 0, 1e-6);

  // Another datum, then the configured one again: each call on its own
  // ellipsoid, the prototype unchanged.
  double n_antes = p.n;
  xyz = Proyecta(p, -75, 35, 0);
  // Datum 0 moves the point by about 44 m in both axes, so constants left over from either datum
  // would be noticed in the other's result.
  EXPECT_NEAR(xyz.x, 1885428.3905, 0.001);
  EXPECT_NEAR(xyz.y, 1535969.2858, 0.001);
  EXPECT_EQ(p.n, n_antes);
  EXPECT_EQ(p.Indice_Datum, -2);
  xyz = Proyecta(p, -75, 35, -1);
  EXPECT_NEAR(xyz.x, 1885472.7258, 0.001);
}

TEST_F(ProyConicas, AlbersEqualAndSymmetricParallels) {
  Configura(0);
  TProyeccionAlbers p;
  // With equal parallels the usual quotient for n is 0 / 0, so n has to come from the sine of the
  // parallel itself.
  p.Paralelo_1 = p.Paralelo_2 = p.Latitud_Origen = 40;
  ASSERT_TRUE(p.Precalcula());
  EXPECT_NEAR(p.n, std::sin(40 * M_PI / 180), 1e-15);
  vector3D xyz = Proyecta(p, 10, 50, -1);
  EXPECT_NEAR(xyz.x, 728442.9058, 0.001);
  EXPECT_NEAR(xyz.y, 1145886.9243, 0.001);
  TPuntoGrados g = Inversa(p, xyz.x, xyz.y, -1);
  EXPECT_NEAR(g.y, 50, 1e-8);
  // Parallels symmetric about the equator: no cone, and no conversion.
  p.Paralelo_1 = -30;
  p.Paralelo_2 = 30;
  // At -30 and 30 the parallels have the same radius, so n is 0 and the cone turns into a
  // cylinder.
  EXPECT_FALSE(p.Precalcula());
  vector3D v(1, 2, 3);
  EXPECT_FALSE(p.Grados_a_Proyeccion(TPuntoGrados(0, 10), v, -1));
  EXPECT_FALSE(p.Proyeccion_a_Grados(vector3D(0, 0, 0), g, -1));
}

TEST_F(ProyConicas, AlbersTextsAndHelpers) {
  TProyeccionAlbers p;
  ASSERT_TRUE(p.Lee_Parametros(Campos("Albers,29.5,45.5,23,-96,1000,2000,")));
  DString t;
  t.Pon_Decimales(1);
  p.Escribe_Parametros(t);
  EXPECT_STREQ(t.Texto(), "29.5,45.5,23.0,-96.0,1000.0,2000.0,");
  EXPECT_FALSE(p.Lee_Parametros(Campos("Albers,1,2,3,4,5")));
  auto c = Clon(p);
  // The cast shows that the clone is a real Albers object; below it projects its origin onto 1000,
  // 2000 with no call to Precalcula by the test.
  auto* ca = dynamic_cast<TProyeccionAlbers*>(c.get());
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(ca->Falso_Norte, 2000);
  EXPECT_EQ(ca->Indice_Datum, -2);
  vector3D o = Proyecta(*c, -96, 23, -1);
  EXPECT_NEAR(o.x, 1000, 1e-6);
  EXPECT_NEAR(o.y, 2000, 1e-6);

  // Rounding can push an arcsine argument slightly past 1, where the library function returns NaN;
  // the bounded one answers a right angle.
  EXPECT_DOUBLE_EQ(Arcoseno_Acotado(2), M_PI / 2);
  EXPECT_DOUBLE_EQ(Arcoseno_Acotado(-2), -M_PI / 2);
  bool error = true;
  double e = 0.0822719;
  double phi = 0.6;
  // The flag starts as true, so the check after this line proves that success clears it.
  EXPECT_NEAR(Latitud_Desde_Q(e, Factor_Q(e, std::sin(phi)), error), phi, 1e-9);
  EXPECT_FALSE(error);
  // On failure the result is 0, which is also the latitude of the equator, so callers must look at
  // the flag.
  EXPECT_EQ(Latitud_Desde_Q(e, kNaN, error), 0);
  EXPECT_TRUE(error);
  // With eccentricity 0 the factor reduces to twice the sine: 2 * 0.5 = 1.
  EXPECT_DOUBLE_EQ(Factor_Q(0, 0.5), 1.0);
}

TEST_F(ProyConicas, SharedPrototypesOnManyThreadsAndDatums) {
  // Coordinate texts use prototypes from several threads, each with its own
  // datum: no thread may see another's constants.
  TProyeccionAlbers albers;
  albers.Precalcula();
  TProyeccionLambert_2SP lambert;
  Texas(lambert);
  const TProyeccionVirtual* protos[] = {&albers, &lambert};
  const int datums[] = {0, nad27, ntf};
  vector3D esperado[2][3];
  for (int k = 0; k < 2; ++k)
    for (int d = 0; d < 3; ++d) esperado[k][d] = Proyecta(*protos[k], -80, 35, datums[d]);
  // If the datums gave equal results, a thread using another's constants would go unnoticed.
  EXPECT_NE(esperado[0][0].x, esperado[0][1].x);
  // One counter per thread, so the increments need no lock; they are read only after the joins.
  std::vector<int> errores(3, 0);
  std::vector<std::thread> hilos;
  for (int h = 0; h < 3; ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 300; ++i)
        for (int k = 0; k < 2; ++k) {
          // Reset on each pass, so a conversion that fails is counted as an error instead of
          // matching the previous answer.
          vector3D xyz(0, 0, 0);
          protos[k]->Grados_a_Proyeccion(TPuntoGrados(-80, 35), xyz, datums[h]);
          // Exact comparison is right here: the same inputs and arithmetic must give the same
          // bits, on whichever thread.
          if (xyz.x != esperado[k][h].x || xyz.y != esperado[k][h].y) ++errores[h];
        }
    });
  // The threads hold references to this function's locals, so they must end before those are read
  // or destroyed.
  for (auto& h : hilos) h.join();
  for (int e : errores) EXPECT_EQ(e, 0);
}

}  // namespace
