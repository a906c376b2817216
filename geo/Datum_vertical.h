#pragma once
// Height of the geoid above the ellipsoid from a coarse built-in 10-degree
// grid, for receivers that report ellipsoidal altitudes without the geoid
// separation.
#include "Punt_coords.h"

// Geoid separation in metres at the position (bilinear between the grid
// nodes; latitudes beyond 80 degrees read the 80-degree rows).
double Ondulacion_Geoide(const TPuntoCoord& c);
