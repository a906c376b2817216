#include "Control_flota.h"

// ---------------------------------------------------------------------------
TControlFlota::TControlFlota(void* propietario)
    : TElementoGPS(TIPO_ELEM_FLOTA, nullptr), Propietario(propietario) {}

TControlFlota::~TControlFlota() = default;

bool TControlFlota::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TDatosMovilMovingMap* m : Moviles)
    if (m && m->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TControlFlota::Contiene_Elemento(const TElementoGPS* elem) {
  for (const TDatosMovilMovingMap* m : Moviles)
    if (m && (m == elem || (m->Casa && m->Casa.get() == elem))) return true;
  return false;
}

void TControlFlota::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TDatosMovilMovingMap* m : Moviles)
    if (m) lista.Inserta(m);
}
