#include "Cjto_fotos.h"

#include "Rect_coord.h"

TFoto::TFoto(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_FOTO, padre) {}

TFoto::~TFoto() = default;

bool TFoto::Anyade_Limites(TRectCoord& rect) {
  if (!Posicion_Valida()) return false;
  rect.Anyade_Punto(Posicion);
  return true;
}

// ---------------------------------------------------------------------------
TFotos::TFotos(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_FOTOS, padre) {}

TFotos::~TFotos() = default;

void TFotos::Anyade_Foto(TFoto* foto) {
  foto->Asigna_Padre(this);
  Fotos.Inserta(foto);
}

bool TFotos::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TFoto* f : Fotos)
    if (f && f->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TFotos::Contiene_Elemento(const TElementoGPS* elem) {
  for (const TFoto* f : Fotos)
    if (f && f == elem) return true;
  return false;
}

void TFotos::Cambia_Datum(int de, int a) {
  for (TFoto* f : Fotos)
    if (f) f->Cambia_Datum(de, a);
}

void TFotos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TFoto* f : Fotos)
    if (f) lista.Inserta(f);
}

// ---------------------------------------------------------------------------
TCjtoFotos::TCjtoFotos(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CJTO_FOTOS, padre) {}

TCjtoFotos::~TCjtoFotos() = default;

void TCjtoFotos::Anyade_Carpeta(TFotos* carpeta) {
  carpeta->Asigna_Padre(this);
  Carpetas.Inserta(carpeta);
}

void TCjtoFotos::Lista_Modificados(VectorP<TElementoGPS>& lista) {
  for (TFotos* c : Carpetas)
    if (c && c->Esta_Modificado()) lista.Inserta(c);
}

bool TCjtoFotos::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TFotos* c : Carpetas)
    if (c && c->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TCjtoFotos::Contiene_Elemento(const TElementoGPS* elem) {
  for (TFotos* c : Carpetas)
    if (c && (c == elem || c->Contiene_Elemento(elem))) return true;
  return false;
}

void TCjtoFotos::Cambia_Datum(int de, int a) {
  for (TFotos* c : Carpetas)
    if (c) c->Cambia_Datum(de, a);
}

void TCjtoFotos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TFotos* c : Carpetas)
    if (c) lista.Inserta(c);
}
