// A landscape cut to the rectangle of the 3D model area: triangles inside
// are copied, those across the border are split along the rectangle's sides
// until only pieces inside remain, and every cut along a side becomes a wall
// panel. The work happens in the projected plane, altitudes from each
// triangle's own plane.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Geometria.h"
#include "Pared_paisaje.h"
#include "Polilinea3d.h"
#include "Polilineas.h"
#include "Proyeccion.h"
#include "Tin.h"
#include "Triangulos_3d.h"

namespace {

// Recorta_Triangulo drops a smaller piece before copying or splitting it, inside or not, which
// also keeps slivers from being split again and again.
constexpr double kArea_Minima_Pieza = 10.0;  // square units of the projection

// Lifts a plane point onto the triangle's plane, extended beyond its sides if need be.
// Altura_Punto does not read the z it is given, so the 0 here has no effect.
vector3D En_Plano(const TTriangulo3D& t, const vector2D& p) {
  return vector3D(p.x, p.y, t.Altura_Punto(vector3D(p.x, p.y, 0)));
}

// Strictly inside: every side sees the point on the same side, none on it.
bool Dentro_Estricto(const TTriangulo3D& t, const vector3D& p) {
  const vector3D* v[3] = {&t.p0, &t.p1, &t.p2};
  int signo = 0;
  for (int k = 0; k < 3; ++k) {
    const vector3D& a = *v[k];
    const vector3D& b = *v[(k + 1) % 3];
    const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // A point within 1e-9 of a side's line is not inside, so a rectangle corner lying on a side
    // does not make the triangle a holder of the rectangle.
    if (std::fabs(c) <= 1e-9) return false;
    const int s = c > 0 ? 1 : -1;
    // Only agreement between the signs counts, so the triangle may run clockwise or
    // counterclockwise.
    if (signo != 0 && s != signo) return false;
    signo = s;
  }
  return true;
}

// The new polyline belongs to the caller; the calls here pass it straight into a list of cuts.
TPolilinea3D* Corte(const vector3D& a, const vector3D& b) {
  auto* c = new TPolilinea3D();
  c->Anyade_Punto(a);
  c->Anyade_Punto(b);
  return c;
}

}  // namespace

// Returns 1 with all three vertices inside, 2 when the triangle straddles the border and 0 when no
// vertex is inside and no side crosses. The 0 also covers a triangle around the whole rectangle,
// so the caller has to test for that before discarding it.
int Clasifica_Triangulo(const TPolilinea3D& borde, const TTriangulo3D& t) {
  int n = 0;
  for (const vector3D* p : {static_cast<const vector3D*>(&t.p0), static_cast<const vector3D*>(&t.p1),
                            static_cast<const vector3D*>(&t.p2)})
    n += borde.Contiene_Punto(*p) ? 1 : 0;
  if (n == 3) return 1;
  if (n > 0) return 2;
  if (borde.Cruza_Segmento(t.p0, t.p1) || borde.Cruza_Segmento(t.p1, t.p2)) return 2;
  if (borde.Cruza_Segmento(t.p2, t.p0)) return 2;
  return 0;
}

