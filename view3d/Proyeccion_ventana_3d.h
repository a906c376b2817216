#pragma once
// The window points of many coordinates under one camera, for the searches
// that ignore visibility (the track point nearest to a window point): the
// model-view and projection matrices, the viewport and the window height are
// read from OpenGL once, and every point is then projected with the
// arithmetic of IDCOpenGL::Proyecta in window mode, without its three matrix
// reads and its depth read per point. The results are the same numbers.
#include "Idc_3d_coords.h"

class TProyeccionVentana3D {
 public:
  // Reads the state of the context (made current first when it has one).
  explicit TProyeccionVentana3D(IDC_3D_Coords& dc);

  // The window point (pixels, y downwards) of a coordinate or of a point of
  // the OpenGL space.
  void Proyecta(const TPuntoCoord& c, vector2D& ventana) const;
  void Proyecta(const vector3D& p, vector2D& ventana) const;

 private:
  const IDC_3D_Coords& dc_;
  double mv_[16] = {};
  double pr_[16] = {};
  int vista_[4] = {-1, -1, 2, 2};
  int alto_ = 0;
};
