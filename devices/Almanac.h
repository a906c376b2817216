#pragma once
// The element that stands for a receiver's satellite almanac in the almanac
// transfers. It holds no almanac: a download hands it the records it reads
// and it keeps none of them, and it can neither be saved nor opened, so the
// sending command stops at its file dialog.
#include "Elemento_gps.h"

class TObjetoGarmin;

class TAlmanac : public TElementoGPS {
 public:
  TAlmanac() : TElementoGPS(TIPO_ELEM_ALMANAC, nullptr) {}
  // "NOP, TAlmanac", false.
  bool Gravate(DString& error, TMonitorProc* monitor) override;
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  // One record of an almanac download: the caller keeps it, nothing is kept.
  void Recibe_Registro(const TObjetoGarmin&) {}
};
