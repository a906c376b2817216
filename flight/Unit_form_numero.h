#pragma once
// A number typed into a flight-instrument form: decimal point only and an
// optional '+'; what does not read as a finite number reads 0, and a comma or
// anything else ends it.
#include <QString>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

inline double Numero_Formulario(const QString& texto) {
  const std::string s = texto.trimmed().toStdString();
  const char* p = s.c_str();
  const char* fin = p + s.size();
  if (p < fin && *p == '+') ++p;
  double x = 0;
  const auto r = std::from_chars(p, fin, x);
  return r.ec == std::errc() && std::isfinite(x) ? x : 0.0;
}
