#include "Libro_de_vuelo.h"

TCabeceraVol::TCabeceraVol(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CABECERA_VUELO, padre) {}

TCabeceraVol::~TCabeceraVol() = default;

// ---------------------------------------------------------------------------
TLibro_de_Vuelos::TLibro_de_Vuelos() : TElementoGPS(TIPO_ELEM_LIBRO_VUELOS, nullptr) {}

TLibro_de_Vuelos::~TLibro_de_Vuelos() = default;

TVolGPS* TLibro_de_Vuelos::Track_Fichero(const char* nombre) {
  for (TCabeceraVol* v : Vuelos)
    if (v && v->Track && v->Track->Fichero.Igual(nombre)) return v->Track.get();
  return nullptr;
}

bool TLibro_de_Vuelos::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TCabeceraVol* v : Vuelos)
    if (v && v->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TLibro_de_Vuelos::Contiene_Elemento(const TElementoGPS* elem) {
  for (const TCabeceraVol* v : Vuelos)
    if (v && (v == elem || (v->Track && v->Track.get() == elem))) return true;
  return false;
}

void TLibro_de_Vuelos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TCabeceraVol* v : Vuelos)
    if (v) lista.Inserta(v);
}

TLibro_de_Vuelos& Libro_Vuelos() {
  // Built on first use: no other file's static object is needed before it.
  static TLibro_de_Vuelos libro;
  return libro;
}
