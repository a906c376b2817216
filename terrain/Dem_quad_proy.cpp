/*
 * Turns four grid cells into a projected quad with shading normals. Lee_Dem projects the corners,
 * averages them into Centro, gives each corner a normal and then calls Calcula_Normal, which needs
 * the corner points in place. With smoothing on, the corner normals come from the surrounding
 * cells through Normal_Esquina; otherwise the grid supplies them.
 */
#include "Dem_quad_proy.h"

#include <algorithm>
#include <cmath>

#include "Dem.h"
#include "Proyeccion.h"

namespace {

vector3D Hacia_Arriba(vector3D v) { return v.z < 0 ? v * -1.0 : v; }

}  // namespace

bool TQuadProy::Lee_Dem(const TProyeccion& proyeccion, bool suave) {
  if (!Dem) return false;
  const int dx = x1 - x0, dy = y1 - y0;
  // Corners 0 to 3, then the neighbours 4 to 11 that smoothing reads.
  const int celdas[12][2] = {{x1, y1},          {x1 - dx, y1},          {x1 - dx, y1 - dy}, {x1, y1 - dy},
                             {x1, y1 + dy},     {x1 - dx, y1 + dy},     {x1 - 2 * dx, y1},  {x1 - 2 * dx, y1 - dy},
                             {x1 - dx, y1 - 2 * dy}, {x1, y1 - 2 * dy}, {x1 + dx, y1 - dy}, {x1 + dx, y1}};
  const int n = suave ? 12 : 4;
  vector3D puntos[12];
  for (vector3D& p : puntos) p = vector3D(0, 0, 0);
  bool validos[12] = {};
  for (int i = 0; i < n; ++i) {
    TPuntoCoord c;
    validos[i] = Dem->Coord_Celda(celdas[i][0], celdas[i][1], 1, c);
    if (!validos[i]) {
      // A quad needs its four corners; a missing neighbour only weakens the smoothing.
      if (i < 4) return false;
      continue;
    }
    // Void marks and depths below -200 count as height 0, so they do not pull the quad down.
    if (c.Altitud < -200) c.Altitud = 0;
    validos[i] = proyeccion.Grados_a_Proyeccion(c, puntos[i], -1);
    if (!validos[i] && i < 4) return false;
  }
  Centro = vector3D(0, 0, 0);
  for (int k = 0; k < 4; ++k) {
    Esquinas[k].Punto = puntos[k];
    Centro = Centro + puntos[k] * 0.25;
  }
  if (suave) {
    // The four indices are the neighbours at +dy, -dx, +dx and -dy of the corner.
    Normal_Esquina(0, puntos, 4, 1, 11, 3, validos);
    Normal_Esquina(1, puntos, 5, 6, 0, 2, validos);
    Normal_Esquina(2, puntos, 1, 7, 3, 8, validos);
    Normal_Esquina(3, puntos, 0, 2, 10, 9, validos);
  } else {
    // The grid's own normal, sampled at the quad's step.
    for (int k = 0; k < 4; ++k)
      Esquinas[k].Normal = Dem->Normal_Celda(celdas[k][0], celdas[k][1], &proyeccion, std::abs(dx) * Dem->Dx,
                                             std::abs(dy) * Dem->Dy, 1, std::max(1, std::abs(dx)));
  }
  Calcula_Normal();
  if (Normal.z < 0) Normal = Normal * -1.0;
  return true;
}

void TQuadProy::Calcula_Normal() {
  vector3D u = Esquinas[0].Punto - Esquinas[1].Punto;
  vector3D w = Esquinas[0].Punto - Esquinas[3].Punto;
  // Taken before the sides are normalised: sides of 30 and 20 at right angles give 600. Corner 2
  // plays no part.
  Area = w.Producto_Vectorial(u).Modulo();
  u.Normaliza();
  w.Normaliza();
  Normal = w.Producto_Vectorial(u);
}

void TQuadProy::Normal_Esquina(int k, const vector3D* puntos, int a, int b, int c, int d, const bool* validos) {
  const vector3D& p = puntos[k];
  auto arista = [&](int i) {
    vector3D e = puntos[i] - p;
    if (validos[i]) e.Normaliza();
    return e;
  };
  const vector3D ea = arista(a), eb = arista(b), ec = arista(c), ed = arista(d);
  vector3D suma(0, 0, 0);
  // Pairs go round the corner, so one missing neighbour drops two of the four products. Facing
  // each upwards keeps them from cancelling out.
  if (validos[a] && validos[b]) suma = suma + Hacia_Arriba(eb.Producto_Vectorial(ea));
  if (validos[b] && validos[d]) suma = suma + Hacia_Arriba(ed.Producto_Vectorial(eb));
  if (validos[d] && validos[c]) suma = suma + Hacia_Arriba(ec.Producto_Vectorial(ed));
  if (validos[c] && validos[a]) suma = suma + Hacia_Arriba(ea.Producto_Vectorial(ec));
  suma.Normaliza();
  Esquinas[k].Normal = suma;
}

void TQuadProy::Asigna_Bordes(bool primera_fila, bool ultima_fila, bool ultima_columna, bool primera_columna) {
  // Bits add up over calls and are not cleared here; first row with last column gives 5.
  Bordes |= uint8_t((primera_fila ? 1 : 0) | (ultima_fila ? 2 : 0) | (ultima_columna ? 4 : 0) | (primera_columna ? 8 : 0));
}
