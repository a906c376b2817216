#pragma once
// Reliefs and the document's relief set. A relief is a map whose picture an
// elevation model builds; the set keeps the reliefs in three lists, of which
// one is active, and answers the elevation questions over all of them. No
// elevation model is held yet: a relief answers no elevation and the set
// paints nothing.
#include <cstdint>

#include "Charts.h"
#include "Elemento_gps.h"
#include "Vectorq.h"

class IDC_Senderix;

class TRelieve : public TMapa {
 public:
  explicit TRelieve(TElementoGPS* padre);
  ~TRelieve() override;

  // Whether an elevation grid (rather than a triangulated surface) backs it.
  bool Tiene_Dem() const { return false; }
  // The elevation at the coordinate; false outside the model.
  bool Altura(const TPuntoCoord& c, double& altura) const { return false; }
  int64_t Memoria_Relieve() const { return 0; }
  void Pinta_Rejilla(IDC_Senderix& dc, int num_relieves, const TRectIG* recorte) {}
  void Pinta_Contorno(IDC_Senderix& dc) {}
};

class TRelieves : public TElementoGPS {
 public:
  static constexpr int Num_Listas = 3;

  TRelieves();
  ~TRelieves() override;

  // The active list.
  VectorP<TRelieve>& Activa() { return Listas[Lista_Activa]; }
  int Num_Relieves() const { return Listas[Lista_Activa].Num_Elems(); }
  TRelieve& Relieve(int i) { return Listas[Lista_Activa].Elem(i); }
  // Takes the relief (owned from now on) into the active list at the index
  // (-1 appends); returns the index used.
  int Anyade(TRelieve* relieve, int indice);
  // Removes (and deletes) the relief of the active list.
  void Quita(int indice);
  bool Hay_Visible();
  bool Todos_Con_Dem();
  int64_t Memoria();
  // The relief of the active list that covers the coordinate (hidden ones
  // too with incluye_ocultos), -1 when none.
  int Relieve_En(const TPuntoCoord& c, bool incluye_ocultos);
  // The elevation at the coordinate from the relief that covers it; the
  // default when none does.
  double Altura(const TPuntoCoord& c, double defecto);
  int Busca_Fichero(const char* nombre) const;

  void Vacia() override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Relieves(); }

  VectorP<TRelieve> Listas[Num_Listas] = {{10, 10, true}, {10, 10, true}, {10, 10, true}};
  int Lista_Activa = 0;
};
