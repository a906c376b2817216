#pragma once
// One cell of an elevation grid as a quad of the 3D space: its four corners
// projected with their elevations, a normal per corner (the grid's own, or
// smoothed over the neighbouring cells), the face normal, the centre and the
// area. The DEM blocks of the classic 3D model are made of them.
//
// Corner 0 lies at cell (x1, y1), 1 at (x1 − dx, y1), 2 at (x1 − dx, y1 − dy)
// and 3 at (x1, y1 − dy), with dx = x1 − x0 and dy = y1 − y0.
#include <cstdint>

#include "Color_ig.h"
#include "Vectores.h"

class TProyeccion;
class Tdem;

struct TEsquinaQuad {
  vector3D Punto{0, 0, 0};
  vector3D Normal{0, 0, 1};
  uint8_t Valida = 1;
  TColorIG Color = TColorIG::Blanco();
};

class TQuadProy {
 public:
  TEsquinaQuad Esquinas[4];
  vector3D Normal{0, 0, 1};  // unit, z >= 0
  vector3D Centro{0, 0, 0};
  // Sides on the border of the block: bit 0 first row, 1 last row, 2 last
  // column, 3 first column.
  uint8_t Bordes = 0;
  const Tdem* Dem = nullptr;  // not owned
  TColorIG Color = TColorIG::Blanco();
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  double Area = 1.0;

  // The corners of the cell (Dem and x0 .. y1 set first), projected; cells
  // without data (below -200 m) at elevation 0. False when a corner has no
  // coordinate.
  bool Lee_Dem(const TProyeccion& proyeccion, bool suave);
  // Area and face normal from the corner points.
  void Calcula_Normal();
  // The normal of corner k from the edges to its neighbours a, b, c and d;
  // only the pairs whose both points are valid count.
  void Normal_Esquina(int k, const vector3D* puntos, int a, int b, int c, int d, const bool* validos);
  void Asigna_Bordes(bool primera_fila, bool ultima_fila, bool ultima_columna, bool primera_columna);
  void Limpia_Bordes() { Bordes = 0; }
};
