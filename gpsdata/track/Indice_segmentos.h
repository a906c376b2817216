#pragma once
// A uniform grid over the segments of a chain of plane points, so that the
// searches of a long polyline (nearest point, inside test) look only at the
// segments near the query instead of all of them. Built once for a given set
// of points; the owner rebuilds it when the points change.
#include <cstdint>
#include <vector>

#include "Vectores.h"

class TIndiceSegmentos {
 public:
  // Segment i joins point i-1 and point i (i from 1).
  void Construye(const std::vector<vector2D>& puntos);
  bool Vacio() const { return celdas_x_ == 0; }
  // The segments whose bounding box meets the square of half-side r around
  // q, in increasing order; false when the square covers so much of the grid
  // that a plain scan is as quick (out untouched then).
  bool Segmentos_Cerca(const vector2D& q, double r, std::vector<int>& out) const;
  // Every segment that can meet the segment a-b, in increasing order.
  void Segmentos_En_Recta(const vector2D& a, const vector2D& b, std::vector<int>& out) const;

 private:
  void Celda(const vector2D& p, int& cx, int& cy) const;
  void Anyade_Celda(int cx, int cy, std::vector<int>& out) const;

  double x0_ = 0, y0_ = 0, ancho_ = 1, alto_ = 1;
  int celdas_x_ = 0, celdas_y_ = 0;
  std::vector<uint32_t> inicio_;     // per cell, into segmentos_ (one more at the end)
  std::vector<int32_t> segmentos_;
};
