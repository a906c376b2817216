#pragma once
// Lines, segments, intervals, polylines and planes, and their intersections.
//
// Every test compares against fixed absolute tolerances; the segment-position
// test switches to much smaller ones for short segments near the origin,
// where coordinates in degrees live. Routines report failure through their
// result and never throw; an output not written on failure keeps its value.
#include <cmath>

#include "Vectores.h"
#include "Vectorq.h"

// ---------------------------------------------------------------------------
// Plane

// The segment from origen to origen + direccion, or the infinite line through
// it where a routine says so.
struct TRecta2D {
  vector2D origen, direccion;

  TRecta2D() = default;
  TRecta2D(const vector2D& o, const vector2D& d) : origen(o), direccion(d) {}

  vector2D Fin() const { return origen.Suma(direccion); }
  // Punto_En_Recta (*this, p, tol).
  inline int Punto_En_Recta(const vector2D& p, double tol = -1.0) const;
};

// origin = a, direction = b - a.
inline void Crea_Recta_Dos_Puntos(TRecta2D& out, const vector2D& a, const vector2D& b) {
  out.origen = a;
  out.direccion = b.Resta(a);
}

// Where P lies on the segment A-B, P being known to lie on its line:
// 1 strictly between A and B, 0 beyond an end, 2 at an end or undecided.
// tol > 0 replaces the end tolerance (1e-10, or 1e-18 for a segment shorter
// than 1 with |A.x| < 100); the product tolerance is 1e-5 (1e-12 there).
inline int Posicion_En_Segmento(const vector2D& A, const vector2D& P, const vector2D& B, double tol) {
  double tol_long = 1e-10, tol_prod = 1e-5;
  if (A.Distancia2(B) < 1.0 && std::fabs(A.x) < 100.0) {
    tol_long = 1e-18;
    tol_prod = 1e-12;
  }
  if (tol > 0) tol_long = tol;
  vector2D ap = A.Resta(P), bp = B.Resta(P);
  if (std::fabs(ap.x) + std::fabs(ap.y) < tol_long || std::fabs(bp.x) + std::fabs(bp.y) < tol_long) return 2;
  double q = ap.Producto_Escalar(bp);
  if (q < -tol_prod) return 1;
  if (q < tol_prod) return 2;
  return 0;
}

inline int Punto_En_Recta(const TRecta2D& r, const vector2D& p, double tol) {
  return Posicion_En_Segmento(r.origen, p, r.Fin(), tol);
}

inline int TRecta2D::Punto_En_Recta(const vector2D& p, double tol) const { return ::Punto_En_Recta(*this, p, tol); }

// Crossing of two lines: 0 none (a direction shorter than 1e-9, or parallel
// without a common end within tol), 1 inside both segments, 2 outside at
// least one, 3 touching (at an end, or collinear with a common end within
// tol). X is written for 1, 2 and 3. tol <= 0 selects the default end
// tolerances (and parallel lines then never touch).
int Interseccion_Rectas(const TRecta2D& r1, const TRecta2D& r2, vector2D& X, double tol);

// Distance from P to the segment A-B when the foot of the perpendicular lies
// strictly inside it (the foot is written to *pie when given), 0 for a point
// on the segment or at an end, -1 when the foot lies outside.
double Distancia_Punto_Segmento(const vector2D& P, const vector2D& A, const vector2D& B, vector2D* pie);

inline double Distancia_Punto_Segmento_Pie(const vector2D& P, const vector2D& A, const vector2D& B, vector2D& pie) {
  return Distancia_Punto_Segmento(P, A, B, &pie);
}

inline double Distancia_Punto_Recta(const vector2D& P, const TRecta2D& r, vector2D* pie) {
  return Distancia_Punto_Segmento(P, r.origen, r.Fin(), pie);
}

// Foot of the perpendicular from P; true only when it lies strictly inside the
// segment, P lies on the side (-d.y, d.x) points to, closer than |d|. pie is
// set to (0, 0) first.
bool Proyecta_Punto_Recta(const TRecta2D& r, const vector2D& P, vector2D& pie);

// d x (P - o) > 1e-9: P lies strictly to the left of the direction.
inline bool Punto_Lado_Recta(const TRecta2D& r, const vector2D& P) {
  return r.direccion.Producto_Vectorial(P.Resta(r.origen)) > 1e-9;
}

// A closed interval, bajo <= alto.
struct TIntervalo {
  double bajo, alto;
  TIntervalo() = default;
  TIntervalo(double a, double b);
};

