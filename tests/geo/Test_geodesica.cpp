// Geodesics on the datum ellipsoids against PROJ's geod (values it printed for
// these points): the direct problem within 1e-9 degrees and the inverse within
// a millimetre, on WGS 84 and on the International 1924 ellipsoid of European
// 1950.
#include <gtest/gtest.h>

#include "Datums.h"
#include "Datums_util.h"
#include "Geodesica.h"

namespace {

TEST(Geodesica, DirectAndInverseProblemsAsProjsGeodSolvesThem) {
  test::Carga_Datums();
  const TDatum& wgs84 = Lista_Datums.Datum(test::Indice("WGS 84"));
  const TDatum& ed50 = Lista_Datums.Datum(test::Indice("European 1950"));
  struct Directo {
    const TDatum* d;
    double lat, lon, rumbo, distancia, lat2, lon2;
  } directos[] = {
      {&wgs84, 47, 7.3333333333, 37.5, 18520, 47.1320673041, 7.4819361854},
      {&wgs84, -33.25, -70.5, 200, 1000000, -41.6518397134, -74.5925004463},
  };
  for (const Directo& c : directos) {
    double lat = 0, lon = 0;
    ASSERT_TRUE(Geodesica_Directa(*c.d, c.lat, c.lon, c.rumbo, c.distancia, lat, lon));
    EXPECT_NEAR(lat, c.lat2, 1e-9);
    EXPECT_NEAR(lon, c.lon2, 1e-9);
  }
  struct Inverso {
    const TDatum* d;
    double lat1, lon1, lat2, lon2, distancia, rumbo;
  } inversos[] = {
      {&wgs84, 46.6666666667, 7.6666666667, 46.5833333333, 7.6666666667, 9263.627, 180.0},
      {&ed50, 40, -3.7, 48.85, 2.35, 1094254.202, 24.0183828283},
  };
  for (const Inverso& c : inversos) {
    double distancia = 0, rumbo = 0;
    ASSERT_TRUE(Geodesica_Inversa(*c.d, c.lat1, c.lon1, c.lat2, c.lon2, distancia, rumbo));
    EXPECT_NEAR(distancia, c.distancia, 1e-3);
    EXPECT_NEAR(rumbo, c.rumbo, 1e-8);
  }
  // One point: no distance, bearing 0. Nearly antipodal points: the series
  // may not converge, and then it says so rather than answering.
  double distancia = -1, rumbo = -1;
  ASSERT_TRUE(Geodesica_Inversa(wgs84, 41.5, 2.25, 41.5, 2.25, distancia, rumbo));
  EXPECT_EQ(distancia, 0);
  EXPECT_EQ(rumbo, 0);
  if (Geodesica_Inversa(wgs84, 0, 0, 0.5, 179.7, distancia, rumbo)) EXPECT_NEAR(distancia, 19944127.421, 1.0);
}

}  // namespace
