// The grid cut into projected blocks and closed by walls for the classic 3D
// model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "Dem.h"
#include "Dem_quad_proy.h"
#include "Pared_paisaje.h"

// Walks the clamped cell range in steps of one block, identifying each block by its end cell;
// neighbouring blocks share their border cells, so the surface has no seams between them.
bool Tdem::Crea_Quads(VectorP<TQuadProy>& quads, const TRectCoord& rect, VectorP<TPartePared>& paredes,
                      const TProyeccion& proyeccion, int /*valor*/, bool subdivide, int num_bloques) {
  try {
    int c0, c1, r0, r1;
    if (!Rango_Celdas(rect, true, c0, c1, r0, r1)) return false;
    int sx = 1, sy = 1;
    if (subdivide) {
      // Blocks per side, at least the root of 10: for 100 blocks over 200 columns, n is 10 and sx
      // 20.
      const double n = std::sqrt(double(std::max(num_bloques, 10)));
      sx = std::max(1, int((c1 - c0) / n + 0.5));
      sy = std::max(1, int((r1 - r0) / n + 0.5));
    }
    // A block reaches back sx columns and sy rows from its end cell.
    c1 = std::min(c1 + sx, Num_Columnas - 1);
    // The extra step lets the last block reach the range's original end when the step does not
    // divide it evenly, unless the grid ends first.
    r1 = std::min(r1 + sy, Num_Filas - 1);
    // Keeps x0 = ce - sx from going negative.
    c0 = std::max(c0, sx);
    r0 = std::max(r0, sy);
    for (int re = r0; re <= r1; re += sy)
      for (int ce = c0; ce <= c1; ce += sx) {
        const bool primera_fila = re == r0, ultima_fila = re + sy >= r1;
        const bool primera_columna = ce == c0, ultima_columna = ce + sx >= c1;
        auto q = std::make_unique<TQuadProy>();
        q->Dem = this;
        q->x0 = ce - sx;
        q->x1 = ce;
        q->y0 = re - sy;
        q->y1 = re;
        // A block that cannot be read is freed here and gets no walls.
        if (!q->Lee_Dem(proyeccion, true)) continue;
        q->Asigna_Bordes(primera_fila, ultima_fila, ultima_columna, primera_columna);
        TQuadProy* quad = q.release();
        quads.Inserta(quad);
        Crea_Paredes_Quad(*quad, primera_fila, ultima_fila, primera_columna, ultima_columna, paredes);
      }
    return true;
  } catch (...) {
    return false;
  }
}

void Tdem::Crea_Paredes_Quad(const TQuadProy& quad, bool primera_fila, bool ultima_fila, bool primera_columna,
                             bool ultima_columna, VectorP<TPartePared>& paredes) {
  // The flags are independent: a corner block gets two walls, a lone block four.
  auto pared = [&](int a, int b) {
    paredes.Inserta(new TPartePared(quad.Esquinas[a].Punto, quad.Esquinas[b].Punto));
  };
  if (primera_fila) pared(2, 3);
  if (ultima_fila) pared(0, 1);
  if (primera_columna) pared(1, 2);
  if (ultima_columna) pared(0, 3);
}
