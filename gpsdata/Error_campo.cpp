/*
 * Holds two independent texts per thread; a Toma call copies its text out before emptying it, so a
 * second call returns an empty one.
 */
#include "Error_campo.h"

namespace {
thread_local DString error_campo;
thread_local DString error_anyade;
}

void Pon_Error_Campo(const char* texto) { error_campo.Asigna_Texto(texto ? texto : ""); }

DString Toma_Error_Campo() {
  DString t = error_campo;
  error_campo.Vacia();
  return t;
}

void Pon_Error_Anyade(const char* texto) { error_anyade.Asigna_Texto(texto ? texto : ""); }

DString Toma_Error_Anyade() {
  DString t = error_anyade;
  error_anyade.Vacia();
  return t;
}
