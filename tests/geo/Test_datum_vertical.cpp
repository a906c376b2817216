/*
 * Checks the undulation that Ondulacion_Geoide interpolates between table nodes 10 degrees apart,
 * with one table west and one east of Greenwich. Fixed positions come first, then the joins at the
 * table edges, then positions that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Datum_vertical.h"

namespace {

struct Caso_Geoide {
  double lon, lat, esperado;
  const char* que;
};

TEST(Datum_Vertical, Nodos_E_Interpolacion) {
  // At 5W 45N the point is in the middle of its cell: 51.5 on the south side and 53 on the north
  // side average to 52.25.
  const Caso_Geoide casos[] = {
      {0, 0, 18, "origin: west table, equator row"},
      {5, 45, 48.75, "east: between 40N and 50N, 0 and 10E"},
      {5, -45, 23.75, "east: between 50S and 40S"},
      {-5, 45, 52.25, "west: (52+51)/2 south, (47+59)/2 north"},
      {130, 0, 73, "east node"},
      {-70, -10, 32, "west node"},
      {0, 90, 33, "beyond 80N reads the 80N row"},
      {0, -85, -4, "beyond 80S reads the 80S row"},
      {-10, -80, -8, "exactly 80S"},
      {5, 80, 33.5, "exactly 80N stays inside the table"},
      {180, 0, 22, "180E reads the last column"},
      {-180, 0, 22, "180W reads the last column"},
      {180, 80, 3, "corner of the east table"},
      {-180, -80, -53, "corner of the west table"},
      {175, 80, 2, "next to the corner: (1+3)/2"},
      {200.5, 80, 3, "beyond 180 clamps"},
  };
  for (const auto& c : casos)
    EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(c.lon, c.lat)), c.esperado, 2e-3) << c.que;
}

TEST(Datum_Vertical, Bordes_Continuos) {
  // The edge rows and columns meet the values just inside them.
  for (double lon : {-175.0, -12.5, 3.0, 77.0, 179.0}) {
    // A step of 0.00001 degrees moves an interpolated value by far less than the tolerance, so a
    // larger difference means that the edge was read from the wrong cell.
    EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(lon, 80)), Ondulacion_Geoide(TPuntoCoord(lon, 79.99999)),
                1e-3);
    EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(lon, -80)), Ondulacion_Geoide(TPuntoCoord(lon, -79.99999)),
                1e-3);
  }
  for (double lat : {-75.0, -33.3, 0.0, 41.0, 80.0}) {
    EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(180, lat)), Ondulacion_Geoide(TPuntoCoord(179.99999, lat)),
                1e-3);
    EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(-180, lat)), Ondulacion_Geoide(TPuntoCoord(-179.99999, lat)),
                1e-3);
  }
  // Column 0 is the same in both tables: no step at Greenwich.
  EXPECT_NEAR(Ondulacion_Geoide(TPuntoCoord(0, 33)), Ondulacion_Geoide(TPuntoCoord(1e-9, 33)), 1e-6);
}

TEST(Datum_Vertical, Posicion_No_Numerica) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares false with any limit, so it cannot be clamped as 200.5 is; the answer must be
  // exactly zero.
  EXPECT_EQ(Ondulacion_Geoide(TPuntoCoord(nan, 10)), 0.0);
  EXPECT_EQ(Ondulacion_Geoide(TPuntoCoord(10, std::numeric_limits<double>::infinity())), 0.0);
}

}  // namespace
