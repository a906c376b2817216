/*
 * Converts between values and slider positions by interpolating linearly in the logarithm, so that
 * equal steps multiply the value by an equal factor: from 1 to 100, position 50 gives 10.
 */
#include "Escala_logaritmica.h"

#include <cmath>
#include <cstdio>

int TEscalaLogaritmica::Posicion(double& valor) const {
  // Written as negated comparisons so that NaN also enters here.
  if (!(valor >= Minimo) || !(valor >= 1e-8)) {
    if (Cero_Permitido) return 0;
    valor = Minimo;
  }
  const double p = (std::log(valor) - std::log(Minimo)) / (std::log(Maximo) - std::log(Minimo)) * 100.0;
  return int(std::trunc(p));
}

double TEscalaLogaritmica::Valor(int posicion) const {
  if (posicion == 0 && Cero_Permitido) return 0.0;
  return std::exp(std::log(Minimo) + posicion * (std::log(Maximo) - std::log(Minimo)) * 0.01);
}

std::string TEscalaLogaritmica::Texto(double valor) const {
  char t[64];
  std::snprintf(t, sizeof t, "%.*f", Decimales < 0 ? 0 : (Decimales > 12 ? 12 : Decimales), valor);
  return t;
}
