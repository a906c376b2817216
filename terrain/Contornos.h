#pragma once
// The contours of a landscape: closed regions bounded by pieces of its lines
// between crossings, each later filled with triangles on its own. A contour
// keeps its outline (closed, counter-clockwise, the last point repeating the
// first), which of the outline points are crossings, the lines that bound it
// and its centre and area; the set keeps the contours, drops one found again
// (centre within 2 units) and records the faulty ones.
#include <vector>

#include "Color_ig.h"
#include "Dstring.h"
#include "Intersecciones.h"
#include "Polilineas_3d.h"

class IDCcoord;

// Minus the sum over the segments of (x_k - x_k-1) (y_k-1 + y_k) / 2:
// positive for a counter-clockwise ring.
double Area_Poligono(const TPolilinea3D& p);
// d = u . v when u x v > 0, else -d - 2: from 1 down to -3 as the
// counter-clockwise angle from u to v grows; v along u gives -3.
double Medida_Angulo(const vector2D& u, const vector2D& v);

class TContorno {
 public:
  TContorno() : Polilineas(10, 10, false), Intersecciones(10, 10, false) {}

  // Appends the point unless it lies within 10 (3D) of the last one; then
  // a crossing flag passes to the last point.
  void Anyade_Punto(const vector3D& p, bool cruce);
  // Lists the crossing unless it is listed already.
  void Anyade_Interseccion(TInterseccion* x) {
    if (Intersecciones.Busca(x) < 0) Intersecciones.Inserta(x);
  }
  // The piece of the line from a to b, its points appended without the
  // crossing flag; the line is listed once.
  void Anyade_Tramo(TPolilinea3Drel& linea, const vector3D& a, const vector3D& b, IDCcoord* contexto);
  // The last point takes the first's coordinates; a clockwise outline is
  // reversed, so the area ends positive. Nothing below 3 points.
  void Cierra();
  bool Calcula_Centro();
  bool Es_Lado(const vector3D& a, const vector3D& b) const { return Contorno.Son_Consecutivos(a, b); }
  bool Cruza_Segmento(const vector3D& a, const vector3D& b) const { return Contorno.Cruza_Segmento(a, b); }
  bool Contiene(const vector3D& p) const { return Contorno.Contiene(p); }
  TPolilinea3D& Linea_Contorno() { return Contorno; }
  const TPolilinea3D& Linea_Contorno() const { return Contorno; }
  bool Autocruce(vector2D& punto) const { return Contorno.Autocruce(punto); }
  // At most 2 lines, none used by another contour.
  bool Es_Aislado() const;
  // Filled with the brush, cyan pen; the index (when not negative) 5 pixels
  // right of the centre.
  void Pinta(IDCcoord& contexto, int indice, TColorIG brocha) const;

  vector2D Centro{0, 0};
  VectorP<TPolilinea3Drel> Polilineas;
  VectorP<TInterseccion> Intersecciones;
  double Area = 0;
  TPolilinea3D Contorno;
  std::vector<bool> Cruces;
};

class TCjtoContornos {
 public:
  TCjtoContornos() : Contornos(100, 100, true) {}
  void Vacia() {
    Contornos.Vacia();
    Errores.clear();
  }
  int Num() const { return Contornos.Num_Elems(); }
  TContorno& Contorno(int i) { return Contornos.Elem(i); }
  // Takes the contour unless its centre cannot be computed or lies within 2
  // of another's; false (the caller keeps it) then.
  bool Anyade_Si_Nuevo(TContorno* c);
  // Removes the loop that encloses the others (three contours or more).
  void Quita_Exterior();
  // Counts the uses of the lines; contours of at most two lines that no
  // other contour uses are faults.
  void Comprueba_Aislados();
  // A contour whose outline crosses itself: its index is a fault and the
  // run stops at the crossing.
  void Comprueba_Cruces();
  void Pinta(IDCcoord& contexto) const;
  void Pinta_Errores(IDCcoord& contexto) const;

  VectorP<TContorno> Contornos;
  std::vector<int> Errores;
  DString Error;
};

// The exit at crossing n (arrived from p along line linea, direction r) with
// the smallest counter-clockwise angle from the way back: the sharpest right
// turn. False when r was used already or there is no exit.
bool Elige_Salida(TCjtoIntersecciones& cruces, int n, int p, int linea, int r, int& salida);
// Walks from crossing s in direction d from crossing to crossing until it is
// back at s; false when it cannot go on or takes more than 100 steps.
bool Recorre_Contorno(TCjtoIntersecciones& cruces, int s, int d, TContorno& c, IDCcoord* contexto);
// The contours of the network of lines and crossings (walks start only at
// crossings on the boundary line when there is one).
void Calcula_Contornos(TCjtoPolilineas3D& polilineas, TCjtoIntersecciones& cruces, TCjtoContornos& contornos,
                       IDCcoord* contexto, bool limite);
