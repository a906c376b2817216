#pragma once
// The raster line tracer: it turns a line drawn on a picture (a road, a
// river, a path) into a polyline by walking from a start pixel on it along
// pixels of that pixel's colour, three pixels a step, until it reaches a
// second pixel further along the line.
#include "Color_ig.h"

class TDibIG;
class TPolilinea3D;

// The list holds a start and an end pixel of the picture, at least 10
// pixels apart (else false, the list unchanged); the points of the walk are
// inserted between them (the end stays last). True also when the walk stops
// early; at most 10001 steps.
bool Vectoriza(const TDibIG& imagen, TPolilinea3D& puntos);
// |Δred| + |Δgreen| + |Δblue|.
int Distancia_Color(TColorIG a, TColorIG b);
