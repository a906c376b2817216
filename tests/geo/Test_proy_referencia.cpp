// The national grids and the transverse Mercator against a reference
// implementation, over the whole area of each grid: forward within 2 mm,
// inverse within 2 mm on the ground. The tables come from PROJ's cct on the
// ellipsoids of the shipped datums (tools/projections/proj_tables.py writes
// them); the defining documents' own worked examples are among the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Proy_britanica.h"
#include "Proy_nacionales.h"
#include "Proy_tm.h"
#include "Proy_utm.h"
#include "Proy_util.h"

using namespace geo_test;

namespace {

class ProyReferencia : public ::testing::Test {
 protected:
  void SetUp() override { Carga_Datums_Idioma(); }
};

struct Caso {
  double lon, lat, x, y;
};

// Metres on the ground between two nearby positions (a sphere is plenty for
// millimetres).
double Metros(double lon1, double lat1, double lon2, double lat2) {
  constexpr double M = 6371000.0 * M_PI / 180;
  double dx = (lon1 - lon2) * M * std::cos(lat1 * M_PI / 180), dy = (lat1 - lat2) * M;
  return std::hypot(dx, dy);
}

template <size_t N>
void Comprueba(const TProyeccionVirtual& p, int datum, const Caso (&casos)[N], double directa = 0.002,
               double inversa = 0.002) {
  ASSERT_GE(datum, 0);
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << p.Nombre_Corto() << " " << c.lon << " " << c.lat);
    vector3D xyz = Proyecta(p, c.lon, c.lat, datum);
    EXPECT_NEAR(xyz.x, c.x, directa);
    EXPECT_NEAR(xyz.y, c.y, directa);
    TPuntoGrados g = Inversa(p, c.x, c.y, datum);
    EXPECT_LT(Metros(g.x, g.y, c.lon, c.lat), inversa) << g.x << " " << g.y;
  }
}

}  // namespace

TEST_F(ProyReferencia, UtmFarFromTheCentralMeridian) {
  // Zone 33 (central meridian 15), out to 6, 8 and 10 degrees from it and to
  // the ends of the grid in latitude.
  // PROJ 9.1.1 cct: +proj=tmerc +lon_0=15 +k=0.9996 +x_0=500000 on WGS 84.
  static const Caso norte[] = {
      {15, 0, 500000.0000, 0.0000},
      {18, 0, 833978.5569, 0.0000},
      {12, 84, 465005.3449, 9329005.1824},
      {18, 84, 534994.6551, 9329005.1824},
      {21, 45, 972891.7913, 5000491.0055},
      {9, 60, 165640.3321, 6666593.5721},
      {23, 30, 1272843.2229, 3345873.9543},
      {25, 50, 1216025.3170, 5586720.8446},
      {5, 5, -614165.5318, 561204.2995},
      {16.5, 72, 551730.8717, 7989576.5602},
      {15, 80.5, 500000.0000, 8937394.2825},
      {22.5, 62, 892200.5214, 6896891.7226},
  };
  // PROJ 9.1.1 cct: the same with +y_0=10000000.
  static const Caso sur[] = {
      {15, -30, 500000.0000, 6681214.6474},
      {12, -0.5, 166034.0983, 9944658.6118},
      {18, -80, 558132.2151, 1116915.0441},
      {12, -80, 441867.7849, 1116915.0441},
      {21, -45, 972891.7913, 4999508.9945},
      {9, -60, 165640.3321, 3333406.4279},
      {7, -10, -379471.0151, 8883873.7075},
      {25, -70, 880225.3215, 2202849.0101},
      {5, -35, -414103.3072, 6080926.0501},
      {13.5, -72, 448269.1283, 2010423.4398},
      {16, -1.5, 611242.7651, 9834179.1366},
      {24, -20, 1444443.1148, 7763001.5520},
  };
  TProyeccionUTM n33(33, true);
  Comprueba(n33, 0, norte);
  // A southern zone as a projection text gives it: the list's prototype (north,
  // letter T) with the hemisphere read from the text.
  TProyeccionUTM s33(0, true);
  ASSERT_TRUE(s33.Lee_Parametros(Campos("UTM,33,S")));
  Comprueba(s33, 0, sur);
}

