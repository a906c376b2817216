#pragma once
// The system's plane polygons for set operations: an owning wrapper of one
// clipper polygon. Contour and vertex indices are the caller's to keep inside
// the counts.
#include <cstdint>

#include "Gpc.h"
#include "Rectangulo2d.h"
#include "Vectores.h"

class Tgpc_polygon {
 public:
  Tgpc_polygon();  // 0 contours
  ~Tgpc_polygon();
  Tgpc_polygon(const Tgpc_polygon&) = delete;
  Tgpc_polygon& operator=(const Tgpc_polygon&) = delete;

  // resultado = a (operation) b: 0 difference, 1 intersection, 2 exclusive-or,
  // 3 union. Any of the three may be the same object; what the result held
  // before is freed. Always true; running out of memory throws std::bad_alloc
  // and an unknown code std::invalid_argument.
  static bool Opera(int codigo, Tgpc_polygon& a, Tgpc_polygon& b, Tgpc_polygon& resultado);

  // Exchanges the polygons of the two wrappers.
  void Intercambia(Tgpc_polygon& otro) noexcept;

  // Replaces the polygon by n contours, contour i with cuentas[i] vertices
  // (all (0, 0) until set), without hole flags.
  void Reserva(int n, const int* cuentas);
  void Pon_Vertice(int i, int j, const vector2D& p);

  int Num_Contornos() const;
  int Num_Vertices(int i) const;
  // True when contour i of a result is a hole; false without hole flags.
  bool Es_Agujero(int i) const;
  void Vertice(int i, int j, vector2D& out) const;

  // Moves every vertex of every contour by `distancia` along its outward
  // bisector (inwards when negative). Vertices are moved, none added, so sharp
  // corners are not mitered.
  void Desplaza(double distancia);

  // Replaces the polygon by the rectangle: (x left, y bottom), (x right,
  // y bottom), (x right, y top), (x left, y top).
  void Desde_Rectangulo(const TRectangulo2D& r);
  // The bounding box of all vertices; left as it was without vertices.
  void Rectangulo(TRectangulo2D& r) const;

  ClipPolygon* Registro() { return pol_; }
  const ClipPolygon* Registro() const { return pol_; }

 private:
  ClipPolygon* pol_;
};