// The common part of two intervals (touching ones meet in a point); false
// when they do not meet.
bool Interseca_Intervalos(const TIntervalo& I, const TIntervalo& J, TIntervalo& out);

// For two collinear segments, their common part as a segment on r1's line;
// false when they do not overlap or r1 is shorter than 1e-9.
bool Solape_Rectas(const TRecta2D& r1, const TRecta2D& r2, TRecta2D& out);

// Within the +-32000 that screen coordinates may take.
inline bool Cabe_En_Pantalla(const vector2D& v) { return std::fabs(v.x) <= 32000 && std::fabs(v.y) <= 32000; }

// A linear map y = pendiente * x + desplazamiento from [x1, x2] onto [y1, y2].
struct TTranformacionIntervals {
  double pendiente = 0.0, desplazamiento = 0.0;
  TTranformacionIntervals() = default;
  TTranformacionIntervals(double x1, double x2, double y1, double y2);
};

// The map taking x1 to y1 and x2 to y2; both coefficients 0 when
// |(x1 - x2) * (y1 - y2)| < 0.00001.
void Recta_Por_Puntos(TTranformacionIntervals& out, double x1, double x2, double y1, double y2);

inline double Evalua_Recta(const TTranformacionIntervals& r, double x) { return r.pendiente * x + r.desplazamiento; }

inline TTranformacionIntervals::TTranformacionIntervals(double x1, double x2, double y1, double y2) {
  Recta_Por_Puntos(*this, x1, x2, y1, y2);
}

// ---------------------------------------------------------------------------
// Polylines: any owning vector of vector2D pointers of the VectorI family
// (Vector<vector2D>, TPoliLinea2D ...). Points appended are heap copies the
// vector then owns. Empty slots are skipped.

// A plane polyline of owned points (initial capacity 30, growth 30).
class TPoliLinea2D : public VectorP<vector2D> {
 public:
  TPoliLinea2D() : VectorP<vector2D>(30, 30, true) {}
};

// Appends a copy of p at the end.
void Anyade_Punto(VectorI<vector2D>& v, const vector2D& p);
// Appends copies of the other's points in index order.
void Anyade_Puntos(VectorI<vector2D>& v, const VectorI<vector2D>& otro);
// Reverses the order (slot i with slot n-1-i); returns the number of swaps, n / 2.
int Invierte_Puntos(VectorI<vector2D>& v);
// Appends a copy of the first point, when there is one.
void Cierra_Puntos(VectorI<vector2D>& v);

// 1 when some polyline segment crosses the line inside both segments
// (Interseccion_Rectas code 1, default tolerances), the crossing in out;
// else 0, and out may hold where an earlier segment's extension crossed.
int Corte_Con_Recta(const VectorI<vector2D>& puntos, const TRecta2D& r, vector2D& out);
// The first two such crossings in polyline order; returns how many (0, 1, 2).
int Cortes_Con_Recta(const VectorI<vector2D>& puntos, const TRecta2D& r, vector2D& primero, vector2D& segundo);

// ---------------------------------------------------------------------------
// Space

struct TRecta3D {
  vector3D origen, direccion;
  TRecta3D() = default;
  TRecta3D(const vector3D& o, const vector3D& d) : origen(o), direccion(d) {}
};

// A point on the plane and a normal of any length.
struct TPlano3D {
  vector3D punto, normal;
  TPlano3D() = default;
  TPlano3D(const vector3D& p, const vector3D& n) : punto(p), normal(n) {}
};

inline void Crea_Recta3D_Dos_Puntos(TRecta3D& out, const vector3D& a, const vector3D& b) {
  out.origen = a;
  out.direccion = b.Resta(a);
}

// Normal form n . X + d = 0 with a unit n (a zero normal stays zero).
inline void Plano_Normalizado(const TPlano3D& p, vector3D& n, double& d) {
  n = p.normal;
  n.Normaliza();
  d = p.punto.Opuesto().Producto_Escalar(n);
}

// Two planes in normal form whose intersection is the line.
void Planos_De_Recta3D(const TRecta3D& r, vector3D& na, double& da, vector3D& nb, double& db);

// The point where the line through a and b meets the plane; false (nothing
// written) when the line is parallel to the plane or degenerate.
bool Interseccion_Plano_Recta(const TPlano3D& plano, const vector3D& a, const vector3D& b, vector3D& out);

// The shortest segment from line 1 to line 2; false for parallel lines.
bool Perpendicular_Comun(TRecta3D& out, const TRecta3D& r1, const TRecta3D& r2);

// Distance from P to the infinite line; -1 for a line without direction.
double Distancia_Punto_Recta3D(const vector3D& P, const TRecta3D& r);
