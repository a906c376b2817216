/*
 * Splits the text of a request into fields, reads its numbers strictly and builds a waypoint from
 * them.
 */
#include "Peticiones_api.h"

#include <cmath>
#include <cstdlib>

std::vector<std::string> Divide_Campos(const std::string& texto, char separador) {
  std::vector<std::string> campos;
  size_t a = 0;
  while (true) {
    const size_t b = texto.find(separador, a);
    // The rest is a field even when empty: "a," gives two fields and an empty text gives one.
    if (b == std::string::npos) {
      campos.push_back(texto.substr(a));
      return campos;
    }
    campos.push_back(texto.substr(a, b - a));
    a = b + 1;
  }
}

std::optional<double> Numero_Campo(const std::string& campo) {
  if (campo.empty()) return std::nullopt;
  char* fin = nullptr;
  const double v = std::strtod(campo.c_str(), &fin);
  while (fin && (*fin == ' ' || *fin == '\r' || *fin == '\n')) ++fin;
  // Trailing spaces and line ends are allowed, so "12.5\r\n" reads as 12.5, but "12x", "nan" and
  // "1e999" give nothing.
  if (!fin || *fin || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<TPeticionWaypoint> Lee_Peticion_Waypoint(const std::string& texto) {
  const std::vector<std::string> c = Divide_Campos(texto, ',');
  if (c.size() < 5) return std::nullopt;
  const auto lon = Numero_Campo(c[2]), lat = Numero_Campo(c[3]), alt = Numero_Campo(c[4]);
  if (!lon || !lat || !alt) return std::nullopt;
  TPeticionWaypoint w;
  w.Nombre = c[0];
  w.Descripcion = c[1];
  w.Longitud = *lon;
  w.Latitud = *lat;
  w.Altitud = *alt;
  if (c.size() > 5) w.Simbolo = c[5];
  return w;
}

// 0.5 becomes 2; zero, negative and tiny values come back unchanged, which avoids dividing by
// zero.
double Escala_Peticion(double s) { return s > 0.0001 ? 1.0 / s : s; }
