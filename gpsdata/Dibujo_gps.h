#pragma once
// Small pieces shared by the painters of GPS elements: the selection of a
// stored font record into a drawing context, and the pixel a position is
// drawn at.
#include <cstdint>

#include "Logfont.h"

class IDC;
class IDCcoord;
class TPuntoCoord;
struct TPointIG;

namespace dibujo_gps {

// Selects the font record into the context: its height times the context's
// size factor, underlined when asked (or when the record says so), in the
// configured character set.
void Selecciona_Fuente(IDC& dc, const LOGFONT& fuente, bool subrayado);

// The pixel of a position, rounded to the nearest as the vertices of the
// lines drawn through it are (polylines, route legs, tracks): a mark drawn
// there sits on the line. IDCcoord::Coord_a_Pixel truncates, up to a pixel
// left of and above the line. False, untouched, when it cannot be placed.
bool Pixel_Dibujo(const IDCcoord& dc, const TPuntoCoord& c, TPointIG& p);

}  // namespace dibujo_gps
