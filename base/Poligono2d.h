#pragma once
// Rings of plane points: clipping to an axis-parallel rectangle one
// half-plane at a time, the point-in-ring test and the outward direction at a
// vertex. The ring closes implicitly (the last point joins the first).
#include "Rectangulo2d.h"
#include "Vectores.h"
#include "Vectorq.h"

class TPoligono2D {
 public:
  // Empty (room for 1000 points, growing by 1000).
  TPoligono2D();
  // The four corners of a quadrilateral, in order.
  TPoligono2D(const vector2D& a, const vector2D& b, const vector2D& c, const vector2D& d);
  // A copy of the points (as Copia).
  explicit TPoligono2D(const VectorI<vector2D>& puntos);
  TPoligono2D(const TPoligono2D&) = delete;
  TPoligono2D& operator=(const TPoligono2D&) = delete;

  // Empties this ring and appends a copy of each point of the source, in order
  // (empty slots of the source are skipped).
  void Copia(const VectorI<vector2D>& puntos);

  Vector<vector2D> Puntos;  // owned
};

// Whether the point lies inside the half-plane: axis 0 tests x, 1 tests y;
// side +1 keeps coordinate > value, side -1 keeps coordinate <= value.
bool Lado_Interior(const vector2D& p, int eje, double valor, int lado);

// The point of segment a-b on the line coordinate(eje) = valor; false when the
// segment's extent along that axis is below 1e-6.
bool Corte_Eje(const vector2D& a, const vector2D& b, int eje, double valor, vector2D& out);

// Clips one ring to the half-plane and appends the result (when it has points)
// to the list.
void Recorta_Semiplano(int eje, double valor, const TPoligono2D& anillo, int lado,
                       VectorP<TPoligono2D>& lista);

// Clips every ring of the list; the list then holds only the results, owns
// them, and has deleted the old rings when it owned them.
void Recorta_Semiplano_Lista(int eje, double valor, VectorP<TPoligono2D>& lista, int lado);

// Clips the ring to the rectangle (keeping x left < x <= x right and
// y bottom < y <= y top). The list is emptied first (its rings deleted when it
// owns them) and ends up owning the results. True when a ring remains.
bool Recorta_Rectangulo(const TPoligono2D& anillo, const TRectangulo2D& r,
                        VectorP<TPoligono2D>& lista);

// Unit direction halving the angle at vertex k (for nearly straight vertices
// and vertices that turn the other way, the perpendicular (u.y, -u.x) of the
// incoming edge). (0, 0) for an empty ring or k outside it.
void Bisectriz_Vertice(const TPoligono2D& anillo, int k, vector2D& d);

// As Bisectriz_Vertice, turned to point out of the ring.
void Bisectriz_Exterior(const TPoligono2D& anillo, int k, vector2D& d);

// Even-odd test of a point against the ring (crossings of a ray from the
// point). Rings of fewer than three points contain nothing; a point exactly on
// an edge may fall either way.
bool Punto_Interior(const TPoligono2D& anillo, const vector2D& p);
