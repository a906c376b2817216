#pragma once
// Geodesics on a datum's ellipsoid (Vincenty's direct and inverse problems):
// where a shape is defined by true bearings and ground distances, as airspace
// arcs are, its points must not follow a map grid's scale and convergence.
class TDatum;

// The point at `distancia` metres from (lat, lon) in degrees along the true
// bearing `rumbo` in degrees; false where the series does not converge.
bool Geodesica_Directa(const TDatum& d, double lat, double lon, double rumbo, double distancia, double& lat2,
                       double& lon2);

// The distance in metres and the true bearing in degrees (0..360) from the
// first point to the second; false for nearly antipodal points, where the
// series does not converge.
bool Geodesica_Inversa(const TDatum& d, double lat1, double lon1, double lat2, double lon2, double& distancia,
                       double& rumbo);
