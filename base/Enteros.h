#pragma once
// Real numbers read from files or typed by users, turned into integers only
// when they fit: converting a value that an int cannot hold (or not a number)
// is undefined behaviour, so readers and writers check first and treat such a
// value as the bad or missing value of their format.
#include <climits>
#include <cmath>

// The value truncated toward zero into v when it lies within minimo..maximo
// (after truncation); false, v untouched, otherwise or for NaN.
inline bool Entero_En_Rango(double x, int& v, int minimo = INT_MIN, int maximo = INT_MAX) {
  if (!std::isfinite(x)) return false;
  const double t = std::trunc(x);
  if (t < double(minimo) || t > double(maximo)) return false;
  v = int(t);
  return true;
}

// The value truncated toward zero, or `fuera` when it does not fit an int.
inline int Entero_O(double x, int fuera) {
  int v = fuera;
  return Entero_En_Rango(x, v) ? v : fuera;
}
