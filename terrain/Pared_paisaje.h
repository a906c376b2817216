#pragma once
// A wall panel: a vertical quadrilateral hanging from a cut edge of the
// terrain down to the base plate ([3D] Altura_Placa_Base_3D), so that a
// cut-out of the ground looks like a block standing on a plate. The grid
// blocks make one per outer side of a quad, the landscape clipping one per
// cut edge. Edges running east-west are light grey, the others dark grey.
#include "Color_ig.h"
#include "Polilineas.h"
#include "Vectores.h"

class IDCOpenGL;
class TProyeccion;

class TPartePared : public TPolilineaCoords {
 public:
  // Below a terrain edge given as a polyline of two coordinates (with their
  // altitudes): the panel keeps its four corners as coordinates and projects
  // them into the 3D space.
  TPartePared(const TPolilineaCoords& arista, const TProyeccion& proyeccion);
  // Below two points already in the 3D space.
  TPartePared(const vector3D& a, const vector3D& b);

  void Pinta(IDCOpenGL& dc) const;

  // Top first end, top second end, bottom second end, bottom first end.
  vector3D esquinas[4];
  TColorIG color = TColorIG::Gris_Oscuro();
};

// The base plate's altitude in metres ([3D] Altura_Placa_Base_3D, -20 without settings).
double Altura_Placa_Base();
