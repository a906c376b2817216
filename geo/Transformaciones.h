#pragma once
// Plane transformations fitted to pairs of points (map calibration: image
// pixels to projected coordinates). The fitted matrix maps a source point to
// its destination with TMatriz3::Transforma_Punto; its third row stays
// (0, 0, 1). Every fit answers false and leaves the result untouched when the
// points cannot fix the transformation.
#include "Vectores.h"

// Chooses the model by the number of pairs: two pairs
// Transformacion_Dos_Puntos, three an exact affine transformation (the first
// two pairs when the three are degenerate), more an affine least-squares fit.
// escalas picks, for two pairs, separate axis scales (true) or a similarity.
bool Calcula_Transformacion(int n, const vector2D* origen, const vector2D* destino, bool escalas,
                            TMatriz3& out);

bool Transformacion_Dos_Puntos(bool escalas, const vector2D* origen, const vector2D* destino,
                               TMatriz3& out);
// X = A x + C, Y = B y + D; a similarity when either pair runs nearly along an
// axis (Par_Degenerado).
bool Transformacion_Escalas(const vector2D* origen, const vector2D* destino, TMatriz3& out);
// X = a x - b y + c, Y = b x + a y + d: rotation, uniform scale and shift.
bool Transformacion_Semejanza(const vector2D* origen, const vector2D* destino, TMatriz3& out);
// Exact through three pairs.
bool Transformacion_Afin(const vector2D* origen, const vector2D* destino, TMatriz3& out);
// Affine least squares over n pairs (normal equations); false for fewer than
// three independent points.
bool Transformacion_Minimos_Cuadrados(const vector2D* origen, const vector2D* destino, TMatriz3& out,
                                      int n);

// The triangle has usable sides that are not nearly parallel.
bool Triangulo_Valido(const vector2D& p0, const vector2D& p1, const vector2D& p2);
// The two points coincide or lie within about 0.57 degrees of an axis, so they
// cannot fix one scale per axis.
bool Par_Degenerado(const vector2D& p0, const vector2D& p1);
