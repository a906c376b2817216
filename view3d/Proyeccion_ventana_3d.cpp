#include "Proyeccion_ventana_3d.h"

#include <GL/gl.h>

TProyeccionVentana3D::TProyeccionVentana3D(IDC_3D_Coords& dc) : dc_(dc) {
  if (dc.Hay_Contexto()) dc.Activa_Contexto();
  glGetDoublev(GL_MODELVIEW_MATRIX, mv_);
  glGetDoublev(GL_PROJECTION_MATRIX, pr_);
  glGetIntegerv(GL_VIEWPORT, vista_);
  alto_ = dc.Alto();
}

void TProyeccionVentana3D::Proyecta(const TPuntoCoord& c, vector2D& ventana) const {
  vector3D p(0, 0, 0);
  dc_.Coord_a_3D(c, p);
  Proyecta(p, ventana);
}

void TProyeccionVentana3D::Proyecta(const vector3D& p, vector2D& ventana) const {
  // gluProject's steps in its order, so that every point lands on the same
  // pixel as the one-point projection; a point at w 0 stays at (0, 0).
  // The depth row is left out: the window point does not use it.
  const double a[4] = {p.x, p.y, p.z, 1.0};
  double b[4], d[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) b[i] = a[0] * mv_[i] + a[1] * mv_[4 + i] + a[2] * mv_[8 + i] + a[3] * mv_[12 + i];
  for (int i : {0, 1, 3}) d[i] = b[0] * pr_[i] + b[1] * pr_[4 + i] + b[2] * pr_[8 + i] + b[3] * pr_[12 + i];
  double x = 0, y = 0;
  if (d[3] != 0.0) {
    x = (d[0] / d[3]) * 0.5 + 0.5;
    y = (d[1] / d[3]) * 0.5 + 0.5;
    x = x * vista_[2] + vista_[0];
    y = y * vista_[3] + vista_[1];
  }
  ventana = vector2D(x, alto_ - y);
}
