#pragma once
// The value of one data field as an element answers it: the number in the
// base unit of the field's quantity, the text to show, the unit the text is
// in, and up to two objects that go with the value (not owned).
#include <cstdint>

#include "Dstring.h"

class TValCampo {
 public:
  TValCampo() = default;
  static TValCampo TValCampo_Valor_Texto(double valor, const char* texto, void* datos) {
    TValCampo v;
    v.valor = valor;
    v.Texto = texto;
    v.Data = datos;
    return v;
  }

  // Sets the number and marks it as set.
  void Pon_Valor(double v) {
    valor = v;
    Valor_Asignado = 1;
  }
  double Valor() const { return valor; }
  // Truncated toward zero; saturated outside the int range (NaN gives 0).
  int32_t Valor_Entero() const;

  void* Data = nullptr;   // object that goes with the value
  void* Data2 = nullptr;  // second object (a position, a font ...)
  int32_t Valor_Asignado = 0;
  double valor = 0.0;
  DString Texto;
  int32_t Unidad = 0;     // unit code of Texto once formatted
  // The caller reads only the number (in the user's units): formatting
  // leaves the text unwritten, which graphs of many points cannot afford.
  bool Sin_Texto = false;
};

// Writes the text of a value from its number in the user's units (or the
// base unit with mantiene_base), with the field's decimals and, with
// anade_unidad, the unit's name. See the .cpp for the rules.
void Formatea_Valor_Campo(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad);