TEST_F(ProyReferencia, TransverseMercatorThousandsOfKilometresOut) {
  // Out to 40 degrees from the meridian and next to the poles, on both sides
  // of the equator: the series hold to the millimetre there too.
  // PROJ 9.1.1 cct: +proj=tmerc +lon_0=0 +k=0.9996 +x_0=500000 on WGS 84.
  static const Caso casos[] = {
      {30, 0, 4003410.9361, 0.0000},
      {30, 45, 2859847.3600, 5440824.0922},
      {40, 70, 1929140.1024, 8259246.2986},
      {60, 89.9, 509669.1155, 9992382.4737},
      {25, -60, 1871284.8912, -6916800.6947},
      {20, 1e-06, 2772454.3792, 0.1177},
      {1, 89.99, 500019.4855, 9996848.6200},
      {-15, -89.5, 485551.6797, -9944042.3930},
      {12, 0.5, 1845185.5771, 56508.2304},
      {-35, 20, -3345527.4199, 2652698.6742},
      {0.01, 45, 500788.1530, 4982950.4489},
      {50, 10, 6775767.2511, 1703168.9524},
  };
  TProyeccionTransversalMercator tm;
  tm.Param.Meridiano_Central = 0;
  Comprueba(tm, 0, casos);
}

TEST_F(ProyReferencia, TransverseMercatorRoundTripEverywhere) {
  // Forward and inverse are separate series: each undoes the other to a
  // tenth of a millimetre over the whole band of 50 degrees each side of the
  // meridian, pole to pole (every branch of both in use).
  TProyeccionTransversalMercator tm;
  tm.Param.Meridiano_Central = 10;
  double peor = 0;
  for (double lat = -89.95; lat < 90; lat += 1.85)
    for (double dl = -50; dl <= 50; dl += 0.73) {
      vector3D xyz;
      ASSERT_TRUE(tm.Grados_a_Proyeccion(TPuntoGrados(10 + dl, lat), xyz, 0));
      TPuntoGrados g;
      ASSERT_TRUE(tm.Proyeccion_a_Grados(xyz, g, 0));
      peor = std::max(peor, Metros(g.x, g.y, 10 + dl, lat));
    }
  EXPECT_LT(peor, 1e-4);
}

TEST_F(ProyReferencia, BritishNationalGrid) {
  // The first point is the worked example of the Ordnance Survey's guide to
  // coordinate systems (651409.903, 313177.270); the corners are those of the
  // grid's area.
  // PROJ 9.1.1 cct: +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000, Airy 1830.
  static const Caso casos[] = {
      {1.7179215833333334, 52.65757030555555, 651409.9029, 313177.2703},
      {-1.2, 60.3, 444212.4790, 1157523.3071},
      {-9.01, 49.75, -104728.7647, 6992.2594},
      {2.01, 49.75, 688806.0073, -8908.3683},
      {-9.01, 61.01, 21517.2277, 1256616.3207},
      {2.01, 61.01, 616700.9249, 1242963.8870},
      {-3.2, 55.95, 325071.3271, 673641.6856},
      {-0.1275, 51.5072, 529937.2110, 180412.2884},
      {-6.3, 58.2, 147379.2731, 931493.8200},
      {-5.7, 50.07, 135274.6829, 25506.4554},
      {-4.5, 54.2, 236944.6998, 481154.1871},
      {-7.5, 57.8, 73337.7754, 892185.3715},
  };
  TProyeccion_TM_BNG bng;
  EXPECT_EQ(bng.Param.Factor_Escala, 0.9996012717);
  Comprueba(bng, bng.Datum, casos);
}

TEST_F(ProyReferencia, IrishGrid) {
  // PROJ 9.1.1 cct: +proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035 +x_0=200000 +y_0=250000, modified Airy.
  static const Caso casos[] = {
      {-10.56, 51.39, 21835.0667, 18340.0565},
      {-5.34, 51.39, 385123.4174, 18587.9207},
      {-10.56, 55.43, 37966.7603, 467797.5257},
      {-5.34, 55.43, 368361.0745, 468035.0471},
      {-6.2603, 53.3498, 315836.0480, 234696.1893},
      {-8.4756, 51.8985, 167266.1905, 71906.8615},
      {-9.05, 53.27, 129954.4181, 224919.1984},
      {-5.93, 54.6, 333759.7522, 374395.4796},
      {-7.37, 55.38, 239930.1831, 459430.6105},
      {-9.82, 51.45, 73497.0532, 23475.2625},
      {-8.47, 54.27, 169382.2754, 335797.4814},
      {-8.0, 53.5, 200000.0000, 250000.0000},
  };
  TProyeccion_TM_Irish irish;
  Comprueba(irish, irish.Datum, casos);
}

