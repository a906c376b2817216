#pragma once
// The arithmetic of a logarithmic slider: a track bar of 0..100 whose
// positions stand for values from a minimum to a maximum on a logarithmic
// scale (position 0 may stand for the value 0). No Qt here: the binding to
// a track bar and its value edit is TTrackBarLogaritmica.
#include <string>

struct TEscalaLogaritmica {
  bool Cero_Permitido = false;
  double Maximo = 1.0;
  double Minimo = 1.0;
  int Decimales = 0;

  // The position of a value, truncated toward zero (beyond 100 above the
  // maximum). A value below the minimum (or below 1e-8) is position 0: with
  // zero allowed it stays as given, otherwise it becomes the minimum.
  int Posicion(double& valor) const;
  // The value of a position (0 with zero allowed: 0).
  double Valor(int posicion) const;
  // The value as the edit shows it, fixed-point with the decimals.
  std::string Texto(double valor) const;
};
