#pragma once
// A 3D polyline of owned points: what the coordinate code needs of the
// track and polyline classes (the outline of a box in a projection).
#include "Vectores.h"
#include "Vectorq.h"

class TPolilinea3D {
 public:
  TPolilinea3D() : Puntos(30, 30, true) {}
  virtual ~TPolilinea3D() = default;
  TPolilinea3D(const TPolilinea3D&) = delete;
  TPolilinea3D& operator=(const TPolilinea3D&) = delete;

  VectorP<vector3D> Puntos;
  int Tipo = 0;  // the kind of the polyline it was made from

  // Deletes every point.
  void Vacia() { Puntos.Vacia(); }
  // Appends a copy of the point at the end.
  void Anyade_Punto(const vector3D& p) { Puntos.Inserta(new vector3D(p)); }
  int Num_Puntos() const { return Puntos.Num_Elems(); }
};
