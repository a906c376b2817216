#pragma once
// TRectangulo2D: a plane rectangle of doubles used as a bounding box. World
// use: y grows upwards, so a normalised box has xIzq <= xDer, yInf <= ySup.
// The drawing code adds its own operations on top.

struct TRectangulo2D {
  double xIzq, xDer, ySup, yInf;  // x left, x right, y top, y bottom (this order)

  // Widens the box to take in the point.
  void Incluye_Punto(double x, double y) {
    if (x < xIzq) xIzq = x;
    if (x > xDer) xDer = x;
    if (y < yInf) yInf = y;
    if (y > ySup) ySup = y;
  }
};
