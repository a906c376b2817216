#include "Trocea_linea.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Plat_text.h"

namespace {

// A byte set as a table: the line is walked once whatever the set's size.
struct TConjunto {
  bool b[256] = {};
  explicit TConjunto(std::string_view s) {
    for (unsigned char c : s) b[c] = true;
  }
  bool operator()(char c) const { return b[static_cast<unsigned char>(c)]; }
};

void Anyade_Piezas(std::string_view columna, const TConjunto& sep, std::vector<std::string>& campos) {
  size_t i = 0;
  const size_t n = columna.size();
  while (i < n) {
    while (i < n && sep(columna[i])) ++i;
    const size_t inicio = i;
    while (i < n && !sep(columna[i])) ++i;
    if (i > inicio) campos.emplace_back(columna.substr(inicio, i - inicio));
  }
}

}  // namespace

void Trocea_Linea(std::string_view linea, std::vector<std::string>& campos, std::string_view primarios,
                  const char* secundarios) {
  campos.clear();
  const TConjunto prim(primarios);
  const TConjunto sec(secundarios ? std::string_view(secundarios) : std::string_view());
  size_t inicio = 0;
  for (size_t i = 0;; ++i) {
    if (i < linea.size() && !prim(linea[i])) continue;
    const std::string_view columna = linea.substr(inicio, i - inicio);
    if (!secundarios || columna.empty())
      campos.emplace_back(columna);
    else
      Anyade_Piezas(columna, sec, campos);
    if (i >= linea.size()) break;
    inicio = i + 1;
  }
}

std::vector<std::string> Lineas_Texto(std::string_view texto, bool con_vacias) {
  std::vector<std::string> lineas;
  auto anyade = [&lineas](std::string_view l) {
    lineas.emplace_back(plat::Is_Valid_UTF8(l) ? std::string(l) : plat::Win1252_To_UTF8(l));
  };
  if (con_vacias) {
    size_t n = 0;
    for (char c : texto) n += c == '\n';
    if (n > 0) {
      size_t inicio = 0;
      for (size_t i = 0; i <= texto.size(); ++i) {
        if (i < texto.size() && texto[i] != '\n') continue;
        std::string l;
        l.reserve(i - inicio);
        for (char c : texto.substr(inicio, i - inicio))
          if (c != '\r') l.push_back(c);
        // A final line end closes the last line; it opens none.
        if (i == texto.size() && l.empty() && inicio == texto.size()) break;
        anyade(l);
        inicio = i + 1;
      }
      return lineas;
    }
  }
  size_t i = 0;
  while (i < texto.size()) {
    while (i < texto.size() && (texto[i] == '\r' || texto[i] == '\n')) ++i;
    const size_t inicio = i;
    while (i < texto.size() && texto[i] != '\r' && texto[i] != '\n') ++i;
    if (i > inicio) anyade(texto.substr(inicio, i - inicio));
  }
  return lineas;
}

bool Lee_Fichero_Texto(const char* fichero, std::string& texto) {
  texto.clear();
  if (!fichero || !*fichero) return false;
  std::ifstream f(fichero, std::ios::binary);
  if (!f) return false;
  texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}
