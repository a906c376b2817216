#pragma once
// Clipping of segments and polygons to an axis-parallel box, in doubles: what
// keeps far-away coordinates from reaching the rasteriser.
#include <vector>

#include "Vectores.h"

struct TCajaRecorte {
  double x0, y0, x1, y1;  // x0 <= x1, y0 <= y1
};

// The part of the segment a-b inside the box (borders included) into a and b;
// false when nothing of it is inside.
bool Recorta_Segmento_Caja(vector2D& a, vector2D& b, const TCajaRecorte& caja);

// The polygon clipped to the box, one pass per side. A polygon that leaves the
// box and comes back stays one outline with edges along the border, which
// fills exactly the inside part under either fill rule. Empty when nothing is
// inside.
std::vector<vector2D> Recorta_Poligono_Caja(const vector2D* puntos, int n, const TCajaRecorte& caja);