TEST_F(ProyReferencia, SwedishGridToTheFinnishBorder) {
  // Eight degrees of longitude across: the eastern points lie 8.4 degrees from
  // the central meridian.
  // PROJ 9.1.1 cct: +proj=tmerc +lon_0=15.808277777778 +k=1 +x_0=1500000, Bessel 1841.
  static const Caso casos[] = {
      {10.93, 55.28, 1190166.3157, 6138618.8606},
      {24.17, 55.28, 2030636.0953, 6159686.3271},
      {10.93, 69.07, 1305639.1959, 7672149.1809},
      {24.17, 69.07, 1832565.8098, 7687131.7972},
      {18.0686, 59.3293, 1628638.2247, 6580847.4567},
      {11.9746, 57.7089, 1271568.2485, 6404658.8953},
      {20.22, 67.86, 1685464.7184, 7536083.8136},
      {24.14, 65.83, 1879874.6288, 7328366.6890},
      {20.55, 69.06, 1689015.7358, 7670609.7893},
      {13.36, 55.34, 1344687.9813, 6137175.7049},
      {23.9, 66.8, 1854995.7443, 7434352.9111},
      {15.808277777778, 62.0, 1500000.0000, 6876207.7172},
  };
  TProyeccionSuecia suecia;
  Comprueba(suecia, suecia.Datum, casos);
}

TEST_F(ProyReferencia, DutchGridIsTheObliqueStereographic) {
  // The origin at Amersfoort, then the example of the oblique stereographic in
  // the IOGP's guidance note 7-2 (53 N, 6 E: 196105.283, 557057.739).
  // PROJ 9.1.1 cct: +proj=sterea with the grid's definition, Bessel 1841.
  static const Caso casos[] = {
      {5.387638888888889, 52.15616055555555, 155000.0000, 463000.0000},
      {6.0, 53.0, 196105.2830, 557057.7394},
      {3.2, 50.75, 634.5733, 308884.6166},
      {7.22, 50.75, 284300.0254, 308196.6469},
      {3.2, 53.7, 10535.2451, 636981.7699},
      {7.22, 53.7, 276007.3239, 636324.9274},
      {4.9041, 52.3676, 122071.3266, 486632.4030},
      {5.69, 50.85, 176291.5695, 317747.0333},
      {6.57, 53.22, 233963.6907, 582011.4042},
      {3.57, 51.44, 28647.7315, 384908.0122},
      {4.76, 52.96, 112830.4843, 552615.9289},
      {6.89, 52.22, 257645.5159, 471165.2401},
  };
  TProyeccionHolanda holanda;
  Comprueba(holanda, holanda.Datum, casos);
  // Altitudes pass through, as in every grid of the transverse Mercator family.
  EXPECT_EQ(Proyecta(holanda, 6, 53, holanda.Datum, 42.5).z, 42.5);
  EXPECT_EQ(Inversa(holanda, 196105.283, 557057.739, holanda.Datum, -7).Altitud, -7);
}

TEST_F(ProyReferencia, SwissPolynomialAgainstTheConformalProjection) {
  // The rigorous Swiss projection (oblique conformal cylinder of the Bessel
  // ellipsoid): the federal survey's polynomials follow it to about a
  // centimetre over the whole country, forward much closer.
  // PROJ 9.1.1 cct: +proj=somerc at Bern (46.9524056 N, 7.4395833 E), Bessel 1841.
  static const Caso casos[] = {
      {7.439583333333333, 46.95240555555556, 600000.0000, 200000.0000},
      {8.5, 47.3, 680187.8055, 239181.4198},
      {6.1432, 46.2044, 499956.5363, 117683.8607},
      {9.8, 46.5, 781147.7942, 152440.1592},
      {5.96, 46.13, 485664.3058, 109665.8901},
      {10.49, 46.55, 833861.1584, 159820.4075},
      {8.63, 47.7, 689342.4067, 283786.8061},
      {9.03, 45.83, 723575.7018, 76494.1637},
      {7.59, 47.56, 611319.2629, 267554.3692},
      {10.45, 46.63, 830454.7927, 168587.5238},
      {6.86, 45.92, 555037.4922, 85410.8091},
      {8.95, 46.0, 716996.4382, 95264.0898},
  };
  TProyeccionSuiza suiza;
  Comprueba(suiza, suiza.Datum, casos, 0.002, 0.01);
}
