#pragma once
// The auxiliary vectors of a polyline set (polylines of kind 8): each one's
// first and last points are a displacement pair.

class TCjtoPolilineasCoords;

// The set's polylines (the vectors aside) move so that the first point of
// each vector goes to its last, in longitude and latitude: one vector
// translates, two also rotate and scale, three or more give the affine fit
// of least squares (points in a line: the first two). False when no vector
// has a point.
bool Desplaza_Con_Vectores(TCjtoPolilineasCoords& cjto);
