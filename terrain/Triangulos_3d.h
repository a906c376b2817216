#pragma once
// The point, edge and triangle records of the landscape triangulation and the
// small predicates it decides with: which side of an edge a point lies on,
// how two edges meet, where a point lies on an edge, the altitude and normal
// of a triangle. Every test is horizontal (x and y) unless it says otherwise;
// coordinates are in the projected plane of the triangulation, z the altitude.
#include "Color_ig.h"
#include "Geometria.h"
#include "Vectores.h"

// A point of the triangulation: its position in the outline polyline of the
// contour being triangulated, -1 when it is no outline vertex. Two points are
// the same point when their indices are equal.
struct TPuntTr : vector3D {
  TPuntTr() : vector3D(0, 0, 0) {}
  TPuntTr(const TPuntTr& p, int indice) : vector3D(p), Indice(indice) {}
  TPuntTr(const vector3D& v, int indice) : vector3D(v), Indice(indice) {}
  void Asigna(const vector3D& v, int indice) {
    x = v.x, y = v.y, z = v.z;
    Indice = indice;
  }
  bool Mismo_Indice(const TPuntTr& o) const { return Indice == o.Indice; }
  vector2D Plano() const { return vector2D(x, y); }

  int Indice = -1;
};

// Solves a1 x + b1 y = c1, a2 x + b2 y = c2; false (p unchanged) when the
// determinant is below 1e-9 in magnitude.
bool Resuelve_Sistema_2x2(double a1, double b1, double c1, double a2, double b2, double c2, vector2D& p);

// A directed edge; the triangle that produced it lies on its left.
class TArista {
 public:
  TArista() = default;
  TArista(const TPuntTr& p, const TPuntTr& q) { TArista_Puntos(p, q); }
  void TArista_Puntos(const TPuntTr& p, const TPuntTr& q);
  void Asigna(const TPuntTr& p, const TPuntTr& q, int t);
  void Copia(const TArista& o) { *this = o; }
  bool Igual(const TArista& e) const { return P0.Indice == e.P0.Indice && P1.Indice == e.P1.Indice; }
  // 1 the same edge, -1 the same edge reversed, 0 another.
  int Compara(const TArista& e) const;
  // Joins consecutive outline vertices.
  bool Es_Lado_Contorno() const;
  TArista Invertida() const;
  // Swaps the ends unless Punto_A_La_Derecha(q) == derecha.
  void Orienta(const TPuntTr& q, bool derecha);
  // Strictly right of the directed edge (cross product below -1e-9).
  bool Punto_A_La_Derecha(const vector3D& q) const;
  // |Q - P0| + |Q - P1| for a point strictly on the right; -1 otherwise.
  double Distancia_Suma(const vector3D& q) const;
  vector2D Punto_Medio() const;
  vector3D Punto_Medio_3D() const;
  // The line a x + b y = c, computed once; false for a degenerate edge.
  bool Calcula_Recta();
  // Where a point of the edge's line lies: 1 strictly inside, 0 outside, 2
  // at an end (or undecided).
  int Posicion_Punto(const vector2D& p) const;
  // 0 the lines cross outside an edge, 1 strictly inside both, 2 at an end,
  // 3 parallel apart, 4 the same line with the edges apart, 5 the same line
  // touching or overlapping, 7 a degenerate edge. The crossing goes to punto
  // when the lines meet.
  int Interseccion(TArista& e, vector2D* punto = nullptr);

  TPuntTr P0, P1;
  int Triangulo = -1;
  bool Recta_Valida = false;
  double a = 0, b = 0, c = 0;
};

class TTriangulo3D {
 public:
  TTriangulo3D();
  TTriangulo3D(const vector3D& a, const vector3D& b, const vector3D& c) : TTriangulo3D() { TTriangulo3D_Puntos(a, b, c); }
  void TTriangulo3D_Puntos(const vector3D& a, const vector3D& b, const vector3D& c);
  void Copia(const TTriangulo3D& o) { *this = o; }
  // Side 0 p0-p1, side 1 p2-p1, side 2 p0-p2, each turned so that the
  // triangle lies on its left.
  void Lados(TArista& l0, TArista& l1, TArista& l2, int t) const;
  // The sides other than the given edge (either way round): 2, or 3 with all
  // three when none is it.
  int Lados_Sin(const TArista& e, TArista& s1, TArista& s2, TArista& s3, int t) const;
  // The triangle (e.P0, e.P1, q); e1 runs from e.P0 to q, e2 from q to e.P1.
  void Asigna_Arista_Punto(const TArista& e, const TPuntTr& q, TArista& e1, TArista& e2, int t);
  void Rectas_Lados(TRecta2D& r0, TRecta2D& r1, TRecta2D& r2) const;
  // A side of each crosses strictly inside both.
  bool Se_Cruza_Con(const TTriangulo3D& t) const;
  double Area() const;
  // The altitude of the triangle's plane at P's horizontal position.
  double Altura_Punto(const vector3D& p) const;
  // The unit normal pointing up; (0, 0, 1) and false when degenerate.
  bool Normal(vector3D& n) const;
  void Vertice(int k, vector3D& v) const;

  TPuntTr p0, p1, p2;
  TColorIG Color;
  bool Con_Color = false;
  int Indice = -1;
  int Vecinos[3] = {-1, -1, -1};  // across p0-p1, p1-p2, p2-p0
  vector3D Normales[3];
};
