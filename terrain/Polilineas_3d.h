#pragma once
// The lines of a landscape to be triangulated: each source line (level line,
// break line, river, closed line) as a TPolilinea3Drel in the projected plane
// of the run, with the crossings found on it and which of its vertices are
// crossings that must stay; and the set of all of them with the preparation
// steps of a triangulation: closed lines split in two, self-crossings
// checked, crossings inserted and close vertices thinned. A fault of the
// geometry stops the run with a TErrorTriang at its position.
#include <vector>

#include "Dstring.h"
#include "Polilinea3d.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDCcoord;

// The exception of the triangulation: a text and where the fault lies.
struct TErrorTriang {
  TErrorTriang(const char* texto, const vector2D& posicion) : Texto(texto), Posicion(posicion) {}
  DString Texto;
  vector2D Posicion;
};

// Draws the line in green, pen width 1, on the 2D view's context.
void Pinta_Polilinea3D(const TPolilinea3D& linea, IDCcoord& contexto);

class TPolilinea3Drel : public TPolilinea3D {
 public:
  TPolilinea3Drel() : Pendientes(1000, 1000, true) {}

  // One false flag per vertex not flagged yet.
  void Ajusta_Marcas();
  void Borra_Punto(int i);
  // Splits a closed line: this becomes a, vertices 0 .. h - 1, b, and nueva
  // b, vertices h .. n - 2, a (h = n / 2; a the middle of the closing
  // segment, b of the segment h - 1 to h). The cut is drawn on the context
  // when one is given.
  void Parte_En_Dos(TPolilinea3Drel& nueva, IDCcoord* contexto);
  // Moves the pending crossings into the line as fixed vertices.
  void Inserta_Intersecciones(IDCcoord* contexto, double tolerancia);
  // Merges or drops vertices closer than the spacing; fixed ones stay.
  bool Simplifica(double espaciado);
  bool Fijo(int i) const { return i >= 0 && size_t(i) < Fijos.size() && Fijos[size_t(i)]; }

  int Usos = 0;
  VectorP<vector3D> Pendientes;
  std::vector<bool> Fijos;
  bool Limite = false;  // the landscape's boundary line
};

class TCjtoPolilineas3D {
 public:
  TCjtoPolilineas3D() : Polilineas(1000, 1000, true) {}
  // The set owns it.
  void Anyade(TPolilinea3Drel* p) { Polilineas.Inserta(p); }
  int Num() const { return Polilineas.Num_Elems(); }
  TPolilinea3Drel& Polilinea(int i) { return Polilineas.Elem(i); }

  void Parte_Cerradas(IDCcoord* contexto);
  void Comprueba_Autocruces();
  void Inserta_Intersecciones(IDCcoord* contexto, double tolerancia);
  void Simplifica(double espaciado);

  VectorP<TPolilinea3Drel> Polilineas;
};
