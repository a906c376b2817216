#pragma once
// The fleet of the live moving map: the mobiles whose positions arrive from
// the receivers (the user's own and any other), each with its track and home
// waypoint. No live-position thread is built yet: the fleet starts empty and
// inactive until the fleet control's threads exist.
#include <memory>

#include "Baliza.h"
#include "Movingmap.h"
#include "Elemento_gps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC_Senderix;

class TControlFlota : public TElementoGPS {
 public:
  // The document that embeds the fleet (not owned).
  explicit TControlFlota(void* propietario);
  ~TControlFlota() override;

  int Num_Moviles() const { return Moviles.Num_Elems(); }
  TDatosMovilMovingMap& Movil(int i) { return Moviles.Elem(i); }
  // Whether a live-position thread runs.
  bool Esta_Activo() const { return false; }
  // Disconnects the mobiles of the port (-1 all) and clears the selection.
  void Desconecta_Puerto(int puerto, IDC_Senderix* dc) {}
  // Draws every mobile (none is drawn yet).
  void Pinta_Flota(IDC_Senderix& dc) {}

  void Vacia() override { Moviles.Vacia(); }
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  // No fleet field is answered yet.
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override {
    return false;
  }
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Moviles(); }

  VectorP<TDatosMovilMovingMap> Moviles{10, 10, true};
  void* Propietario;
};
