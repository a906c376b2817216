/*
 * Solves the two geodesic problems on an ellipsoid by iterating on an auxiliary sphere. Both
 * functions turn latitudes into reduced latitudes, repeat a correction until it changes by no more
 * than 1e-12 radians, and then convert the result back to the ellipsoid. They share no state and
 * read only the semi-axis and the inverse flattening of the datum.
 */
#include "Geodesica.h"

#include <cmath>

#include "Datums.h"

namespace {

constexpr double kRad = M_PI / 180.0;
constexpr int kIteraciones = 200;

}  // namespace

bool Geodesica_Directa(const TDatum& d, double lat, double lon, double rumbo, double distancia, double& lat2,
                       double& lon2) {
  // An inverse flattening of 0 or less means a sphere: f is 0 and b equals a, so u2 and B become
  // 0, A becomes 1 and the corrections vanish.
  const double a = d.a, f = d.Inv_Aplanamiento > 0 ? 1.0 / d.Inv_Aplanamiento : 0.0, b = a * (1 - f);
  const double alfa1 = rumbo * kRad;
  const double sa1 = std::sin(alfa1), ca1 = std::cos(alfa1);
  const double tanU1 = (1 - f) * std::tan(lat * kRad);
  const double cosU1 = 1 / std::sqrt(1 + tanU1 * tanU1), sinU1 = tanU1 * cosU1;
  const double sigma1 = std::atan2(tanU1, ca1);
  // The sine of the geodesic's azimuth at the equator, which is constant along the line.
  const double sinAlfa = cosU1 * sa1, cos2Alfa = 1 - sinAlfa * sinAlfa;
  const double u2 = cos2Alfa * (a * a - b * b) / (b * b);
  const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  // The first estimate is the arc without its correction; the loop adds dSigma to this same base,
  // not to the previous sigma.
  double sigma = distancia / (b * A), sigmaP = 0, cos2Sm = 0, sinS = 0, cosS = 0;
  int i = 0;
  do {
    cos2Sm = std::cos(2 * sigma1 + sigma);
    sinS = std::sin(sigma);
    cosS = std::cos(sigma);
    const double dSigma =
        B * sinS *
        (cos2Sm + B / 4 * (cosS * (-1 + 2 * cos2Sm * cos2Sm) -
                           B / 6 * cos2Sm * (-3 + 4 * sinS * sinS) * (-3 + 4 * cos2Sm * cos2Sm)));
    sigmaP = sigma;
    sigma = distancia / (b * A) + dSigma;
  } while (std::fabs(sigma - sigmaP) > 1e-12 && ++i < kIteraciones);
  // i grows only after a round that has not converged, so it reaches the limit only when the last
  // permitted round failed too. The outputs are then untouched.
  if (i >= kIteraciones) return false;
  const double x = sinU1 * sinS - cosU1 * cosS * ca1;
  const double phi2 = std::atan2(sinU1 * cosS + cosU1 * sinS * ca1, (1 - f) * std::sqrt(sinAlfa * sinAlfa + x * x));
  const double lambda = std::atan2(sinS * sa1, cosU1 * cosS - sinU1 * sinS * ca1);
  const double C = f / 16 * cos2Alfa * (4 + f * (4 - 3 * cos2Alfa));
  const double L =
      lambda - (1 - C) * f * sinAlfa * (sigma + C * sinS * (cos2Sm + C * cosS * (-1 + 2 * cos2Sm * cos2Sm)));
  lat2 = phi2 / kRad;
  // Brings the longitude into -180..180: 179 plus 2 gives -179.
  lon2 = std::remainder(lon + L / kRad, 360.0);
  // A NaN makes the loop's comparison false and ends it early, so it is caught here, after the
  // outputs were written.
  return std::isfinite(lat2) && std::isfinite(lon2);
}

bool Geodesica_Inversa(const TDatum& d, double lat1, double lon1, double lat2, double lon2, double& distancia,
                       double& rumbo) {
  const double a = d.a, f = d.Inv_Aplanamiento > 0 ? 1.0 / d.Inv_Aplanamiento : 0.0, b = a * (1 - f);
  // The short way round: from 179 to -179 the difference is 2 degrees, not -358.
  const double L = std::remainder(lon2 - lon1, 360.0) * kRad;
  const double U1 = std::atan((1 - f) * std::tan(lat1 * kRad)), U2 = std::atan((1 - f) * std::tan(lat2 * kRad));
  const double sinU1 = std::sin(U1), cosU1 = std::cos(U1), sinU2 = std::sin(U2), cosU2 = std::cos(U2);
  double lambda = L, lambdaP = 0, sinS = 0, cosS = 0, sigma = 0, cos2Alfa = 0, cos2Sm = 0;
  int i = 0;
  do {
    const double sinL = std::sin(lambda), cosL = std::cos(lambda);
    sinS = std::sqrt((cosU2 * sinL) * (cosU2 * sinL) +
                     (cosU1 * sinU2 - sinU1 * cosU2 * cosL) * (cosU1 * sinU2 - sinU1 * cosU2 * cosL));
    // Coincident points have no bearing; returning here also avoids the division by sinS below.
    if (sinS == 0) {
      distancia = 0;
      rumbo = 0;
      return true;
    }
    cosS = sinU1 * sinU2 + cosU1 * cosU2 * cosL;
    sigma = std::atan2(sinS, cosS);
    const double sinAlfa = cosU1 * cosU2 * sinL / sinS;
    cos2Alfa = 1 - sinAlfa * sinAlfa;
    // On the equator the term has no meaning and is 0.
    cos2Sm = cos2Alfa != 0 ? cosS - 2 * sinU1 * sinU2 / cos2Alfa : 0;
    const double C = f / 16 * cos2Alfa * (4 + f * (4 - 3 * cos2Alfa));
    lambdaP = lambda;
    // The longitude difference on the sphere, rebuilt from L in each round.
    lambda = L + (1 - C) * f * sinAlfa * (sigma + C * sinS * (cos2Sm + C * cosS * (-1 + 2 * cos2Sm * cos2Sm)));
  } while (std::fabs(lambda - lambdaP) > 1e-12 && ++i < kIteraciones);
  if (i >= kIteraciones) return false;
  const double u2 = cos2Alfa * (a * a - b * b) / (b * b);
  const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const double dSigma =
      B * sinS *
      (cos2Sm + B / 4 * (cosS * (-1 + 2 * cos2Sm * cos2Sm) -
                         B / 6 * cos2Sm * (-3 + 4 * sinS * sinS) * (-3 + 4 * cos2Sm * cos2Sm)));
  distancia = b * A * (sigma - dSigma);
  const double az = std::atan2(cosU2 * std::sin(lambda), cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda)) / kRad;
  // atan2 gives -180..180, so -90 becomes 270.
  rumbo = az < 0 ? az + 360 : az;
  return std::isfinite(distancia);
}
