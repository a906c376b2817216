#pragma once
// TRectangulo2D: a plane rectangle of doubles used as a bounding box. World
// use: y grows upwards, so a normalised box has xIzq <= xDer, yInf <= ySup.
// The drawing code adds its own operations on top.
#include <algorithm>

#include "Vectores.h"

struct TRectIG;

struct TRectangulo2D {
  double xIzq, xDer, ySup, yInf;  // x left, x right, y top, y bottom (this order)

  // The box of two corner points.
  static TRectangulo2D TRectangulo2D_Puntos(const vector2D& a, const vector2D& b) {
    return {std::min(a.x, b.x), std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.y, b.y)};
  }

  // Widens the box to take in the point.
  void Incluye_Punto(double x, double y) {
    if (x < xIzq) xIzq = x;
    if (x > xDer) xDer = x;
    if (y < yInf) yInf = y;
    if (y > ySup) ySup = y;
  }
  void Anyade_Punto(double x, double y) { Incluye_Punto(x, y); }
  void Une(const TRectangulo2D& o) {
    Anyade_Punto(o.xIzq, o.yInf);
    Anyade_Punto(o.xDer, o.ySup);
  }
  // The same growth for boxes in pixel space, where the top holds the smaller y.
  void Anyade_Punto_Pantalla(const vector2D& p) {
    xIzq = std::min(xIzq, p.x);
    xDer = std::max(xDer, p.x);
    ySup = std::min(ySup, p.y);
    yInf = std::max(yInf, p.y);
  }
  void Amplia(double dx, double dy) {
    xIzq -= dx;
    xDer += dx;
    yInf -= dy;
    ySup += dy;
  }
  void Normaliza() {
    if (xDer < xIzq) std::swap(xIzq, xDer);
    if (ySup < yInf) std::swap(ySup, yInf);
  }

  // Inside or on a side; the sides may be given in either order.
  bool Contiene(const vector2D& p) const {
    return (p.x - xIzq) * (p.x - xDer) <= 0 && (p.y - ySup) * (p.y - yInf) <= 0;
  }
  // Strictly inside a normalised box.
  bool Contiene_Estricto(double x, double y) const { return xIzq < x && x < xDer && yInf < y && y < ySup; }

  vector2D Esquina_Sup_Izq() const { return {xIzq, ySup}; }
  vector2D Esquina_Sup_Der() const { return {xDer, ySup}; }
  vector2D Esquina_Inf_Izq() const { return {xIzq, yInf}; }
  vector2D Esquina_Inf_Der() const { return {xDer, yInf}; }

  // Each side rounded (Redondea) into (left, top, right, bottom). Rect_ig.h.
  inline TRectIG A_TRect() const;

  // Crossings of the segment a-b with the sides (top, bottom, left, right)
  // inside both; the first into out1, the last later one into out2. Returns
  // how many. Geometria.cpp.
  int Interseccion_Segmento(const vector2D& a, const vector2D& b, vector2D& out1, vector2D& out2) const;
};
