#include "Valor_campo.h"

#include <cmath>

int32_t TValCampo::Valor_Entero() const {
  if (std::isnan(valor)) return 0;
  if (valor >= 2147483647.0) return INT32_MAX;
  if (valor <= -2147483648.0) return INT32_MIN;
  return int32_t(valor);
}
