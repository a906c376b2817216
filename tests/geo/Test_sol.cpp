// Day and night by the sun: sunrise and sunset as the almanacs publish them
// for a few places and dates, with the midnight sun and the polar night.
#include <gtest/gtest.h>

#include <ctime>

#include "Punt_coords.h"
#include "Sol.h"

namespace {

std::time_t Utc(int anyo, int mes, int dia, int hora, int minuto) {
  std::tm t{};
  t.tm_year = anyo - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = hora;
  t.tm_min = minuto;
  return timegm(&t);
}

// Published sunrise and sunset (local times turned to UTC); three minutes
// either side each one must be on its side of the line.
TEST(Sol, NightBeginsAtSunsetAndEndsAtSunrise) {
  struct Caso {
    const char* lugar;
    double lat, lon;
    int anyo, mes, dia;
    int orto_h, orto_m;    // UTC
    int ocaso_h, ocaso_m;  // UTC
  } casos[] = {
      {"London, summer solstice", 51.5074, -0.1278, 2026, 6, 21, 3, 43, 20, 21},
      {"Madrid, January", 40.4168, -3.7038, 2026, 1, 15, 7, 37, 17, 13},
      // Sunset in UTC comes before sunrise on the same UTC day.
      {"Sydney, December", -33.8688, 151.2093, 2026, 12, 21, 18, 41, 9, 5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lugar);
    const TPuntoCoord p(c.lon, c.lat);
    const std::time_t orto = Utc(c.anyo, c.mes, c.dia, c.orto_h, c.orto_m);
    const std::time_t ocaso = Utc(c.anyo, c.mes, c.dia, c.ocaso_h, c.ocaso_m);
    EXPECT_TRUE(Es_De_Noche(p, orto - 180));
    EXPECT_FALSE(Es_De_Noche(p, orto + 180));
    EXPECT_FALSE(Es_De_Noche(p, ocaso - 180));
    EXPECT_TRUE(Es_De_Noche(p, ocaso + 180));
  }
}

TEST(Sol, MidnightSunAndPolarNight) {
  const TPuntoCoord tromso(18.96, 69.65);
  // 01:00 local in June: the sun stays above the horizon.
  EXPECT_GT(Altura_Sol(tromso, Utc(2026, 6, 21, 23, 0)), 2.5);
  EXPECT_FALSE(Es_De_Noche(tromso, Utc(2026, 6, 21, 23, 0)));
  // Noon in December: it does not rise.
  EXPECT_LT(Altura_Sol(tromso, Utc(2026, 12, 21, 11, 0)), -2.5);
  EXPECT_TRUE(Es_De_Noche(tromso, Utc(2026, 12, 21, 11, 0)));
}

// At the equinox on the equator the sun passes overhead near noon and stands
// under the feet at midnight.
TEST(Sol, TheSunAtTheEquinoxOnTheEquator) {
  const TPuntoCoord origen(0, 0);
  EXPECT_GT(Altura_Sol(origen, Utc(2026, 3, 20, 12, 7)), 89.0);
  EXPECT_LT(Altura_Sol(origen, Utc(2026, 3, 20, 0, 7)), -89.0);
}

}  // namespace
