#pragma once
// Geotagged photos as GPS elements: a photo, a photo folder and the
// document's photo set. Photos are not read from disk yet: a folder holds
// the photos put into it, and nothing is drawn.
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class IDC_Senderix;

class TFoto : public TElementoGPS {
 public:
  explicit TFoto(TElementoGPS* padre);
  ~TFoto() override;
  bool Posicion_Valida() const { return Posicion.Es_Valida(); }
  bool Anyade_Limites(TRectCoord& rect) override;
  TPuntoCoord* Coordenada() override { return &Posicion; }
  void Cambia_Datum(int datum_origen, int datum_destino) override { Posicion.Cambia_Datum(datum_origen, datum_destino); }

  TPuntoCoord Posicion;
};

class TFotos : public TElementoGPS {
 public:
  explicit TFotos(TElementoGPS* padre);
  ~TFotos() override;
  int Num_Fotos() const { return Fotos.Num_Elems(); }
  // Takes the photo (owned from now on).
  void Anyade_Foto(TFoto* foto);
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Fotos(); }
  void Vacia() override { Fotos.Vacia(); }

  VectorP<TFoto> Fotos{10, 10, true};
};

class TCjtoFotos : public TElementoGPS {
 public:
  explicit TCjtoFotos(TElementoGPS* padre);
  ~TCjtoFotos() override;
  int Num_Carpetas() const { return Carpetas.Num_Elems(); }
  // Takes the folder (owned from now on).
  void Anyade_Carpeta(TFotos* carpeta);
  // Appends the modified folders (not owned).
  void Lista_Modificados(VectorP<TElementoGPS>& lista);
  void Pinta_Fotos(IDC_Senderix& dc) {}

  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  // 0 when the set holds no folder.
  int Num_Hijos() override { return Num_Carpetas(); }
  void Vacia() override { Carpetas.Vacia(); }

  VectorP<TFotos> Carpetas{10, 10, true};
};
