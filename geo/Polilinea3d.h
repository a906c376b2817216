#pragma once
// A 3D polyline of owned points in a projected plane (x east, y north, z the
// altitude): the outline of a box in a projection, a line of a landscape to
// be triangulated, the outline of a contour. Besides the points it keeps the
// cumulative horizontal distance of every vertex, recomputed lazily after a
// change, and answers the queries of the triangulation: where a point lies
// along the line, its direction and altitude there, whether the line is
// closed, crosses a segment or itself, or encloses a point.
//
// Altitudes: above -0.5 known; -1 none (may be interpolated along the line);
// -2 (-1.5 or below) a crossing left without altitude, a barrier for the
// marked interpolation.
#include <vector>

#include "Geometria.h"
#include "Vectores.h"
#include "Vectorq.h"

class TPolilinea3D {
 public:
  // The default tolerance of the segment that holds a point.
  static constexpr double Tolerancia_Segmento = 2.1;

  // Small at first: contours and pieces of lines are made by the thousand.
  TPolilinea3D() : Puntos(16, 1000, true) {}
  virtual ~TPolilinea3D() = default;
  TPolilinea3D(const TPolilinea3D&) = delete;
  TPolilinea3D& operator=(const TPolilinea3D&) = delete;

  VectorP<vector3D> Puntos;
  int Tipo = 0;  // the kind of the polyline it was made from
  // The distances must be recomputed (after any change of the points).
  bool Obsoleta = true;

  // Deletes every point.
  void Vacia() {
    Puntos.Vacia();
    Obsoleta = true;
  }
  // Inserts a copy of the point at the index (-1 appends).
  void Anyade_Punto(const vector3D& p, int indice = -1) {
    Puntos.Inserta(new vector3D(p), indice);
    Obsoleta = true;
  }
  int Num_Puntos() const { return Puntos.Num_Elems(); }
  const vector3D& Punto(int i) const { return Puntos.Elem_Const(i); }
  vector3D& Punto(int i) { return Puntos.Elem(i); }

  void Calcula_Distancias();
  double Distancia_Vertice(int i);
  // The first vertex within 0.1 (horizontally) of q, or -1.
  int Indice_Vertice(const vector3D& q) const;
  // q lies on the segment from vertex i - 1 to vertex i within the
  // tolerance (below 0: the default).
  bool Punto_En_Segmento(int i, const vector3D& q, double tolerancia) const;
  // The first vertex of the first segment that holds q, or -1.
  int Indice_Segmento(const vector3D& q, double tolerancia = -1) const;
  // Along the line from its first vertex; an internal error when no segment
  // holds q.
  double Distancia_Origen(const vector3D& q);
  double Distancia_Entre(const vector3D& a, const vector3D& b);
  // a, the vertices strictly between a and b from a to b, and b.
  void Tramo(const vector3D& a, const vector3D& b, TPolilinea3D& salida) const;
  // The unit 3D direction at q, along the vertex order (sentido > 0) or
  // against it; internal errors at the ends and off the line.
  bool Vector_Director(const vector3D& q, int sentido, vector3D& v) const;
  // The altitude at p's horizontal position, or -1. marcado: -2 vertices are
  // barriers; extremos: at an end without altitude, search along the line;
  // sin_altura: accept neighbours without altitude.
  double Altura_Punto(const vector3D& p, bool marcado, bool extremos, bool sin_altura) const;
  bool Tiene_Alturas_Desconocidas() const;
  // At least 3 vertices, the last within 5 of the first.
  bool Es_Cerrada() const;
  // a and b lie within 1 of vertices at consecutive positions.
  bool Son_Consecutivos(const vector3D& a, const vector3D& b) const;
  // The segment a-b crosses a segment of the line strictly inside both.
  bool Cruza_Segmento(const vector3D& a, const vector3D& b) const;
  int Num_Cruces(const vector3D& a, const vector3D& b) const;
  // Odd crossings from the coordinate origin (from a point below and left
  // of the line when the origin lies within its box).
  bool Contiene(const vector3D& p) const;
  bool Contiene_Punto(const vector3D& p) const;
  bool Recta_Segmento(int i, TRecta2D& r) const;
  // The first crossing of two segments strictly inside both, in the order
  // (1, 2), (1, 3) ... (2, 3) ..., segment k from vertex k - 1 to vertex k.
  bool Autocruce(vector2D& punto) const;
  // The same by the plain pairwise scan (the reference of the indexed one).
  bool Autocruce_Directo(vector2D& punto) const;

 private:
  std::vector<double> distancias_;
};
