/*
 * Works out the sun's height in steps: the time gives the ecliptic longitude, that gives right
 * ascension and declination, and sidereal time with the longitude gives the hour angle. Night is a
 * threshold on the resulting height. The trigonometry runs in radians, and the result goes back to
 * degrees.
 */
#include "Sol.h"

#include <cmath>

#include "Punt_coords.h"

namespace {

constexpr double kGrado = 3.14159265358979323846 / 180.0;
// Sunrise and sunset as tables give them: half a disc plus refraction.
constexpr double kAltura_Orto = -0.833;

}  // namespace

double Altura_Sol(const TPuntoCoord& lugar, std::time_t utc) {
  // Days since J2000.0 (2000-01-01 12:00 UTC).
  const double d = double(utc) / 86400.0 - 10957.5;
  const double anomalia = (357.529 + 0.98560028 * d) * kGrado;
  const double media = 280.459 + 0.98564736 * d;
  const double eclip = (media + 1.915 * std::sin(anomalia) + 0.020 * std::sin(2 * anomalia)) * kGrado;
  const double oblicuidad = (23.439 - 0.00000036 * d) * kGrado;
  const double ascension = std::atan2(std::cos(oblicuidad) * std::sin(eclip), std::cos(eclip));
  const double declinacion = std::asin(std::sin(oblicuidad) * std::sin(eclip));
  // Greenwich mean sidereal time, in degrees.
  const double sideral = std::fmod(280.46061837 + 360.98564736629 * d, 360.0);
  // Longitude counts positive eastwards. The angle needs no wrapping, because only its cosine is
  // used.
  const double horario = sideral * kGrado + lugar.Longitud * kGrado - ascension;
  const double lat = lugar.Latitud * kGrado;
  const double s = std::sin(lat) * std::sin(declinacion) + std::cos(lat) * std::cos(declinacion) * std::cos(horario);
  // Rounding can push s just past 1 or -1, where asin would give NaN.
  return std::asin(std::fmax(-1.0, std::fmin(1.0, s))) / kGrado;
}

bool Es_De_Noche(const TPuntoCoord& lugar, std::time_t utc) { return Altura_Sol(lugar, utc) < kAltura_Orto; }
