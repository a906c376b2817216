#pragma once
// The program's own lighting of surfaces: a base colour scaled by how much a
// surface faces the light. The 3D view, its objects and the shaded relief
// images all light colours this way; OpenGL's own lighting stays off.
#include "Color_ig.h"
#include "Vectores.h"

// The light of a view: an ambient share, the greatest share of direct light,
// and the direction the light comes from (unit length, in the 3D space).
struct TLuzIG {
  double Ambiente = 0.2;
  double Maximo = 1.2;
  vector3D Direccion{0, 0, 1};
};

// The colour scaled in place by ambient + (n · direction)·maximum·(1 − ambient)
// (never below 0; channels truncated and capped at 255, the fourth byte kept).
// A two-sided surface facing away is lit as if it faced the light.
void Luz_Normal(const TLuzIG& luz, TColorIG& color, const vector3D& normal, bool dos_caras);