// Splits t in three along the line of one rectangle side. On true the pieces are in the queue and
// replace t; on false neither the queue nor the cuts have changed, so the caller can try the next
// side with the same t.
bool Parte_Por_Recta(const TTriangulo3D& t, const TRecta2D& lado, VectorP<TTriangulo3D>& cola,
                     VectorP<TPolilinea3D>& cortes) {
  // The side is lengthened by its own length at both ends: from (0,0) with direction (100,0) it
  // becomes a line from x = -100 to x = 200. A triangle sticking out past a corner can then still
  // be cut right across.
  const TRecta2D largo(lado.origen.Resta(lado.direccion), lado.direccion * 3.0);
  TRecta2D s[3];
  t.Rectas_Lados(s[0], s[1], s[2]);
  std::vector<vector2D> puntos;
  for (const TRecta2D& r : s) {
    vector2D x(0, 0);
    const int codigo = Interseccion_Rectas(largo, r, x, -1.0);
    if (codigo == 1 || (codigo > 1 && r.Punto_En_Recta(x) != 0)) puntos.push_back(x);
  }
  // A usable cut needs exactly two points at least 1 unit apart; anything else would give
  // degenerate pieces.
  if (puntos.size() != 2 || puntos[0].Distancia(puntos[1]) < 1.0) return false;
  const TPuntTr* v[3] = {&t.p0, &t.p1, &t.p2};
  std::vector<const TPuntTr*> primero, segundo;
  for (const TPuntTr* p : v) {
    // The sign of the cross product tells on which side of the line the vertex lies; one on the
    // line itself, within 1e-9, goes to segundo.
    const vector2D hacia = lado.origen.Resta(p->Plano());
    (lado.direccion.Producto_Vectorial(hacia) < -1e-9 ? primero : segundo).push_back(p);
  }
  // A cut through two sides leaves one vertex alone and a pair opposite; a 3 to 0 split cannot be
  // cut into the pieces below.
  const TPuntTr* solo;
  const TPuntTr* par[2];
  if (primero.size() == 1 && segundo.size() == 2) {
    solo = primero[0], par[0] = segundo[0], par[1] = segundo[1];
  } else if (primero.size() == 2 && segundo.size() == 1) {
    solo = segundo[0], par[0] = primero[0], par[1] = primero[1];
  } else {
    return false;
  }
  const vector3D p1 = En_Plano(t, puntos[0]), p2 = En_Plano(t, puntos[1]);
  // The part of the cut that lies on the side itself closes the model's edge.
  const double d2 = lado.direccion.Producto_Escalar(lado.direccion);
  // A side of zero length has no direction to measure along, and the guard avoids dividing by
  // zero.
  if (d2 > 0) {
    double a = vector2D(p1.x, p1.y).Resta(lado.origen).Producto_Escalar(lado.direccion) / d2;
    double b = vector2D(p2.x, p2.y).Resta(lado.origen).Producto_Escalar(lado.direccion) / d2;
    if (a > b) std::swap(a, b);
    // The positions are fractions of the side: on a side 100 long, a cut from 40 to 130 gives 0.4
    // and 1.3, clipped to 0.4 and 1.0, so the wall runs from 40 to 100. A cut wholly on the
    // lengthened part ends with b <= a and makes no wall.
    a = std::max(a, 0.0), b = std::min(b, 1.0);
    if (b > a)
      cortes.Inserta(Corte(En_Plano(t, lado.origen.Suma(lado.direccion * a)),
                           En_Plano(t, lado.origen.Suma(lado.direccion * b))));
  }
  cola.Inserta(new TTriangulo3D(p1, p2, *solo));
  cola.Inserta(new TTriangulo3D(p1, p2, *par[0]));
  // The four-sided rest needs a diagonal. If p1 lies on the side from solo to par[0], the triangle
  // p1, par[0], par[1] would overlap its neighbour, because p1-par[1] crosses p2-par[0]; p2 is
  // then the right corner for the last piece.
  const TTriangulo3D prueba(p1, *par[0], *par[1]), vecino(p1, p2, *par[0]);
  const vector3D x = prueba.Se_Cruza_Con(vecino) ? p2 : p1;
  cola.Inserta(new TTriangulo3D(x, *par[0], *par[1]));
  return true;
}

