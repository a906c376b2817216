#pragma once
class IDC_Senderix;
class TRectCoord;

// The context's zoom to a zone measures it in ground metres, which a projection
// that stretches away from its origin (Mercator by 1.34 at 41.5 degrees) does
// not keep: the zone would overflow the view. This second step fits the zone's
// projected corners into the view, times `margen` (1: edge to edge).
void Ajusta_Esquinas(IDC_Senderix& dc, const TRectCoord& r, double margen);
