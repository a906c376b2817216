/*
 * Projects the four corners of a zone, takes the box around them and zooms the view about its
 * centre so that the box fits; if a conversion fails, the zoom stays as it was.
 */
#include "Ajuste_esquinas.h"

#include <algorithm>

#include "Idc_senderix.h"
#include "Rect_coord.h"

void Ajusta_Esquinas(IDC_Senderix& dc, const TRectCoord& r, double margen) {
  TPuntoCoord c1, c2;
  r.Esquina_1(c1);
  r.Esquina_2(c2);
  const TPuntoCoord esquinas[4] = {c1, c2, TPuntoCoord(c1.Longitud, c2.Latitud), TPuntoCoord(c2.Longitud, c1.Latitud)};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TPuntoCoord& c : esquinas) {
    vector2D d;
    if (!dc.Coord_a_Vector2D(c, d)) return;
    x0 = std::min(x0, d.x);
    y0 = std::min(y0, d.y);
    x1 = std::max(x1, d.x);
    y1 = std::max(y1, d.y);
  }
  const double w = dc.Rect_Vista.Ancho(), h = dc.Rect_Vista.Alto();
  const double bw = x1 - x0, bh = y1 - y0;
  if (w < 1 || h < 1 || (bw < 1 && bh < 1)) return;
  // The tighter side decides: a 400 x 100 box in an 800 x 600 view gives min(2, 6) = 2. A side
  // under 1 is ignored through 1e300.
  const double factor = margen * std::min(bw < 1 ? 1e300 : w / bw, bh < 1 ? 1e300 : h / bh);
  TPuntoCoord centro;
  if (!dc.Vector2D_a_Coord(vector2D((x0 + x1) / 2, (y0 + y1) / 2), centro)) return;
  dc.Zoom_Escala_Centro(centro, dc.Escala_Zoom * factor);
}
