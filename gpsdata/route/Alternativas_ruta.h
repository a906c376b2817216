#pragma once
// The roads that leave the current point while a route is built on a road
// network, offered as alternatives: one arrow per road over its first
// stretch. The routing network fills the list; the viewer draws it, follows
// the mouse over the arrows and continues the route along the chosen road.
#include <cstdint>

#include "Dstring.h"
#include "Polilineas.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class IDCcoord;
struct TPointIG;

class TAlternativaRuta {
 public:
  TAlternativaRuta() : Carretera(nullptr) {}
  TAlternativaRuta(const TAlternativaRuta&) = delete;
  TAlternativaRuta& operator=(const TAlternativaRuta&) = delete;

  DString Nombre;                 // number, length, road name (and speed)
  TPolilineaCoords Carretera;     // from the centre point to the far end
  TPuntoCoord Extremo;            // the far end's position
  DString Texto{"!!!"};
  int32_t Nodo_Extremo = -1;
  uint8_t Giro[2] = {0, 0};       // kept for the filler
  float Velocidad = 0;            // metres per second

  // The arrow's start and tip on the screen; false for a road of fewer than
  // two points or one that cannot be placed on the screen.
  bool Flecha(IDCcoord& dc, TPointIG& inicio, TPointIG& punta) const;
  void Pinta(IDCcoord& dc, bool resaltada);
};

class TAlternativasRuta {
 public:
  VectorP<TAlternativaRuta> Alternativas{10, 10, true};
  TPuntoCoord Centro;
  int32_t Seleccionada = -1;
  int32_t Carreteras_En_Punto = 0;  // links of the centre's node; 2 on a road

  int Num_Alternativas() const { return Alternativas.Num_Elems(); }
  bool Existe(int i) const { return i >= 0 && i < Num_Alternativas() && Alternativas.Existe(i); }
  TAlternativaRuta& Alternativa(int i) { return Alternativas.Elem(i); }
  void Anyade(TAlternativaRuta* a) { Alternativas.Inserta(a); }

  void Borra_Todas();
  // The selected one last, highlighted, so it lies on top; then the centre.
  void Pinta_Alternativas(IDCcoord& dc);
  // The first alternative whose arrow tip lies within Manhattan distance 20
  // pixels of the point; -1 none.
  int Alternativa_En_Punto(IDCcoord& dc, const TPointIG& p);
  // Follows the mouse: a change of the alternative under it redraws the list
  // at once.
  void Selecciona_En_Punto(IDCcoord& dc, const TPointIG& p);
  void Cambia_Datum_Alternativas(int de, int a);
};
