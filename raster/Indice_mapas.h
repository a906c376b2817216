#pragma once
// The map index: the map and DEM files the program knows of, each with the
// area it covers (its four corners, or an outline polygon), so that the
// viewer can draw their frames and find the file for a place. Map files are
// not read yet: an entry gets its corners from whoever adds it.
#include <memory>

#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class IDC_Senderix;
class TPolilineaCoords;

// One indexed file. An element, so that commands and the data tree can name it.
class TEntradaIndiceMapas : public TElementoGPS {
 public:
  explicit TEntradaIndiceMapas(TElementoGPS* padre);
  ~TEntradaIndiceMapas() override;

  // True when the entry's area is known (corners or outline).
  bool Tiene_Area() const { return Hay_Esquinas || Contorno; }
  // Draws the frame (the outline, else the four corners joined) with the
  // context's current pen; nothing without an area.
  void Pinta_Marco(IDC_Senderix& dc);
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Anyade_Limites(TRectCoord& rect) override;

  bool Hay_Esquinas = false;
  TPuntoCoord Esquinas[4];  // clockwise from the top left
  std::unique_ptr<TPolilineaCoords> Contorno;
  bool Es_Dem = false;
};

class TIndiceMapas {
 public:
  TIndiceMapas();
  ~TIndiceMapas();
  TIndiceMapas(const TIndiceMapas&) = delete;
  TIndiceMapas& operator=(const TIndiceMapas&) = delete;

  int Num_Mapas() const { return Mapas.Num_Elems(); }
  TEntradaIndiceMapas& Mapa(int i) { return Mapas.Elem(i); }
  // The entry of the file ignoring case, -1 when none.
  int Busca_Fichero(const char* nombre) const;
  // Indexes an existing file not indexed yet (its area stays unknown until
  // map files can be read); false otherwise.
  bool Anyade_Fichero(const char* nombre);
  // Indexes a file with its four corners (clockwise from the top left);
  // returns the entry.
  TEntradaIndiceMapas& Anyade_Entrada(const char* nombre, const TPuntoCoord esquinas[4]);
  bool Contiene_Elemento(const TElementoGPS* elem) const;
  void Cambia_Datum(int datum_origen, int datum_destino);

  VectorP<TEntradaIndiceMapas> Mapas{10, 10, true};
};