// Returns the number of pieces added to triangulos, 0 also when the triangle or a corner cannot be
// converted to the plane.
int Ttin::Recorta_Triangulo(int indice, const TRectCoord& rect, VectorP<TTriangulo>& triangulos,
                            VectorP<TPolilineaCoords>& polilineas, const TProyeccion& proyeccion) {
  TTriangulo3D original;
  if (!Triangulos.Elem(indice).A_Triangulo3D(original, proyeccion)) return 0;
  TPuntoCoord esquinas[4];
  rect.Esquinas(esquinas);
  TPolilinea3D borde;
  // The fifth step repeats the first corner, closing the outline so that segments 0 to 3 are its
  // four sides.
  for (int k = 0; k <= 4; ++k) {
    vector2D xy;
    if (!proyeccion.Grados_a_XY(esquinas[k % 4], xy, -1)) return 0;
    borde.Anyade_Punto(vector3D(xy.x, xy.y, 0));
  }
  VectorP<TTriangulo3D> cola(10, 10, true), dentro(10, 10, true);
  VectorP<TPolilinea3D> cortes(10, 10, true);
  cola.Inserta(new TTriangulo3D(original));
  while (cola.Num_Elems() > 0) {
    std::unique_ptr<TTriangulo3D> t(cola.Quita_Elem(cola.Primer_Indice()));
    const int clase = Clasifica_Triangulo(borde, *t);
    if (clase == 0) {
      // A triangle holding the whole rectangle: no corner inside, no side
      // across. The rectangle itself is its inside part, closed on all four
      // sides; cutting it along the lengthened sides would give points
      // beyond them.
      bool contiene = false;
      for (int k = 0; k < 4; ++k) contiene = contiene || Dentro_Estricto(*t, borde.Punto(k));
      if (contiene) {
        vector3D r[4];
        for (int k = 0; k < 4; ++k) r[k] = En_Plano(*t, vector2D(borde.Punto(k).x, borde.Punto(k).y));
        dentro.Inserta(new TTriangulo3D(r[0], r[1], r[2]));
        dentro.Inserta(new TTriangulo3D(r[0], r[2], r[3]));
        for (int k = 0; k < 4; ++k) cortes.Inserta(Corte(r[k], r[(k + 1) % 4]));
      }
      continue;
    }
    if (t->Area() < kArea_Minima_Pieza) continue;
    if (clase == 1) {
      // Ownership passes to the list of inside pieces; on the other paths t is deleted at the end
      // of the round.
      dentro.Inserta(t.release());
      continue;
    }
    // The first side that splits the piece ends the search. Its parts are classified afresh from
    // the queue, and the remaining sides get their turn then.
    for (int k = 0; k < 4; ++k) {
      TRecta2D lado;
      if (borde.Recta_Segmento(k, lado) && Parte_Por_Recta(*t, lado, cola, cortes)) break;
    }
  }
  int n = 0;
  for (TTriangulo3D* t : dentro) {
    auto* nuevo = new TTriangulo();
    // A triangle that was never split may still carry the normals and colour of the original; the
    // reset gives all pieces the same state.
    for (vector3D& normal : t->Normales) normal = vector3D(0, 0, 1);
    t->Con_Color = false;
    nuevo->Asigna_Triangulo3D(*t, proyeccion);
    triangulos.Inserta(nuevo);
    ++n;
  }
  for (TPolilinea3D* c : cortes) {
    auto* p = new TPolilineaCoords(nullptr);
    p->Puntos_De_Plano(*c, proyeccion.Proyeccion());
    polilineas.Inserta(p);
  }
  return n;
}

void Ttin::Recorta(VectorP<TTriangulo>& triangulos, const TRectCoord& rect, VectorP<TPartePared>& paredes,
                   const TProyeccion& proyeccion) {
  for (int i = Triangulos.Primer_Indice(); i < Triangulos.Primer_Indice() + Triangulos.Num_Elems(); ++i) {
    if (!Triangulos.Existe(i)) continue;
    const TTriangulo& t = Triangulos.Elem(i);
    int dentro = 0;
    for (const TPuntoUTM& v : t.Vertices) {
      TPuntoCoord c;
      // A vertex that cannot be converted counts as outside, so its triangle takes the cutting
      // route instead of being copied whole.
      if (c.Asigna_UTM(v) && rect.Contiene(c)) ++dentro;
    }
    if (dentro == 3) {
      triangulos.Inserta(new TTriangulo(t));
      continue;
    }
    VectorP<TTriangulo> piezas(10, 10, true);
    VectorP<TPolilineaCoords> cortes(10, 10, true);
    Recorta_Triangulo(i, rect, piezas, cortes, proyeccion);
    // The pieces live in lists local to this round, so the caller's lists receive copies.
    for (TTriangulo* p : piezas) triangulos.Inserta(new TTriangulo(*p));
    for (TPolilineaCoords* c : cortes) paredes.Inserta(new TPartePared(*c, proyeccion));
  }
}
