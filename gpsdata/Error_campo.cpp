#include "Error_campo.h"

namespace {
thread_local DString error_campo;
}

void Pon_Error_Campo(const char* texto) { error_campo.Asigna_Texto(texto ? texto : ""); }

DString Toma_Error_Campo() {
  DString t = error_campo;
  error_campo.Vacia();
  return t;
}
