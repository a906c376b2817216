#pragma once
// The record every place-name path hands on: a query typed by the user, or
// a place or address found (by a vector map, its place index or a map
// plug-in), with the texts the dialogs and the moving map show.
#include <cstdint>

#include "Dstring.h"
#include "Punt_coords.h"

struct TGeoCode {
  TGeoCode() { Vacia(); }

  TPuntoCoord Coord;     // the place found, or the point asked about
  DString Pais;          // first address text
  DString Localidad;     // second: city, town
  DString Calle;         // third: street or road
  DString Texto_Extra;   // fourth, printed last (a post code ...)
  DString Nombre_Mapa;   // name part of the file of the map that answered
  int32_t Id_Carretera;  // record id of the polyline that answered; -1 none
  int32_t Kilometro;     // whole kilometres of the kilometre point; -1 none
  // Metres beyond the whole kilometres (or the whole distance without them); -1 none.
  double Metros;
  int32_t Numero;        // house number; -1 none
  // Carried with the record (copied from a query into its results) and
  // otherwise left alone.
  int32_t Valor_1 = 0;
  int32_t Valor_2 = 0;

  // Road id, kilometre, metres and house number to none, the texts empty;
  // the coordinate and the carried values stay.
  void Vacia();
  // Country, locality, street (each followed by two blanks when set), the
  // house number, the kilometre point of a street, then the extra text;
  // true when not empty.
  bool Texto_Direccion(DString& texto) const;
  // "12+345" past the first kilometre, else "0.3" kilometres; false, empty,
  // when there is no distance.
  bool Texto_Kilometro(DString& texto) const;
  // A query from "key=value;..." pairs: "street" and "pk" (kilometres,
  // truncated); the record is reset first.
  void Lee_Texto(const char* texto);
};
