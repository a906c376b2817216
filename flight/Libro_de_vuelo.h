#pragma once
// The flight logbook: the pilot's flights, each with a header and the track
// once it is loaded. One logbook lives for the whole run (Libro_Vuelos).
// Logbook files and databases are not read yet: the logbook starts empty.
#include <memory>

#include "Elemento_gps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC_Senderix;

// One flight of the logbook.
class TCabeceraVol : public TElementoGPS {
 public:
  explicit TCabeceraVol(TElementoGPS* padre);
  ~TCabeceraVol() override;
  bool Anyade_Limites(TRectCoord& rect) override { return Track && Track->Anyade_Limites(rect); }

  std::unique_ptr<TVolGPS> Track;  // loaded on demand; null until then
};

class TLibro_de_Vuelos : public TElementoGPS {
 public:
  TLibro_de_Vuelos();
  ~TLibro_de_Vuelos() override;

  int Num_Vuelos() const { return Vuelos.Num_Elems(); }
  TCabeceraVol& Vuelo(int i) { return Vuelos.Elem(i); }
  // The loaded track of the flight whose file name is this one, or null.
  TVolGPS* Track_Fichero(const char* nombre);
  void Pinta_Vuelos(IDC_Senderix& dc) {}

  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Vuelos(); }
  void Vacia() override { Vuelos.Vacia(); }

  VectorP<TCabeceraVol> Vuelos{10, 10, true};
};

// The program's logbook.
TLibro_de_Vuelos& Libro_Vuelos();
